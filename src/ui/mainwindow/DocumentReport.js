// Runs in every frame of the main view, in a world of its own that the page's
// scripts cannot see. When the frame's document has finished loading it reports
// the frame's address and its body's HTML through the console, marked with a
// token that only the program knows.
(function () {
    'use strict';
    const token = '@TOKEN@';
    const limit = 4 * 1024 * 1024;
    const voidTags = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta',
                              'param', 'source', 'track', 'wbr']);
    const rawTags = new Set(['script', 'style', 'xmp', 'iframe', 'noembed', 'noframes', 'plaintext']);
    const escapeText = (text) =>
        text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/\u00a0/g, '&nbsp;');
    // Simple values stay unquoted, as the program's result markers expect.
    const attributeValue = (value) => /^[A-Za-z0-9_.\-]+$/.test(value)
        ? value : '"' + value.replace(/&/g, '&amp;').replace(/"/g, '&quot;') + '"';

    function serialise(node, raw) {
        let out = '';
        for (let child = node.firstChild; child !== null; child = child.nextSibling) {
            if (out.length > limit) {
                break;
            }
            switch (child.nodeType) {
            case Node.ELEMENT_NODE: {
                const tag = child.localName;
                out += '<' + tag;
                for (const attribute of child.attributes) {
                    out += ' ' + attribute.name + '=' + attributeValue(attribute.value);
                }
                out += '>';
                if (!voidTags.has(tag)) {
                    const content = tag === 'template' ? child.content : child;
                    out += serialise(content, rawTags.has(tag)) + '</' + tag + '>';
                }
                break;
            }
            case Node.TEXT_NODE:
                out += raw ? child.data : escapeText(child.data);
                break;
            case Node.COMMENT_NODE:
                out += '<!--' + child.data + '-->';
                break;
            default:
                break;
            }
        }
        return out;
    }

    function report() {
        let body = null;
        if (document.body) {
            body = serialise(document.body, false);
            if (body.length > limit) {
                body = null;
            }
        }
        console.log(token + JSON.stringify({ address: String(location.href), body: body }));
    }

    if (document.readyState === 'complete') {
        report();
    } else {
        window.addEventListener('load', report, { once: true });
    }
})();
