#!/usr/bin/python3
"""Generates every skin picture of the program as an SVG file, deterministically.

The main window renders these with QSvgRenderer (SVG Tiny 1.2), so the output uses only
path/rect/circle/polygon/line/g, linear and radial gradients and presentation attributes:
no <text>, <style>, filters, masks, clip paths or arc path commands. Lettering is taken
from Noto Sans CJK SC Bold as path outlines (Debian: fonts-noto-cjk, python3-fonttools).

Sizes are device-independent pixels; straight edges sit on whole pixels so the pictures
stay crisp at 100 %, and at 150 % and 200 % wherever the design allows.

Usage: make_skin.py            write the SVG files next to this tool's folder
       make_skin.py --png      also render the icon PNGs and preview.png
                               (development aids: rsvg-convert, ImageMagick)
"""

import math
import os
import subprocess
import sys
import tempfile

from fontTools.pens.basePen import BasePen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTCollection

SKIN = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT_FILE = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
FONT_NAME = "Noto Sans CJK SC Bold"

PRODUCT = "Lexora桌面版"
SLOGAN = "查单词 · 背单词"

# Palette.
BAR_TOP, BAR_BOTTOM = "#2f3e5c", "#151c2b"      # title bar gradient (navy/slate)
BAR_RAIL = "#4b5f85"                             # top highlight row of the bar
BAR_SEAM = "#2b6fd6"                             # accent line under the bar
BLUE = ("#3a8ff2", "#1f62c6")                    # tab gradient, normal
BLUE_HOVER = ("#63abff", "#3a82e6")
BLUE_PRESSED = ("#16448c", "#2560bd")            # button 6: pin is in, tab looks pushed
BLUE_PRESSED_HOVER = ("#1f56ab", "#3274d6")
RED = ("#ea5a50", "#c1352c")
RED_HOVER = ("#ff7c72", "#e04338")
GREEN = "#27a856"
GREEN_DARK = "#1b8a43"
GREEN_LIGHT = "#43d17a"
GREY_BAND = "#808080"                            # Shape1 behind the search box
SLATE = "#34435e"


def num(v):
    """Shortest exact-enough text for a coordinate (2 decimals, no trailing zeros)."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


# ---------------------------------------------------------------- lettering

class _PathPen(BasePen):
    def __init__(self, glyph_set):
        super().__init__(glyph_set)
        self.parts = []

    def _moveTo(self, p):
        self.parts.append(f"M{num(p[0])} {num(p[1])}")

    def _lineTo(self, p):
        self.parts.append(f"L{num(p[0])} {num(p[1])}")

    def _curveToOne(self, a, b, c):
        self.parts.append("C" + " ".join(f"{num(x)} {num(y)}" for x, y in (a, b, c)))

    def _qCurveToOne(self, a, b):
        self.parts.append("Q" + " ".join(f"{num(x)} {num(y)}" for x, y in (a, b)))

    def _closePath(self):
        self.parts.append("Z")


class Font:
    def __init__(self):
        collection = TTCollection(FONT_FILE)
        self.font = next(f for f in collection.fonts if f["name"].getDebugName(4) == FONT_NAME)
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        self.upem = self.font["head"].unitsPerEm

    def advance(self, ch, size, tracking=0.0):
        return self.font["hmtx"][self.cmap[ord(ch)]][0] * size / self.upem + tracking

    def width(self, text, size, tracking=0.0):
        return sum(self.advance(c, size, tracking) for c in text) - tracking

    def path(self, text, x, baseline, size, tracking=0.0):
        """Path data of text with its left edge at x and its baseline at baseline."""
        pen = _PathPen(self.glyphs)
        scale = size / self.upem
        for ch in text:
            name = self.cmap[ord(ch)]
            self.glyphs[name].draw(TransformPen(pen, (scale, 0, 0, -scale, x, baseline)))
            x += self.advance(ch, size, tracking)
        return "".join(pen.parts)

    def ink_box(self, text, size):
        """Vertical ink extent (top, bottom) relative to the baseline, in pixels."""
        from fontTools.pens.boundsPen import BoundsPen
        top, bottom = 0.0, 0.0
        for ch in text:
            bp = BoundsPen(self.glyphs)
            self.glyphs[self.cmap[ord(ch)]].draw(bp)
            if bp.bounds:
                bottom = min(bottom, bp.bounds[1])
                top = max(top, bp.bounds[3])
        s = size / self.upem
        return -top * s, -bottom * s


FONT = None


def font():
    global FONT
    if FONT is None:
        FONT = Font()
    return FONT


# ---------------------------------------------------------------- shapes

K = 0.5523  # cubic approximation of a quarter circle


def round_rect(x, y, w, h, tl=0, tr=0, br=0, bl=0):
    """Rectangle path with its own radius per corner (cubic corners, no arc commands)."""
    r, b = x + w, y + h
    d = [f"M{num(x + tl)} {num(y)}", f"H{num(r - tr)}"]
    if tr:
        d.append(f"C{num(r - tr + tr * K)} {num(y)} {num(r)} {num(y + tr - tr * K)} {num(r)} {num(y + tr)}")
    d.append(f"V{num(b - br)}")
    if br:
        d.append(f"C{num(r)} {num(b - br + br * K)} {num(r - br + br * K)} {num(b)} {num(r - br)} {num(b)}")
    d.append(f"H{num(x + bl)}")
    if bl:
        d.append(f"C{num(x + bl - bl * K)} {num(b)} {num(x)} {num(b - bl + bl * K)} {num(x)} {num(b - bl)}")
    d.append(f"V{num(y + tl)}")
    if tl:
        d.append(f"C{num(x)} {num(y + tl - tl * K)} {num(x + tl - tl * K)} {num(y)} {num(x + tl)} {num(y)}")
    d.append("Z")
    return "".join(d)


def arc_path(cx, cy, r, a0, a1, move=True):
    """Circle arc from angle a0 to a1 (degrees, clockwise on screen) as cubic segments."""
    steps = max(1, int(math.ceil(abs(a1 - a0) / 45.0)))
    da = math.radians(a1 - a0) / steps
    k = 4.0 / 3.0 * math.tan(da / 4.0)
    a = math.radians(a0)
    d = []
    if move:
        d.append(f"M{num(cx + r * math.cos(a))} {num(cy + r * math.sin(a))}")
    for _ in range(steps):
        b = a + da
        p1 = (cx + r * (math.cos(a) - k * math.sin(a)), cy + r * (math.sin(a) + k * math.cos(a)))
        p2 = (cx + r * (math.cos(b) + k * math.sin(b)), cy + r * (math.sin(b) - k * math.cos(b)))
        p3 = (cx + r * math.cos(b), cy + r * math.sin(b))
        d.append("C" + " ".join(f"{num(px)} {num(py)}" for px, py in (p1, p2, p3)))
        a = b
    return "".join(d)


def vgrad(gid, stops, y1, y2, x=0):
    s = "".join(f'<stop offset="{num(o)}" stop-color="{c}"/>' for o, c in stops)
    return (f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" '
            f'x1="{x}" y1="{num(y1)}" x2="{x}" y2="{num(y2)}">{s}</linearGradient>')


def svg(w, h, defs, body):
    d = f"<defs>{''.join(defs)}</defs>" if defs else ""
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            f'width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            + (d + "\n" if d else "") + "\n".join(body) + "\n</svg>\n")


# ---------------------------------------------------------------- title bar

BAR_H = 32


def bar_gradient(gid, offset=0):
    """The title bar gradient in the coordinates of a picture placed offset pixels down."""
    return vgrad(gid, [(0, BAR_TOP), (1, BAR_BOTTOM)], -offset, BAR_H - offset)


def bar_rows(x, w, gid):
    """The bar's body plus its top rail and bottom accent rows, for columns x .. x+w."""
    return [f'<rect x="{x}" y="0" width="{w}" height="{BAR_H}" fill="url(#{gid})"/>',
            f'<rect x="{x}" y="0" width="{w}" height="1" fill="{BAR_RAIL}"/>',
            f'<rect x="{x}" y="{BAR_H - 1}" width="{w}" height="1" fill="{BAR_SEAM}" fill-opacity="0.75"/>']


# ---------------------------------------------------------------- logo

def logo(x, y, size, grey=False):
    """Product logo on a 16-unit grid: rounded blue square, white "L", green speech bubble.

    Straight edges are snapped to whole pixels at the drawn size.
    """
    u = size / 16.0
    gid = f"logo{'g' if grey else ''}{size}"
    top, bottom = ("#a3aab4", "#6c7480") if grey else ("#4a9bff", "#1c58c0")
    glyph = "#eef0f3" if grey else "#ffffff"
    bubble = "#c4c9d0" if grey else GREEN_LIGHT
    defs = [f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="{num(x)}" y1="{num(y)}" '
            f'x2="{num(x)}" y2="{num(y + size)}"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>']
    p = lambda v: num(round(v * u))  # noqa: E731
    body = [f'<g transform="translate({num(x)} {num(y)})">',
            f'<path d="{round_rect(0, 0, size, size, *(3.5 * u,) * 4)}" fill="url(#{gid})"/>',
            # The "L": stem and foot.
            f'<path d="M{p(3)} {p(3)}H{p(6)}V{p(10)}H{p(12)}V{p(13)}H{p(3)}Z" fill="{glyph}"/>',
            # Speech bubble with its tail towards the letter.
            f'<path d="{arc_path(11.25 * u, 5.75 * u, 2.75 * u, 160, 480)}'
            f'L{num(8.2 * u)} {num(9.1 * u)}Z" fill="{bubble}"/>',
            '</g>']
    return defs, body


# ---------------------------------------------------------------- pictures

def title_left():
    w, f = 161, font()
    defs = [bar_gradient("bar")]
    # Rounded top-left corner to match the window outline (15-pixel corner ellipse).
    body = [f'<rect x="0" y="0" width="{w}" height="{BAR_H}" fill="#000000"/>',
            f'<path d="{round_rect(0, 0, w, BAR_H, 7.5, 0, 0, 0)}" fill="url(#bar)"/>',
            # The top rail follows the rounded corner down a little.
            f'<path d="{arc_path(7.5, 7.5, 7, 180, 270)}H{w}" fill="none" stroke="{BAR_RAIL}" '
            f'stroke-width="1"/>',
            f'<rect x="0" y="{BAR_H - 1}" width="{w}" height="1" fill="{BAR_SEAM}" fill-opacity="0.75"/>']
    ld, lb = logo(9, 4, 24)
    defs += ld
    body += lb
    size, x0 = 15, 40
    body.append(f'<path d="{f.path(PRODUCT, x0, 21, size, 0.2)}" fill="#ffffff"/>')
    return svg(w, BAR_H, defs, body)


def title_middle():
    return svg(16, BAR_H, [bar_gradient("bar")], bar_rows(0, 16, "bar"))


def edge_strip(right):
    # A thin slate frame line on the outside, fading into the black background.
    cols = ["#33425f", "#1e2739", "#121824", "#0a0e15", "#05070a", "#020304", "#000000"]
    body = []
    for i, c in enumerate(cols):
        x = 6 - i if right else i
        body.append(f'<rect x="{x}" y="0" width="1" height="16" fill="{c}"/>')
    return svg(7, 16, [], body)


def title_right():
    w, h = 9, 35
    defs = [bar_gradient("bar")]
    # The window outline's corner ellipse ends one pixel right of the window (the region is
    # cut one pixel wider), so the drawn corner does too and the cut falls on its edge.
    body = [f'<rect x="0" y="0" width="{w}" height="{h}" fill="#000000"/>',
            f'<path d="{round_rect(-8, 0, w + 9, BAR_H, 0, 7.5, 0, 0)}" fill="url(#bar)"/>',
            f'<path d="M0 0.5H2.5{arc_path(2.5, 7.5, 7, 270, 360, move=False)}" fill="none" '
            f'stroke="{BAR_RAIL}" stroke-width="1"/>',
            f'<rect x="0" y="{BAR_H - 1}" width="{w}" height="1" fill="{BAR_SEAM}" fill-opacity="0.75"/>']
    # Rows below the bar continue the right edge strip, which this cap covers.
    cols = ["#33425f", "#1e2739", "#121824", "#0a0e15", "#05070a", "#020304"]
    for i, c in enumerate(cols):
        body.append(f'<rect x="{w - 1 - i}" y="{BAR_H}" width="1" height="{h - BAR_H}" fill="{c}"/>')
    return svg(w, h, defs, body)


# ---------------------------------------------------------------- tab buttons

def tab(w, colours, hover, glyph):
    """A tab hanging from the bar: drawn 1 px inside its picture on each side (neighbouring
    pictures overlap by one column), flat top, rounded bottom corners. The picture's
    margins repeat the bar so the tab looks right however it is composited."""
    h = 15
    defs = [bar_gradient("bar", 1),
            vgrad("tab", [(0, colours[0]), (1, colours[1])], 0, h)]
    body = [f'<rect x="0" y="0" width="{w}" height="{h}" fill="url(#bar)"/>',
            f'<path d="{round_rect(1, 0, w - 2, h, 0, 0, 4, 4)}" fill="url(#tab)"/>']
    if hover:
        # Light inner ring: the hover state reads at a glance.
        body.append(f'<path d="{round_rect(1.5, -1, w - 3, h + 0.5, 0, 0, 3.5, 3.5)}" fill="none" '
                    f'stroke="#ffffff" stroke-width="1" stroke-opacity="0.7"/>')
    else:
        body.append(f'<rect x="1" y="0" width="{w - 2}" height="1" fill="#ffffff" fill-opacity="0.18"/>')
    body += glyph
    return svg(w, h, defs, body)


def glyph_dash(w):
    cx = w // 2
    return [f'<rect x="{cx - 5}" y="9" width="10" height="2" fill="#ffffff"/>']


def glyph_pin_open(w):
    """Pushpin lying on its side, needle to the left: not pinned."""
    x = w // 2 - 7
    return ['<g fill="#ffffff">',
            f'<rect x="{x}" y="7" width="5" height="1"/>',          # needle
            f'<rect x="{x + 5}" y="3" width="2" height="9"/>',      # flange
            f'<rect x="{x + 7}" y="5" width="5" height="5"/>',      # body
            f'<rect x="{x + 12}" y="3" width="2" height="9"/>',     # head
            '</g>']


def glyph_pin_closed(w):
    """Pushpin upright with its needle pushed in: pinned."""
    cx = w // 2
    return ['<g fill="#ffffff">',
            f'<rect x="{cx - 4}" y="2" width="8" height="2"/>',     # head
            f'<rect x="{cx - 2}" y="4" width="4" height="4"/>',     # body
            f'<rect x="{cx - 5}" y="8" width="10" height="2"/>',    # flange
            f'<rect x="{cx - 1}" y="10" width="2" height="3"/>',    # needle
            '</g>']


def glyph_mini(w):
    cx = w / 2.0
    return ['<g fill="#ffffff">',
            f'<polygon points="{num(cx)},2 {num(cx + 4.5)},6.5 {num(cx - 4.5)},6.5"/>',
            f'<rect x="{num(cx - 1.5)}" y="6.5" width="3" height="2.5"/>',
            f'<rect x="{num(cx - 5.5)}" y="10" width="11" height="2"/>',
            '</g>']


def glyph_cross(w):
    cx, cy = w / 2.0, 7.0
    a = 3.75
    return [f'<path d="M{num(cx - a)} {num(cy - a)}L{num(cx + a)} {num(cy + a)}'
            f'M{num(cx + a)} {num(cy - a)}L{num(cx - a)} {num(cy + a)}" '
            f'fill="none" stroke="#ffffff" stroke-width="2" stroke-linecap="round"/>']


# ---------------------------------------------------------------- search-bar buttons

def button_search(hover):
    defs = []
    body = ['<rect x="0" y="0" width="21" height="21" fill="#ffffff"/>']
    colour = "#1f6fe0" if hover else SLATE
    if hover:
        body.append(f'<path d="{round_rect(1, 1, 19, 19, 4, 4, 4, 4)}" fill="#e3eefc"/>')
    body += [f'<circle cx="9" cy="9" r="4.75" fill="none" stroke="{colour}" stroke-width="2"/>',
             f'<path d="M12.6 12.6L16.6 16.6" fill="none" stroke="{colour}" '
             f'stroke-width="2.6" stroke-linecap="round"/>']
    return svg(21, 21, defs, body)


def button_memorise(hover):
    f = font()
    colours = BLUE_HOVER if hover else BLUE
    defs = [vgrad("badge", [(0, colours[0]), (1, colours[1])], 1, 20)]
    body = [f'<rect x="0" y="0" width="21" height="21" fill="{GREY_BAND}"/>',
            f'<path d="{round_rect(1, 1, 19, 19, 4, 4, 4, 4)}" fill="url(#badge)"/>']
    if hover:
        body.append(f'<path d="{round_rect(1.5, 1.5, 18, 18, 3.5, 3.5, 3.5, 3.5)}" fill="none" '
                    f'stroke="#ffffff" stroke-width="1"/>')
    size = 14
    wdt = f.width("背", size)
    top, bottom = f.ink_box("背", size)
    baseline = 10.5 - (top + bottom) / 2.0
    body.append(f'<path d="{f.path("背", 10.5 - wdt / 2.0, baseline, size)}" fill="#ffffff"/>')
    return svg(21, 21, defs, body)


def arrow_shape(left):
    """Bold arrow pointing right around the centre of a 21-pixel button; mirrored for left."""
    pts = [(5, 9), (10, 9), (10, 5), (16, 10.5), (10, 16), (10, 12), (5, 12)]
    if left:
        pts = [(21 - x, y) for x, y in pts]
    return " ".join(f"{num(x)},{num(y)}" for x, y in pts)


def button_word(left, state):
    body = [f'<rect x="0" y="0" width="21" height="21" fill="{GREY_BAND}"/>']
    defs = []
    if state == "disabled":
        body += ['<circle cx="10.5" cy="10.5" r="9.5" fill="#969696"/>',
                 f'<polygon points="{arrow_shape(left)}" fill="#bdbdbd"/>']
    else:
        top, bottom = ("#4fd885", "#23a552") if state == "hover" else (GREEN_LIGHT, GREEN_DARK)
        defs.append(vgrad("disc", [(0, top), (1, bottom)], 1, 20))
        body.append('<circle cx="10.5" cy="10.5" r="9.5" fill="url(#disc)"/>')
        if state == "hover":
            body.append('<circle cx="10.5" cy="10.5" r="9" fill="none" stroke="#ffffff" stroke-width="1"/>')
        body.append(f'<polygon points="{arrow_shape(left)}" fill="#ffffff"/>')
    return svg(21, 21, defs, body)


# ---------------------------------------------------------------- icons, banner, side picture

def icon(offline):
    defs, body = logo(0, 0, 256, grey=offline)
    if offline:
        # Red badge with a white cross, large enough to show at 16 pixels.
        body += ['<circle cx="188" cy="188" r="64" fill="#ffffff"/>',
                 '<circle cx="188" cy="188" r="54" fill="#d93a30"/>',
                 '<path d="M164 164L212 212M212 164L164 212" fill="none" stroke="#ffffff" '
                 'stroke-width="20" stroke-linecap="round"/>']
    return svg(256, 256, defs, body)


def about_banner():
    w, h, f = 378, 64, font()
    defs = [f'<linearGradient id="bg" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="{w}" y2="{h}">'
            f'<stop offset="0" stop-color="#1a2740"/><stop offset="0.55" stop-color="#1f4f99"/>'
            f'<stop offset="1" stop-color="#2f7de1"/></linearGradient>']
    body = [f'<rect x="0" y="0" width="{w}" height="{h}" fill="url(#bg)"/>',
            # Soft rings on the right for depth.
            f'<circle cx="{w - 30}" cy="10" r="58" fill="#ffffff" fill-opacity="0.06"/>',
            f'<circle cx="{w - 10}" cy="64" r="40" fill="#ffffff" fill-opacity="0.07"/>',
            f'<rect x="0" y="{h - 2}" width="{w}" height="2" fill="{GREEN_LIGHT}"/>']
    ld, lb = logo(12, 8, 48)
    defs += ld
    body += lb
    body.append(f'<path d="{f.path(PRODUCT, 74, 32, 22, 0.3)}" fill="#ffffff"/>')
    body.append(f'<path d="{f.path(SLOGAN, 75, 51, 12, 1.0)}" fill="#cfe2ff"/>')
    return svg(w, h, defs, body)


def circular_arrows(cx, cy, r, width, colour):
    """Two arcs chasing each other clockwise, each ending in an arrowhead."""
    parts = []
    for start in (200.0, 20.0):
        end = start + 125.0
        parts.append(f'<path d="{arc_path(cx, cy, r, start, end)}" fill="none" stroke="{colour}" '
                     f'stroke-width="{num(width)}"/>')
        # Arrowhead: a triangle across the arc's end, its tip further along the circle.
        a, tip_a = math.radians(end), math.radians(end + 28)
        inner, outer = r - width * 1.15, r + width * 1.15
        pts = [(cx + inner * math.cos(a), cy + inner * math.sin(a)),
               (cx + outer * math.cos(a), cy + outer * math.sin(a)),
               (cx + r * math.cos(tip_a), cy + r * math.sin(tip_a))]
        parts.append(f'<polygon points="{" ".join(f"{num(x)},{num(y)}" for x, y in pts)}" fill="{colour}"/>')
    return parts


def updater_side():
    w, h, f = 100, 240, font()
    defs = [vgrad("bg", [(0, "#2f7de1"), (0.6, "#1d4f99"), (1, "#16284a")], 0, h),
            '<radialGradient id="glow" gradientUnits="userSpaceOnUse" cx="50" cy="92" r="46">'
            '<stop offset="0" stop-color="#ffffff" stop-opacity="0.35"/>'
            '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>']
    body = [f'<rect x="0" y="0" width="{w}" height="{h}" fill="url(#bg)"/>',
            '<circle cx="50" cy="92" r="46" fill="url(#glow)"/>',
            '<circle cx="50" cy="92" r="31" fill="#ffffff"/>']
    body += circular_arrows(50, 92, 19, 6, GREEN)
    text = "在线升级"
    size = 16
    tw = f.width(text, size, 1)
    body.append(f'<path d="{f.path(text, 50 - tw / 2.0, 158, size, 1)}" fill="#ffffff"/>')
    ld, lb = logo(38, 196, 24)
    defs += ld
    body += lb
    return svg(w, h, defs, body)


def status_arrow():
    return svg(16, 16, [], [f'<polygon points="2,6 8,6 8,2 14,8 8,14 8,10 2,10" fill="{GREEN}"/>'])


def status_check():
    return svg(16, 16, [], [f'<polyline points="2.5,8.5 6.5,12.5 13.5,4" fill="none" stroke="{GREEN}" '
                            f'stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>'])


def status_cross():
    return svg(16, 16, [], ['<path d="M4 4L12 12M12 4L4 12" fill="none" stroke="#d93a30" '
                            'stroke-width="2.5" stroke-linecap="round"/>'])


# ---------------------------------------------------------------- output

TABS = {  # index: (width, colours normal, colours hover, glyph)
    0: (34, BLUE, BLUE_HOVER, glyph_dash),
    1: (32, BLUE, BLUE_HOVER, glyph_pin_open),
    2: (33, BLUE, BLUE_HOVER, glyph_mini),
    3: (47, RED, RED_HOVER, glyph_cross),
    6: (32, BLUE_PRESSED, BLUE_PRESSED_HOVER, glyph_pin_closed),
}


def files():
    out = {
        "title-left.svg": title_left(),
        "title-middle.svg": title_middle(),
        "title-right.svg": title_right(),
        "edge-left.svg": edge_strip(False),
        "edge-right.svg": edge_strip(True),
        "icon-main.svg": icon(False),
        "icon-offline.svg": icon(True),
        "about-banner.svg": about_banner(),
        "updater-side.svg": updater_side(),
        "status-arrow.svg": status_arrow(),
        "status-check.svg": status_check(),
        "status-cross.svg": status_cross(),
    }
    for i, (w, normal, hover, glyph) in TABS.items():
        out[f"button-{i}-normal.svg"] = tab(w, normal, False, glyph(w))
        out[f"button-{i}-hover.svg"] = tab(w, hover, True, glyph(w))
    for state in ("normal", "hover"):
        out[f"button-4-{state}.svg"] = button_search(state == "hover")
        out[f"button-5-{state}.svg"] = button_memorise(state == "hover")
    for i, left in ((7, True), (8, False)):
        for state in ("normal", "hover", "disabled"):
            out[f"button-{i}-{state}.svg"] = button_word(left, state)
    return out


def render(src, dst, scale=None, size=None):
    cmd = ["rsvg-convert", "-o", dst]
    if scale:
        cmd += ["-z", str(scale)]
    if size:
        cmd += ["-w", str(size), "-h", str(size)]
    subprocess.run(cmd + [src], check=True)


def pngs():
    """Icon PNGs for the launcher and preview.png, a contact sheet on black."""
    png_dir = os.path.join(SKIN, "png")
    os.makedirs(png_dir, exist_ok=True)
    for s in (16, 32, 48, 64, 128, 256):
        render(os.path.join(SKIN, "icon-main.svg"), os.path.join(png_dir, f"app-icon-{s}.png"), size=s)
    with tempfile.TemporaryDirectory() as tmp:
        counter = iter(range(10 ** 6))

        def tmpfile():
            return os.path.join(tmp, f"{next(counter)}.png")

        def append(images, horizontal, gap):
            out = tmpfile()
            subprocess.run(["convert", "-background", "black", *images, "-gravity", "northwest",
                            "-splice", f"{gap}x0" if horizontal else f"0x{gap}",
                            "+append" if horizontal else "-append", out], check=True)
            return out

        def labelled(image, text):
            out = tmpfile()
            subprocess.run(["convert", "-background", "black", "-fill", "#9aa4b4", "-pointsize", "10",
                            f"label:{text}", image, "-gravity", "west", "-append", out], check=True)
            return out

        def strip(name, zooms=(1, 1.5, 2), sizes=()):
            renders = []
            for z in zooms:
                renders.append(tmpfile())
                render(os.path.join(SKIN, name + ".svg"), renders[-1], scale=z)
            for sz in sizes:
                renders.append(tmpfile())
                render(os.path.join(SKIN, name + ".svg"), renders[-1], size=sz)
            return labelled(append(renders, True, 6), name)

        mock = os.path.join(tmp, "mock.png")
        mock_title_bar(tmp, mock)
        rows = [[labelled(mock, "mock: W = 508, 100%% and 200%%")]]
        rows.append([strip(f"button-{i}-{st}") for i in (0, 1, 6) for st in ("normal", "hover")])
        rows.append([strip(f"button-{i}-{st}") for i in (2, 3) for st in ("normal", "hover")])
        rows.append([strip(f"button-{i}-{st}") for i in (4, 5) for st in ("normal", "hover")])
        rows.append([strip(f"button-{i}-{st}") for i in (7, 8) for st in ("normal", "hover", "disabled")])
        rows.append([strip(n) for n in ("title-left", "title-middle", "title-right", "edge-left",
                                        "edge-right")])
        rows.append([strip(n) for n in ("status-arrow", "status-check", "status-cross")]
                    + [strip(n, zooms=(), sizes=(16, 24, 32, 48, 64)) for n in ("icon-main", "icon-offline")])
        rows.append([strip("about-banner"), strip("updater-side", zooms=(1, 1.5))])
        sheet = append([append(r, True, 14) for r in rows], False, 10)
        subprocess.run(["convert", sheet, "-bordercolor", "black", "-border", "8", "-strip", "-depth", "8",
                        "-define", "png:compression-level=9", os.path.join(SKIN, "preview.png")],
                       check=True)


def mock_title_bar(tmp, dst, width=508, height=120):
    """The top of the window as the layout puts it together: left part, stretched middle,
    right cap, edge strips, the tabs 1 px down, and the search row's band, field and
    buttons, at 100 % and 200 %."""
    outs = []
    for z in (1, 2):
        parts = {}
        for n in ("title-left", "title-middle", "title-right", "edge-left", "edge-right",
                  "button-0-normal", "button-1-hover", "button-3-normal", "button-4-normal",
                  "button-5-normal", "button-7-disabled", "button-8-normal"):
            p = os.path.join(tmp, f"mock-{n}-{z}.png")
            render(os.path.join(SKIN, n + ".svg"), p, scale=z)
            parts[n] = p
        W, H = width * z, height * z
        cmd = ["convert", "-size", f"{W}x{H}", "xc:black",
               "(", parts["edge-left"], "-resize", f"{7 * z}x{H}!", ")", "-geometry", "+0+0", "-composite",
               "(", parts["edge-right"], "-resize", f"{7 * z}x{H}!", ")", "-geometry", f"+{W - 7 * z}+0",
               "-composite",
               "(", parts["title-middle"], "-resize", f"{W}x{32 * z}!", ")", "-geometry", f"+{161 * z}+0",
               "-composite",
               parts["title-left"], "-geometry", "+0+0", "-composite",
               parts["title-right"], "-geometry", f"+{W - 9 * z}+0", "-composite",
               parts["button-0-normal"], "-geometry", f"+{W - 120 * z}+{z}", "-composite",
               parts["button-1-hover"], "-geometry", f"+{W - 87 * z}+{z}", "-composite",
               parts["button-3-normal"], "-geometry", f"+{W - 56 * z}+{z}", "-composite",
               "-fill", GREY_BAND, "-draw", f"rectangle {4 * z},{38 * z} {W - 4 * z - 1},{70 * z - 1}",
               "-fill", "white", "-draw", f"rectangle {61 * z},{43 * z} {W - 53 * z - 1},{65 * z - 1}",
               parts["button-7-disabled"], "-geometry", f"+{9 * z}+{43 * z}", "-composite",
               parts["button-8-normal"], "-geometry", f"+{35 * z}+{43 * z}", "-composite",
               parts["button-4-normal"], "-geometry", f"+{W - 57 * z}+{43 * z}", "-composite",
               parts["button-5-normal"], "-geometry", f"+{W - 31 * z}+{43 * z}", "-composite",
               dst.replace(".png", f"{z}.png")]
        subprocess.run(cmd, check=True)
        outs.append(dst.replace(".png", f"{z}.png"))
    subprocess.run(["convert", "-background", "black", outs[0], outs[1], "-gravity", "north",
                    "-splice", "0x6", "-append", dst], check=True)


def main():
    for name, text in sorted(files().items()):
        with open(os.path.join(SKIN, name), "w", encoding="utf-8", newline="\n") as fh:
            fh.write(text)
    if "--png" in sys.argv[1:]:
        pngs()


if __name__ == "__main__":
    main()
