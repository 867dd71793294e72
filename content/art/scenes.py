"""Full-screen pictures and board effects: the two night-sky backgrounds, the
spider, the praise words, the level-clear stamp and the rainbow swirl.

The backgrounds hang from the top edge of the screen, centred, so they are
720 wide (3:4 screens see 720 units across) and 1710 tall (a 9:16 screen
sees about 1707 units); anything a 640 x 960 screen must show lies in the
top 960 rows and the middle 640 columns.
"""

import math
import random

from .kit import (CJK, GOLD, INK, NIGHT_LOW, NIGHT_MID, NIGHT_TOP, RAINBOW, STAR_COLOURS, Ids, blur, doc,
                  fmt, label, linear, picture, poly, radial, rounded_star_path, sparkle, star_points, text,
                  tiny_star)

BG_W, BG_H = 720, 1710


def starfield(rng, count, w, h, y0=0):
    out = ""
    for _ in range(count):
        x = rng.uniform(0, w)
        y = rng.uniform(y0, h)
        r = rng.choice((0.7, 0.9, 1.1, 1.4, 1.8))
        a = rng.uniform(0.35, 0.95)
        out += f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r)}" fill="#ffffff" opacity="{fmt(a)}"/>'
    for _ in range(count // 12):
        out += sparkle(rng.uniform(0, w), rng.uniform(y0, h), rng.uniform(4, 9), "#ffffff", rng.uniform(0.5, 0.9))
    return out


def sky(ids, rng, stars=260):
    g = ids()
    defs = linear(g, [(0, NIGHT_TOP), (0.45, NIGHT_MID), (0.8, NIGHT_LOW), (1, "#3b2a78")])
    body = f'<rect width="{BG_W}" height="{BG_H}" fill="url(#{g})"/>'
    # two soft nebulae give depth without hurting contrast behind the board
    for cx, cy, rx, ry, colour, a in ((150, 520, 380, 240, "#5a3aa8", 0.35), (600, 1150, 420, 300, "#2a6ab0", 0.3),
                                       (250, 1550, 460, 260, "#7a3a9a", 0.3)):
        n = ids()
        defs += radial(n, [(0, colour, a), (1, colour, 0)])
        body += f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="url(#{n})"/>'
    body += starfield(rng, stars, BG_W, BG_H)
    return defs, body


def moon(ids, cx, cy, r):
    g = ids()
    halo = ids()
    defs = radial(g, [(0, "#fffbe0"), (1, "#ffe08a")], 0.4, 0.4, 0.6)
    defs += radial(halo, [(0, "#fff3c0", 0.35), (1, "#fff3c0", 0)])
    body = f'<circle cx="{cx}" cy="{cy}" r="{r * 2.4}" fill="url(#{halo})"/>'
    # a crescent: the outer arc of the disc and an inner arc of a wider circle
    top = (cx + r * 0.35, cy - r * 0.94)
    bottom = (cx + r * 0.35, cy + r * 0.94)
    inner = r * 1.05
    body += (f'<path d="M{fmt(top[0])},{fmt(top[1])} A{r},{r} 0 1 0 {fmt(bottom[0])},{fmt(bottom[1])} '
             f'A{fmt(inner)},{fmt(inner)} 0 0 1 {fmt(top[0])},{fmt(top[1])} Z" fill="url(#{g})"/>')
    return defs, body


def shooting_star(x, y, length, angle):
    a = math.radians(angle)
    x2, y2 = x - length * math.cos(a), y - length * math.sin(a)
    return (f'<line x1="{fmt(x)}" y1="{fmt(y)}" x2="{fmt(x2)}" y2="{fmt(y2)}" stroke="#ffffff" stroke-width="2.5" '
            f'stroke-linecap="round" opacity="0.55"/>' + sparkle(x, y, 7))


def floating_tile(ids, cx, cy, s, colour, angle):
    light, base, deep = STAR_COLOURS[colour]
    g = ids()
    defs = linear(g, [(0, light), (0.5, base), (1, deep)])
    h = s / 2
    body = f'<g transform="rotate({angle} {fmt(cx)} {fmt(cy)})" opacity="0.9">'
    body += (f'<rect x="{fmt(cx - h)}" y="{fmt(cy - h)}" width="{fmt(s)}" height="{fmt(s)}" rx="{fmt(s * 0.2)}" '
             f'fill="url(#{g})" stroke="{deep}" stroke-width="2"/>')
    body += f'<path d="{rounded_star_path(cx, cy + 1, s * 0.38, s * 0.19)}" fill="#ffffff" opacity="0.92"/>'
    body += "</g>"
    return defs, body


@picture("bg_menu.png")
def menu_background():
    ids = Ids()
    rng = random.Random(7)
    defs, body = sky(ids, rng)
    d, b = moon(ids, 130, 110, 46)
    defs += d
    body += b
    body += shooting_star(620, 70, 150, 200)
    body += shooting_star(250, 420, 90, 205)
    # The spider's thread hangs at x = 130 right of the screen centre (490
    # here) and its body, legs spread, spans 440 to 540; it comes to rest with
    # its body h/2 - 320 below the top edge (160 on a 960-high screen, 249 at
    # 9:16, 373 at 9:19.5) and never rises above its rest once it has fallen.
    # So the title and its line stay wholly left of x = 420, whatever the
    # screen's height; the picture's edges (40 and 680) are cut off on a
    # 640-wide screen.
    tg = ids()
    defs += linear(tg, [(0, "#ffffff"), (0.45, "#fff0a0"), (1, "#ffb020")])
    glow = ids()
    defs += blur(glow, 10)
    tx = 244
    body += text(tx, 262, "繁星坠落", 80, fill="#ffcf5a", stroke="#ffcf5a", sw=10,
                 extra=f' filter="url(#{glow})" opacity="0.55"')
    body += text(tx, 262, "繁星坠落", 80, fill=f"url(#{tg})", stroke="#3a1a6a", sw=12)
    body += text(tx, 310, "点亮夜空 · 消除同色星星", 25, fill="#cfe4ff", stroke="#1a1a50", sw=5)
    # a few falling tiles around the title, none in the spider's path
    for cx, cy, s, c, a in ((90, 372, 54, "red", -14), (620, 390, 48, "blue", 12), (590, 140, 40, "yellow", 18),
                            (636, 520, 36, "green", 10), (660, 260, 30, "purple", -20)):
        d, b = floating_tile(ids, cx, cy, s, c, a)
        defs += d
        body += b
        body += f'<line x1="{cx}" y1="{cy - s}" x2="{cx + 18}" y2="{cy - s * 2.6}" stroke="#ffffff" stroke-width="2" opacity="0.25" stroke-linecap="round"/>'
    return doc(BG_W, BG_H, body, defs)


@picture("bg_glintra.png")
def run_background():
    ids = Ids()
    rng = random.Random(11)
    defs, body = sky(ids, rng, stars=220)
    d, b = moon(ids, 640, 380, 30)
    defs += d
    body += b
    body += shooting_star(220, 330, 110, 200)
    return doc(BG_W, BG_H, body, defs)


@picture("spider.png")
def spider():
    """The spider hangs on its thread from far above: the sprite's centre is its
    anchor, and on a 9:16 screen its resting place is 474 units below the top
    edge, so the thread runs 560 pixels up from the body to the picture's top."""
    ids = Ids()
    w, h = 110, 1060
    cx, cy = 55, 590
    g = ids()
    defs = radial(g, [(0, "#b48cff"), (0.6, "#6a3ec8"), (1, "#3a1a80")], 0.4, 0.35, 0.7)
    body = f'<line x1="{cx}" y1="0" x2="{cx}" y2="{cy - 30}" stroke="#e8ecff" stroke-width="2.2" opacity="0.85"/>'
    legs = ""
    for side in (-1, 1):
        for k, (ky, kx, ey) in enumerate(((-10, 30, -26), (-2, 36, -6), (6, 36, 14), (14, 30, 34))):
            x0 = cx + side * 14
            y0 = cy + ky
            xm = cx + side * kx
            ym = y0 - 12 + k * 4
            xe = cx + side * (kx + 12)
            ye = cy + ey
            legs += (f'<path d="M{x0},{y0} Q{xm},{ym - 10} {xe},{ye}" stroke="#3a1a80" stroke-width="5" fill="none" '
                     f'stroke-linecap="round"/>')
            legs += (f'<path d="M{x0},{y0} Q{xm},{ym - 10} {xe},{ye}" stroke="#9a7ae8" stroke-width="2" fill="none" '
                     f'stroke-linecap="round"/>')
    body += legs
    body += f'<ellipse cx="{cx}" cy="{cy}" rx="26" ry="28" fill="url(#{g})" stroke="#24104f" stroke-width="3"/>'
    body += f'<ellipse cx="{cx}" cy="{cy - 29}" rx="12" ry="8" fill="#6a3ec8" stroke="#24104f" stroke-width="2.5"/>'
    for dx in (-10, 10):
        body += f'<circle cx="{cx + dx}" cy="{cy - 6}" r="9" fill="#ffffff" stroke="#24104f" stroke-width="2"/>'
        body += f'<circle cx="{cx + dx + 1.5}" cy="{cy - 4}" r="4.5" fill="#1a1030"/>'
        body += f'<circle cx="{cx + dx + 3}" cy="{cy - 6}" r="1.6" fill="#ffffff"/>'
    body += f'<path d="M{cx - 8},{cy + 10} Q{cx},{cy + 17} {cx + 8},{cy + 10}" stroke="#24104f" stroke-width="2.5" fill="none" stroke-linecap="round"/>'
    body += f'<circle cx="{cx - 17}" cy="{cy + 7}" r="4" fill="#ff8fc0" opacity="0.7"/>'
    body += f'<circle cx="{cx + 17}" cy="{cy + 7}" r="4" fill="#ff8fc0" opacity="0.7"/>'
    return doc(w, h, body, defs)


def praise(words, colours, w=300, h=120):
    ids = Ids()
    g = ids()
    defs = linear(g, [(0, "#ffffff")] + [(0.35 + 0.65 * i / (len(colours) - 1), c) for i, c in enumerate(colours)])
    glow = ids()
    defs += blur(glow, 6)
    size = 74 if len(words) > 2 else 86
    y = h / 2 + size * 0.36
    body = text(w / 2, y, words, size, fill=colours[0], stroke=colours[0], sw=14, extra=f' filter="url(#{glow})" opacity="0.7"')
    body += text(w / 2, y + 4, words, size, fill="#000", stroke="#000", sw=12, extra=' opacity="0.35"')
    body += text(w / 2, y, words, size, fill=f"url(#{g})", stroke=INK, sw=10)
    body += sparkle(w - 22, 22, 14)
    body += sparkle(20, h - 24, 9, GOLD)
    body += tiny_star(w - 40, h - 18, 7, GOLD)
    return doc(w, h, body, defs)


@picture("prompt_diaozhatian.png")
def praise_0():
    return praise("棒极了!", ["#ffe066", "#ff9f2e", "#ff4d5e"])


@picture("prompt_niub.png")
def praise_1():
    return praise("真厉害!", ["#b3f0ff", "#3a8cff", "#a35bff"])


@picture("prompt_zhan.png")
def praise_2():
    return praise("超赞!", ["#d6ffb3", "#3ccf5a", "#1a9a8a"])


@picture("prompt_level_clear.png")
def level_clear_stamp():
    """A round rubber stamp, tilted; it shrinks to half size in the HUD corner
    and must stay legible there."""
    ids = Ids()
    s = 240
    c = s / 2
    red = "#ff3b4e"
    body = f'<g transform="rotate(-14 {c} {c})">'
    g = ids()
    defs = radial(g, [(0, "#fff3f0", 0.95), (1, "#ffd6d0", 0.95)])
    body += f'<circle cx="{c}" cy="{c}" r="112" fill="url(#{g})" stroke="{red}" stroke-width="10"/>'
    body += f'<circle cx="{c}" cy="{c}" r="96" fill="none" stroke="{red}" stroke-width="3"/>'
    body += text(c, c + 28, "过关", 78, fill=red, stroke="#ffffff", sw=4)
    body += text(c, c - 46, "目标达成", 24, fill=red)
    for dx in (-40, 0, 40):
        body += tiny_star(c + dx, c + 62 - (8 if dx == 0 else 0), 11 if dx == 0 else 8, red)
    body += "</g>"
    return doc(s, s, body, defs)


@picture("rainboAction.png")
def rainbow_swirl():
    """Spun twice around while the board is reshuffled: six coloured arcs in a
    pinwheel, so the turning shows, with sparkles between them."""
    ids = Ids()
    s = 440
    c = s / 2
    defs = ""
    body = ""
    halo = ids()
    defs += radial(halo, [(0, "#ffffff", 0.55), (0.5, "#ffffff", 0.15), (1, "#ffffff", 0)])
    body += f'<circle cx="{c}" cy="{c}" r="{c}" fill="url(#{halo})"/>'
    for i, col in enumerate(RAINBOW):
        a0 = i * 60
        r_out = 205
        r_in = 70
        # a comet-shaped arc: wide at its head, thin at its tail
        pts = []
        for k in range(0, 41):
            t = k / 40
            ang = math.radians(a0 + t * 150)
            r = r_in + (r_out - r_in) * t
            pts.append((c + r * math.cos(ang), c + r * math.sin(ang)))
        width = [4 + 30 * (k / 40) ** 1.5 for k in range(41)]
        left = []
        right = []
        for k in range(41):
            x, y = pts[k]
            x2, y2 = pts[min(40, k + 1)] if k < 40 else pts[k]
            x1, y1 = pts[max(0, k - 1)]
            dx, dy = x2 - x1, y2 - y1
            n = math.hypot(dx, dy) or 1
            nx, ny = -dy / n, dx / n
            left.append((x + nx * width[k] / 2, y + ny * width[k] / 2))
            right.append((x - nx * width[k] / 2, y - ny * width[k] / 2))
        outline = left + right[::-1]
        body += f'<polygon points="{poly(outline)}" fill="{col}" opacity="0.85" stroke="#ffffff" stroke-width="2" stroke-opacity="0.6" stroke-linejoin="round"/>'
        hx, hy = pts[-1]
        body += sparkle(hx, hy, 18)
    body += f'<circle cx="{c}" cy="{c}" r="44" fill="#ffffff" opacity="0.85"/>'
    body += f'<path d="{rounded_star_path(c, c + 2, 36, 17)}" fill="{GOLD}" stroke="#c98a12" stroke-width="3"/>'
    return doc(s, s, body, defs)


__all__ = ["CJK", "star_points"]
