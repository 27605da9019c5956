/*
 * Renders the service's HTML pages; every page except the advert page goes through Page, which
 * wraps a title and a body in one document with the shared inline stylesheet. The constructor
 * builds the fixed home, main and advert pages once. ResultPage, ChineseResultPage, NotFoundPage
 * and ErrorPage build pages for each request from look-up results. Dictionary and user text is
 * passed through HtmlEscape before it enters markup, and words in links are percent-encoded first,
 * then HTML-escaped.
 */
#include "pages/PageRenderer.h"

#include <algorithm>
#include <vector>

namespace lexora {
namespace {

constexpr size_t kSensesPerPart = 8;  // the view is small; the rest is counted, not shown

// In '\\25B6' the C++ escape leaves one backslash, giving the CSS escape for U+25B6, the play
// triangle on the buttons.
constexpr std::string_view kStyle =
    "html,body{margin:0;padding:0;overflow-x:hidden}"
    "body{font:13px/1.45 'Microsoft YaHei','Noto Sans CJK SC',SimSun,sans-serif;color:#222;background:#fff;"
    "padding:4px 8px;overflow-wrap:anywhere;word-wrap:break-word}"
    "h1{font-size:18px;margin:0 4px 2px 0;display:inline}h3{font-size:13px;margin:6px 0 2px;color:#06c}"
    "h4{margin:0}ol{margin:0;padding-left:22px}li{margin:1px 0}p{margin:2px 0}a{color:#06c}"
    ".zh{font-size:15px;color:#c30}.note,.syn,.ex,footer{color:#777;font-size:12px}.ex{font-style:italic}"
    "footer{margin-top:6px;border-top:1px solid #eee;padding-top:2px}"
    "#audioplayer{font-weight:normal;font-size:13px;margin:2px 0 1px}"
    "#audioplayer .form{font-weight:bold;margin-right:6px}"
    ".ipa{font-family:'Lucida Sans Unicode','Segoe UI','DejaVu Sans','Noto Sans',sans-serif;"
    "color:#444;margin-right:10px}.acc{display:inline-block;max-width:100%}"
    ".say{font:inherit;font-size:12px;line-height:16px;padding:0 6px;margin:0 4px 0 0;border:1px solid #9bc3e6;"
    "border-radius:9px;background:#eef6fd;color:#06c;cursor:pointer}.say:hover{background:#d8ebfb}"
    ".say:before{content:'\\25B6';font-size:9px;margin-right:3px;vertical-align:1px}"
    ".py{font-family:'Lucida Sans Unicode','Segoe UI','DejaVu Sans','Noto Sans',sans-serif;color:#444;"
    "font-weight:normal;margin-left:6px}.en a{margin-right:2px}.seg{margin:4px 0 0}";

constexpr std::string_view kFooter =
    "<footer>英文释义：WordNet 3.0（普林斯顿大学）· 中文对应词：CC-CEDICT（CC BY-SA 4.0）</footer>";

// The title and body are inserted as given, so callers escape any text in them beforehand.
std::string Page(std::string_view title, std::string_view body)
{
    std::string page;
    page.reserve(1024 + body.size());
    page += "<!DOCTYPE html>\n<html lang=zh-CN><head><meta charset=utf-8>"
            "<meta name=viewport content=\"width=device-width,initial-scale=1\"><title>";
    page += title;
    page += "</title><style>";
    page += kStyle;
    page += "</style></head><body>\n";
    page += body;
    page += "\n</body></html>\n";
    return page;
}

// 'a' covers all adjectives; 'r' and any other code are labelled as adverbs.
std::string_view PartOfSpeechLabel(char partOfSpeech)
{
    switch (partOfSpeech) {
    case 'n': return "n. 名词";
    case 'v': return "v. 动词";
    case 'a': return "adj. 形容词";
    default: return "adv. 副词";
    }
}

// A WordNet gloss is the definition, then examples in double quotes after "; ".
void AppendGloss(std::string& html, std::string_view gloss)
{
    // Splits at the first "; \" only. The substr after it starts at the opening quote, so the
    // examples keep their quotes: `to move; "go home"` gives the definition `to move` and an
    // italic `"go home"`.
    const size_t examples = gloss.find("; \"");
    html += HtmlEscape(gloss.substr(0, examples));
    if (examples != std::string_view::npos) {
        html += " <span class=ex>";
        html += HtmlEscape(gloss.substr(examples + 2));
        html += "</span>";
    }
}

// The runs of senses with one part of speech, the part with most senses first:
// "go" is foremost a verb (30 senses), though WordNet lists its 4 noun senses first.
std::vector<std::pair<size_t, size_t>> PartsBySize(const std::vector<Sense>& senses)
{
    // Each pair is a half-open range [begin, end) of senses. For n, n, v, v, v the runs (0,2) and
    // (2,5) are sorted to (2,5), (0,2); stable_sort keeps WordNet order when two runs are the same
    // size.
    std::vector<std::pair<size_t, size_t>> parts;
    for (size_t i = 0; i < senses.size(); ++i) {
        if (i == 0 || senses[i].partOfSpeech != senses[i - 1].partOfSpeech) {
            parts.emplace_back(i, i);
        }
        parts.back().second = i + 1;
    }
    std::stable_sort(parts.begin(), parts.end(),
        [](const auto& a, const auto& b) { return a.second - a.first > b.second - b.first; });
    return parts;
}

// The audio-player heading: for each accent a play button and the phonetic symbols, and
// an <audio> element that loads only when its button is pressed.
std::string AudioPlayer(const LookupResult& result, const std::optional<PhoneticSymbols>& symbols)
{
    // Without phonetic symbols the heading stays empty, with no buttons or audio.
    if (!symbols) {
        return "<h4 id=audioplayer></h4>";
    }
    std::string html = "<h4 id=audioplayer>";
    // The searched form is shown before the buttons only when it differs from the headword, since
    // the audio is fetched for the searched form.
    if (result.IsBaseForm()) {
        html += "<span class=form>" + HtmlEscape(result.searched) + "</span>";
    }
    const std::string word = HtmlEscape(PercentEncode(result.searched));
    // Each voice gets its own element id ("say-gb", "say-us"). Resetting currentTime makes a
    // second press replay from the start, and "&amp;" is the escaped ampersand separating the w
    // and v parameters of the audio URL.
    const auto accent = [&](std::string_view voice, std::string_view label, std::string_view title,
                            const std::string& ipa) {
        const std::string id = "say-" + std::string(voice);
        html += "<span class=acc><button type=button class=say title=\"" + std::string(title) + "\"";
        html += " onclick=\"var a=document.getElementById('" + id + "');a.currentTime=0;a.play()\">";
        html += std::string(label) + "</button>";
        html += "<span class=ipa>/" + HtmlEscape(ipa) + "/</span>";
        html += "<audio id=" + id + " preload=none src=\"audio.asp?w=" + word + "&amp;v=" + std::string(voice) +
                "\"></audio></span>";
    };
    accent("gb", "英", "英式发音", symbols->british);
    accent("us", "美", "美式发音", symbols->american);
    html += "</h4>";
    return html;
}

std::string SearchLink(std::string_view word)
{
    // The href is relative, so the link goes to search.asp in the current page's folder.
    return "<a href=\"search.asp?w=" + HtmlEscape(PercentEncode(word)) + "\">" + HtmlEscape(word) + "</a>";
}

// English equivalents, best first: links where the English side of the index answers them.
void AppendEquivalents(std::string& html, const std::vector<std::string_view>& equivalents, size_t limit,
                       const WordLookup& english)
{
    html += "<p class=en>";
    // At most `limit` equivalents are shown; each costs one English Look to decide between a link
    // and plain text.
    for (size_t i = 0; i < equivalents.size() && i < limit; ++i) {
        html += i ? "; " : "";
        html += english.Look(equivalents[i]) ? SearchLink(equivalents[i]) : HtmlEscape(equivalents[i]);
    }
    html += "</p>";
}

}  // namespace

// Keeps ASCII letters, digits and - . _ ~; every other byte, including each byte of a UTF-8
// sequence, becomes %XX in upper-case hex, so "ice cream" gives "ice%20cream".
std::string PercentEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            // The high nibble comes first, then the low one.
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

// Both quote characters are escaped, so the result fits inside double- or single-quoted attributes
// as well as text: "AT&T" gives "AT&amp;T".
std::string HtmlEscape(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

PageRenderer::PageRenderer(std::string_view notice)
{
    // The notice goes into a pre block with pre-wrap, so its line breaks are kept and long lines
    // still wrap. The home page's links start with "cs/", while the main page's links are relative
    // to its own folder.
    homePage_ = Page("Lexora词典服务",
        "<h1>Lexora词典服务</h1>\n"
        "<p>Lexora桌面版的查词服务：英汉对照释义，离线也能用。</p>\n"
        "<p>试试：<a href=\"cs/search.asp?w=dictionary\">dictionary</a> · "
        "<a href=\"cs/search.asp?w=learn\">learn</a> · <a href=\"cs/main.asp\">首页</a></p>\n"
        "<h3>数据来源与许可</h3><pre class=note style=\"white-space:pre-wrap\">" + HtmlEscape(notice) + "</pre>");
    mainPage_ = Page("Lexora词典",
        "<h1>欢迎使用Lexora词典</h1>\n"
        "<p>在上方输入英文单词，按回车即可查看中文意思和英文释义。查过的单词会记入历史，空闲时自动回放，帮你记住它们。</p>\n"
        "<p>试试：<a href=\"search.asp?w=apple\">apple</a> · <a href=\"search.asp?w=learn\">learn</a> · "
        "<a href=\"search.asp?w=happy\">happy</a> · <a href=\"search.asp?w=dictionary\">dictionary</a></p>\n" +
        std::string(kFooter));
    // The advert page does not use Page: it has its own small style, and its whole body is one
    // link to main.asp.
    advertPage_ =
        "<!DOCTYPE html>\n<html lang=zh-CN><head><meta charset=utf-8><title>Lexora</title><style>"
        "html,body{margin:0;height:100%;overflow:hidden}"
        "a{display:block;height:100%;box-sizing:border-box;padding:8px 12px;text-decoration:none;color:#fff;"
        "background:linear-gradient(90deg,#1769aa,#2e9bd6);"
        "font:14px/1.4 'Microsoft YaHei','Noto Sans CJK SC',sans-serif}"
        "b{font-size:16px}</style></head><body>"
        "<a href=\"main.asp\"><b>1小时背100个单词</b><br>查词、记词、自动回放，Lexora桌面版陪你学英语</a>"
        "</body></html>\n";
}

std::string PageRenderer::ResultPage(const LookupResult& result, const std::optional<PhoneticSymbols>& symbols) const
{
    const DictionaryEntry& entry = result.entry;
    std::string body = "<div class=content>\n<h1>";
    body += HtmlEscape(entry.headword);
    body += "</h1>";
    // The note appears only when the searched form differs from the shown headword.
    if (result.IsBaseForm()) {
        body += "<p class=note>“" + HtmlEscape(result.searched) + "”是“" + HtmlEscape(entry.headword) +
                "”的变化形式，下面是“" + HtmlEscape(entry.headword) + "”的释义。</p>";
    }
    body += "\n" + AudioPlayer(result, symbols) + "\n";
    if (!entry.equivalents.empty()) {
        body += "<p class=zh>";
        for (size_t i = 0; i < entry.equivalents.size(); ++i) {
            // Chinese equivalents are joined with a full-width semicolon, in the entry's ranked
            // order.
            body += (i ? "；" : "") + HtmlEscape(entry.equivalents[i]);
        }
        body += "</p>\n";
    }
    for (const auto& [begin, end] : PartsBySize(entry.senses)) {
        body += "<h3>";
        body += PartOfSpeechLabel(entry.senses[begin].partOfSpeech);
        body += "</h3><ol>";
        // A part with 11 senses shows 8, and the note after it counts the 3 that are left out.
        const size_t shown = std::min(end - begin, kSensesPerPart);
        for (size_t i = begin; i < begin + shown; ++i) {
            body += "<li>";
            AppendGloss(body, entry.senses[i].gloss);
            // A comma in `words` means the synset has more than one word; a synset with only the
            // headword shows no synonym list.
            if (entry.senses[i].words.find(',') != std::string_view::npos) {
                body += " <span class=syn>[" + HtmlEscape(entry.senses[i].words) + "]</span>";
            }
            body += "</li>";
        }
        body += "</ol>";
        if (end - begin > shown) {
            body += "<p class=note>另有 " + std::to_string(end - begin - shown) + " 个义项未列出。</p>";
        }
        body += "\n";
    }
    body += "</div>\n";
    body += kFooter;
    return Page(HtmlEscape(entry.headword) + " - Lexora词典", body);
}

std::string PageRenderer::ChineseResultPage(const ChineseAnswer& answer, const WordLookup& english) const
{
    std::string body = "<div class=content>\n<h1>" + HtmlEscape(answer.query) + "</h1>\n";
    // When the whole query is a word, every reading is shown with all of its equivalents.
    // Otherwise each segment gets a search link, its first reading and up to 4 equivalents. A
    // segment with no entry or no readings gets the link alone.
    if (answer.whole) {
        for (const ChineseReading& reading : answer.whole->readings) {
            body += "<h3><span class=py>" + HtmlEscape(reading.pinyin) + "</span></h3>";
            AppendEquivalents(body, reading.equivalents, reading.equivalents.size(), english);
            body += "\n";
        }
    } else {
        body += "<p class=note>词典中没有“" + HtmlEscape(answer.query) + "”这一词条，下面逐词给出释义。</p>\n";
        for (const ChineseSegment& segment : answer.segments) {
            body += "<h3 class=seg>" + SearchLink(segment.text);
            if (segment.entry && !segment.entry->readings.empty()) {
                const ChineseReading& reading = segment.entry->readings.front();
                body += "<span class=py>" + HtmlEscape(reading.pinyin) + "</span></h3>";
                AppendEquivalents(body, reading.equivalents, 4, english);
            } else {
                body += "</h3>";
            }
            body += "\n";
        }
    }
    body += "</div>\n";
    body += kFooter;
    return Page(HtmlEscape(answer.query) + " - Lexora词典", body);
}

std::string PageRenderer::NotFoundPage(std::string_view word, const std::vector<std::string>& suggestions) const
{
    std::string body = "<p>没有找到相关“" + HtmlEscape(word) + "”的释义。</p>\n";
    if (suggestions.empty()) {
        body += "<p class=note>请检查拼写，或输入单词的原形再试一次。</p>\n";
    } else {
        body += "<p>您要找的是不是：";
        // Each suggestion becomes its own search link, joined by " · ".
        for (size_t i = 0; i < suggestions.size(); ++i) {
            body += (i ? " · " : "") + SearchLink(suggestions[i]);
        }
        body += "</p>\n";
    }
    return Page("没有找到 - Lexora词典", body + std::string(kFooter));
}

std::string PageRenderer::ErrorPage(int status, std::string_view message) const
{
    const std::string code = std::to_string(status);
    // The status is inserted unescaped, which is possible because to_string of an int gives only
    // digits and a sign; the message is escaped. Error pages carry no footer.
    return Page("错误 " + code, "<p>" + code + " " + HtmlEscape(message) + "</p>");
}

}  // namespace lexora
