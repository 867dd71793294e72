"""Drawing kit shared by every picture: palette, SVG document, text, shapes and
the small icons (diamond, props, stars) that recur across screens.

Coordinates are SVG's: origin top left, y down, in pixels of the output image.
Every helper returns a fragment of SVG markup as a string; `doc` wraps the
fragments into a complete document of a given size.
"""

import math

CJK = "WenQuanYi Micro Hei"
LATIN = "DejaVu Sans"

# One night-sky palette for every screen.
NIGHT_TOP = "#070a24"
NIGHT_MID = "#141a4a"
NIGHT_LOW = "#2b2466"
PANEL = "#18205a"
PANEL_DARK = "#0e1440"
PANEL_EDGE = "#7fd6ff"
GOLD = "#ffd45a"
GOLD_DARK = "#c98a12"
INK = "#1a1030"
WHITE = "#ffffff"

# Star colours by colour code (1 blue, 2 green, 3 purple, 4 red, 5 yellow):
# (light, base, deep) so gradients and marks come from one entry.
STAR_COLOURS = {
    "blue": ("#8fd0ff", "#2f86f0", "#123a9a"),
    "green": ("#a6f59a", "#35c24f", "#0f6a24"),
    "purple": ("#e2b3ff", "#9d52f2", "#4a1894"),
    "red": ("#ffb0b6", "#f04155", "#8a0d1f"),
    "yellow": ("#fff3a8", "#ffc81f", "#a86a00"),
}


class Ids:
    """Hands out unique ids for gradients and filters within one document."""

    def __init__(self, prefix="g"):
        self.prefix = prefix
        self.count = 0

    def __call__(self):
        self.count += 1
        return f"{self.prefix}{self.count}"


def doc(width, height, body, defs=""):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}"><defs>{defs}</defs>{body}</svg>'
    )


def fmt(v):
    """Short, stable number formatting so the same drawing gives the same text."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def linear(gid, stops, x1=0, y1=0, x2=0, y2=1):
    inner = "".join(
        f'<stop offset="{fmt(o)}" stop-color="{c}"' + (f' stop-opacity="{fmt(a)}"' if a != 1 else "") + "/>"
        for o, c, a in (_stop(s) for s in stops)
    )
    return (
        f'<linearGradient id="{gid}" x1="{fmt(x1)}" y1="{fmt(y1)}" x2="{fmt(x2)}" y2="{fmt(y2)}">'
        f"{inner}</linearGradient>"
    )


def radial(gid, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    inner = "".join(
        f'<stop offset="{fmt(o)}" stop-color="{c}"' + (f' stop-opacity="{fmt(a)}"' if a != 1 else "") + "/>"
        for o, c, a in (_stop(s) for s in stops)
    )
    focus = ""
    if fx is not None:
        focus = f' fx="{fmt(fx)}" fy="{fmt(fy)}"'
    return f'<radialGradient id="{gid}" cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}"{focus}>{inner}</radialGradient>'


def _stop(s):
    if len(s) == 2:
        return s[0], s[1], 1
    return s


def blur(fid, std):
    return (
        f'<filter id="{fid}" x="-50%" y="-50%" width="200%" height="200%">'
        f'<feGaussianBlur stdDeviation="{fmt(std)}"/></filter>'
    )


def text(x, y, s, size, fill=WHITE, stroke=None, sw=0, anchor="middle", family=CJK, weight="bold",
         extra=""):
    """A line of text whose baseline sits at y. Stroke is painted under the fill
    so outlines thicken the glyphs outwards only."""
    st = ""
    if stroke:
        st = f' stroke="{stroke}" stroke-width="{fmt(sw)}" stroke-linejoin="round" paint-order="stroke"'
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return (
        f'<text x="{fmt(x)}" y="{fmt(y)}" font-family="{family}" font-size="{fmt(size)}" '
        f'font-weight="{weight}" text-anchor="{anchor}" fill="{fill}"{st}{extra}>{s}</text>'
    )


def label(x, cy, s, size, fill=WHITE, stroke=INK, sw=None, anchor="middle", family=CJK, shadow=True):
    """Text centred vertically on cy (CJK glyphs sit about 0.36 em above the
    baseline's middle), with a dark outline and a soft drop shadow."""
    if sw is None:
        sw = max(2, size * 0.16)
    y = cy + size * 0.36
    out = ""
    if shadow:
        out += text(x, y + size * 0.07, s, size, fill="#000000", stroke="#000000", sw=sw, anchor=anchor,
                    family=family, extra=' opacity="0.35"')
    out += text(x, y, s, size, fill=fill, stroke=stroke, sw=sw, anchor=anchor, family=family)
    return out


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def poly(pts):
    return " ".join(f"{fmt(x)},{fmt(y)}" for x, y in pts)


def rounded_star_path(cx, cy, r_out, r_in, n=5, rot=-90, round_=0.18):
    """A star whose tips and notches are softened with quadratic curves."""
    pts = star_points(cx, cy, r_out, r_in, n, rot)
    m = len(pts)
    d = []
    for i in range(m):
        p0 = pts[i - 1]
        p1 = pts[i]
        p2 = pts[(i + 1) % m]
        a = (p1[0] + (p0[0] - p1[0]) * round_, p1[1] + (p0[1] - p1[1]) * round_)
        b = (p1[0] + (p2[0] - p1[0]) * round_, p1[1] + (p2[1] - p1[1]) * round_)
        d.append(("M" if i == 0 else "L") + f"{fmt(a[0])},{fmt(a[1])}")
        d.append(f"Q{fmt(p1[0])},{fmt(p1[1])} {fmt(b[0])},{fmt(b[1])}")
    return "".join(d) + "Z"


def rrect(x, y, w, h, r, fill, stroke=None, sw=0, extra=""):
    st = f' stroke="{stroke}" stroke-width="{fmt(sw)}"' if stroke else ""
    return (f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" rx="{fmt(r)}" '
            f'fill="{fill}"{st}{extra}/>')


def gloss(x, y, w, h, r, opacity=0.35):
    """White sheen over the upper half of a rounded shape."""
    return (f'<rect x="{fmt(x + r * 0.4)}" y="{fmt(y + h * 0.06)}" width="{fmt(w - r * 0.8)}" '
            f'height="{fmt(h * 0.42)}" rx="{fmt(r * 0.8)}" fill="#ffffff" opacity="{fmt(opacity)}"/>')


# ----------------------------------------------------------------------------
# Panels and buttons


def panel(ids, x, y, w, h, r=28, top=PANEL, bottom=PANEL_DARK, edge=PANEL_EDGE, edge_w=5, inner=GOLD):
    """The dialog panel: a deep-blue body, a bright outer edge and a thin gold
    inner line, so dialogs read as one family."""
    g = ids()
    defs = linear(g, [(0, top), (1, bottom)])
    body = rrect(x + edge_w / 2, y + edge_w / 2, w - edge_w, h - edge_w, r, f"url(#{g})", edge, edge_w)
    body += rrect(x + edge_w + 6, y + edge_w + 6, w - 2 * edge_w - 12, h - 2 * edge_w - 12, max(4, r - 10),
                  "none", inner, 1.6, ' opacity="0.7"')
    return defs, body


BUTTON_STYLES = {
    # name: (top, bottom, edge, text outline)
    "gold": ("#ffe680", "#f59e0b", "#8a4b00", "#7a3b00"),
    "green": ("#9bf27a", "#23a83c", "#0c5a1c", "#0b4d17"),
    "blue": ("#8fe3ff", "#2a7be8", "#0d2f7a", "#0b2a66"),
    "pink": ("#ffb3d9", "#e2458e", "#7a1044", "#6b0d3a"),
    "purple": ("#d9b3ff", "#8b49e6", "#3d137a", "#33106a"),
    "red": ("#ffb0a0", "#e8443a", "#7a1410", "#6b100c"),
}


def button(ids, w, h, caption, style="gold", size=None, x=0, y=0):
    top, bottom, edge, outline = BUTTON_STYLES[style]
    g = ids()
    defs = linear(g, [(0, top), (1, bottom)])
    r = h / 2
    body = rrect(x + 2, y + 5, w - 4, h - 6, r, "#000000", extra=' opacity="0.35"')
    body += rrect(x + 2, y + 2, w - 4, h - 7, r, f"url(#{g})", edge, 3)
    body += gloss(x + 2, y + 2, w - 4, h - 7, r, 0.4)
    if caption:
        size = size or h * 0.46
        body += label(x + w / 2, y + (h - 5) / 2, caption, size, stroke=outline)
    return defs, body


def round_button(ids, cx, cy, r, style="blue"):
    top, bottom, edge, _ = BUTTON_STYLES[style]
    g = ids()
    defs = linear(g, [(0, top), (1, bottom)])
    body = f'<circle cx="{fmt(cx)}" cy="{fmt(cy + 3)}" r="{fmt(r)}" fill="#000" opacity="0.35"/>'
    body += f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r - 1.5)}" fill="url(#{g})" stroke="{edge}" stroke-width="3"/>'
    body += (f'<ellipse cx="{fmt(cx)}" cy="{fmt(cy - r * 0.42)}" rx="{fmt(r * 0.62)}" ry="{fmt(r * 0.34)}" '
             f'fill="#fff" opacity="0.35"/>')
    return defs, body


# ----------------------------------------------------------------------------
# Recurring little pictures


def diamond(ids, cx, cy, s, hue="cyan"):
    """A cut gem s pixels wide: the game's currency."""
    light, base, deep = {
        "cyan": ("#e6fbff", "#45d0ff", "#1565c8"),
        "pink": ("#ffe6f4", "#ff6fc0", "#a8186a"),
    }[hue]
    g = ids()
    defs = linear(g, [(0, light), (0.45, base), (1, deep)], 0, 0, 0.3, 1)
    w = s
    h = s * 0.82
    x0 = cx - w / 2
    y0 = cy - h / 2
    top = y0 + h * 0.3
    outline = [(x0 + w * 0.22, y0), (x0 + w * 0.78, y0), (x0 + w, top), (cx, y0 + h), (x0, top)]
    body = f'<polygon points="{poly(outline)}" fill="url(#{g})" stroke="{deep}" stroke-width="{fmt(max(1, s * 0.05))}" stroke-linejoin="round"/>'
    # facets
    body += f'<polygon points="{poly([(x0 + w * 0.22, y0), (x0 + w * 0.78, y0), (x0 + w * 0.66, top), (x0 + w * 0.34, top)])}" fill="#ffffff" opacity="0.55"/>'
    body += f'<polygon points="{poly([(x0 + w * 0.34, top), (x0 + w * 0.66, top), (cx, y0 + h)])}" fill="#ffffff" opacity="0.28"/>'
    body += f'<polygon points="{poly([(x0, top), (x0 + w * 0.34, top), (cx, y0 + h)])}" fill="{deep}" opacity="0.25"/>'
    body += (f'<path d="M{fmt(x0 + w * 0.22)},{fmt(y0)} L{fmt(x0 + w * 0.34)},{fmt(top)} M{fmt(x0 + w * 0.78)},{fmt(y0)} '
             f'L{fmt(x0 + w * 0.66)},{fmt(top)} M{fmt(x0)},{fmt(top)} L{fmt(x0 + w)},{fmt(top)}" '
             f'stroke="#ffffff" stroke-opacity="0.6" stroke-width="{fmt(max(0.8, s * 0.025))}" fill="none"/>')
    body += sparkle(x0 + w * 0.8, y0 + h * 0.1, s * 0.16)
    return defs, body


def sparkle(cx, cy, r, fill="#ffffff", opacity=1.0):
    """A four-pointed glint."""
    k = r * 0.22
    pts = [(cx, cy - r), (cx + k, cy - k), (cx + r, cy), (cx + k, cy + k), (cx, cy + r), (cx - k, cy + k),
           (cx - r, cy), (cx - k, cy - k)]
    return f'<polygon points="{poly(pts)}" fill="{fill}" opacity="{fmt(opacity)}"/>'


def gold_star(ids, cx, cy, r, lit=True):
    g = ids()
    if lit:
        stops = [(0, "#fff7c2"), (0.5, "#ffd23a"), (1, "#e08a00")]
        edge = "#8a4b00"
    else:
        stops = [(0, "#8d93b0"), (0.5, "#5d6284"), (1, "#3a3e5c")]
        edge = "#23263d"
    defs = linear(g, stops)
    d = rounded_star_path(cx, cy, r, r * 0.5, round_=0.14)
    body = f'<path d="{d}" fill="url(#{g})" stroke="{edge}" stroke-width="{fmt(r * 0.07)}" stroke-linejoin="round"/>'
    d2 = rounded_star_path(cx, cy - r * 0.05, r * 0.62, r * 0.3, round_=0.14)
    body += f'<path d="{d2}" fill="#ffffff" opacity="{0.35 if lit else 0.12}"/>'
    return defs, body


def bomb_icon(ids, cx, cy, s):
    """A round black bomb with a lit fuse; s is the bomb's diameter."""
    g = ids()
    defs = radial(g, [(0, "#8a8fb0"), (0.35, "#3a3f5c"), (1, "#0c0e1c")], 0.38, 0.35, 0.7)
    r = s / 2
    body = f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fill="url(#{g})" stroke="#05060d" stroke-width="{fmt(s * 0.04)}"/>'
    # collar and fuse
    body += rrect(cx + r * 0.32, cy - r * 1.02, r * 0.5, r * 0.36, r * 0.08, "#6b7090", "#05060d", s * 0.03,
                  f' transform="rotate(35 {fmt(cx + r * 0.57)} {fmt(cy - r * 0.84)})"')
    body += (f'<path d="M{fmt(cx + r * 0.66)},{fmt(cy - r * 1.0)} q{fmt(r * 0.2)},{fmt(-r * 0.45)} {fmt(r * 0.55)},{fmt(-r * 0.3)}" '
             f'stroke="#c89a5a" stroke-width="{fmt(s * 0.06)}" fill="none" stroke-linecap="round"/>')
    body += sparkle(cx + r * 1.22, cy - r * 1.3, r * 0.42, "#ffe066")
    body += sparkle(cx + r * 1.22, cy - r * 1.3, r * 0.22, "#ffffff")
    body += f'<ellipse cx="{fmt(cx - r * 0.35)}" cy="{fmt(cy - r * 0.35)}" rx="{fmt(r * 0.28)}" ry="{fmt(r * 0.18)}" fill="#fff" opacity="0.5" transform="rotate(-35 {fmt(cx - r * 0.35)} {fmt(cy - r * 0.35)})"/>'
    return defs, body


def brush_icon(ids, cx, cy, s):
    """A paint brush held diagonally with a wet coloured tip."""
    g = ids()
    defs = linear(g, [(0, "#ffcf7a"), (1, "#b86a1a")], 0, 0, 1, 0)
    body = f'<g transform="rotate(40 {fmt(cx)} {fmt(cy)})">'
    # handle
    body += rrect(cx - s * 0.07, cy - s * 0.55, s * 0.14, s * 0.6, s * 0.07, f"url(#{g})", "#5a300a", s * 0.03)
    # ferrule
    body += rrect(cx - s * 0.1, cy + s * 0.02, s * 0.2, s * 0.14, s * 0.02, "#d8dcf0", "#4a4e6a", s * 0.03)
    # bristles with paint
    body += (f'<path d="M{fmt(cx - s * 0.1)},{fmt(cy + s * 0.16)} Q{fmt(cx - s * 0.16)},{fmt(cy + s * 0.4)} {fmt(cx)},{fmt(cy + s * 0.52)} '
             f'Q{fmt(cx + s * 0.16)},{fmt(cy + s * 0.4)} {fmt(cx + s * 0.1)},{fmt(cy + s * 0.16)} Z" fill="#ff4fa0" stroke="#7a1044" stroke-width="{fmt(s * 0.03)}"/>')
    body += f'<ellipse cx="{fmt(cx - s * 0.03)}" cy="{fmt(cy + s * 0.3)}" rx="{fmt(s * 0.025)}" ry="{fmt(s * 0.09)}" fill="#fff" opacity="0.6"/>'
    body += "</g>"
    # paint drops
    body += f'<circle cx="{fmt(cx - s * 0.36)}" cy="{fmt(cy + s * 0.4)}" r="{fmt(s * 0.06)}" fill="#42c6ff"/>'
    body += f'<circle cx="{fmt(cx - s * 0.22)}" cy="{fmt(cy + s * 0.5)}" r="{fmt(s * 0.045)}" fill="#ffd23a"/>'
    return defs, body


RAINBOW = ["#ff4d5e", "#ff9f2e", "#ffd23a", "#3ccf5a", "#3a8cff", "#a35bff"]


def rainbow_icon(ids, cx, cy, s):
    """A rainbow arch over two small clouds."""
    body = ""
    r0 = s * 0.48
    band = s * 0.065
    for i, c in enumerate(RAINBOW):
        r = r0 - i * band
        body += (f'<path d="M{fmt(cx - r)},{fmt(cy + s * 0.12)} A{fmt(r)},{fmt(r)} 0 0 1 {fmt(cx + r)},{fmt(cy + s * 0.12)}" '
                 f'stroke="{c}" stroke-width="{fmt(band + 0.6)}" fill="none"/>')
    for dx in (-1, 1):
        x = cx + dx * s * 0.36
        y = cy + s * 0.16
        body += f'<circle cx="{fmt(x - s * 0.08)}" cy="{fmt(y + s * 0.02)}" r="{fmt(s * 0.1)}" fill="#ffffff"/>'
        body += f'<circle cx="{fmt(x + s * 0.05)}" cy="{fmt(y - s * 0.03)}" r="{fmt(s * 0.12)}" fill="#ffffff"/>'
        body += f'<circle cx="{fmt(x + s * 0.15)}" cy="{fmt(y + s * 0.04)}" r="{fmt(s * 0.08)}" fill="#ffffff"/>'
        body += rrect(x - s * 0.18, y, s * 0.41, s * 0.12, s * 0.06, "#ffffff")
        body += rrect(x - s * 0.18, y + s * 0.06, s * 0.41, s * 0.06, s * 0.03, "#cfe0ff")
    return "", body


def tiny_star(cx, cy, r, fill="#ffffff", opacity=1.0):
    return f'<polygon points="{poly(star_points(cx, cy, r, r * 0.45))}" fill="{fill}" opacity="{fmt(opacity)}"/>'


# ----------------------------------------------------------------------------
# Registry: every module adds its pictures here under their resource names.

PICTURES = {}


def picture(name):
    """Registers a function returning the SVG document of resource `name`."""

    def wrap(fn):
        if name in PICTURES:
            raise ValueError(f"picture {name} drawn twice")
        PICTURES[name] = fn
        return fn

    return wrap
