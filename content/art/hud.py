"""Run-scene HUD: prop buttons, the stage and best-score plates, the diamond
counter, the pause button and the tip box; also the small diamond, big diamond
and times sign that the shop and the wheel reuse.

Sizes follow where the scene puts things: the prop buttons are drawn at 1.5x
with their count written 30 units below their centre, so the picture keeps its
lower part dark and free; the stage plate sits under a 40 x 50 digit row that
starts at x = 40; the best-score plate carries its caption above the 25 x 31
digits that start 30 units left of its centre.
"""

from .kit import (GOLD, INK, PANEL_EDGE, Ids, bomb_icon, brush_icon, diamond, doc, fmt, label, linear,
                  picture, radial, rainbow_icon, rrect, sparkle, text, tiny_star)

PROP_SIZE = 56
BADGE_SHRINK = 0.75


def prop_badge(draw, ring):
    ids = Ids()
    g = ids()
    s = PROP_SIZE
    c = s / 2
    defs = radial(g, [(0, "#3a4a9a"), (0.7, "#1a2260"), (1, "#0c1036")], 0.5, 0.35, 0.65)
    body = f'<circle cx="{c}" cy="{c + 1.5}" r="{c - 1}" fill="#000" opacity="0.35"/>'
    body += f'<circle cx="{c}" cy="{c}" r="{c - 2.5}" fill="url(#{g})" stroke="{ring}" stroke-width="3"/>'
    # the lower part stays dark: the count label is written there
    body += f'<path d="M{fmt(c - 19)},{fmt(s - 15)} A{c - 4},{c - 4} 0 0 0 {fmt(c + 19)},{fmt(s - 15)} Z" fill="#05081e" opacity="0.55"/>'
    d, b = draw(ids)
    # Drawn smaller than its square: the help dialog stacks three of these 50
    # apart at 0.9, the last one 200 below its panel's centre and the panel
    # ends 222 below it.
    k = BADGE_SHRINK
    body = f'<g transform="translate({fmt(c)} {fmt(c)}) scale({k}) translate({fmt(-c)} {fmt(-c)})">{body + b}</g>'
    return doc(s, s, body, defs + d)


@picture("prop_bomb.png")
def prop_bomb():
    return prop_badge(lambda ids: bomb_icon(ids, 26, 26, 26), "#ff9f2e")


@picture("prop_paint.png")
def prop_paint():
    return prop_badge(lambda ids: brush_icon(ids, 30, 20, 34), "#ff6fc0")


@picture("prop_rainbow.png")
def prop_rainbow():
    return prop_badge(lambda ids: rainbow_icon(ids, 28, 22, 40), "#7fd6ff")


@picture("prop_pause.png")
def prop_pause():
    ids = Ids()
    g = ids()
    defs = linear(g, [(0, "#8fe3ff"), (1, "#2a6be0")])
    body = '<circle cx="30" cy="31.5" r="28" fill="#000" opacity="0.35"/>'
    body += f'<circle cx="30" cy="30" r="27" fill="url(#{g})" stroke="#0d2f7a" stroke-width="3"/>'
    body += '<ellipse cx="30" cy="17" rx="17" ry="9" fill="#fff" opacity="0.3"/>'
    body += rrect(19, 17, 8, 26, 3, "#ffffff", INK, 2)
    body += rrect(33, 17, 8, 26, 3, "#ffffff", INK, 2)
    return doc(60, 60, body, defs)


def small_plate(ids, x, y, w, h, r):
    g = ids()
    defs = linear(g, [(0, "#2a3585", 0.92), (1, "#10164a", 0.92)])
    body = rrect(x, y + 2, w, h, r, "#000", extra=' opacity="0.3"')
    body += rrect(x, y, w, h, r, f"url(#{g})", PANEL_EDGE, 2.5)
    return defs, body


@picture("stage.png")
def stage_plate():
    ids = Ids()
    # 140 wide: drawn at 0.8 around x = 56, it then starts right at the screen's edge
    defs, body = small_plate(ids, 2, 2, 136, 76, 18)
    # caption stacked on the left; the stage digits fill the right part
    body += label(28, 24, "关", 25, fill=GOLD, sw=4, shadow=False)
    body += label(28, 54, "卡", 25, fill=GOLD, sw=4, shadow=False)
    body += f'<line x1="52" y1="14" x2="52" y2="66" stroke="{PANEL_EDGE}" stroke-opacity="0.5" stroke-width="2"/>'
    return doc(140, 80, body, defs)


@picture("bestScore.png")
def best_score_plate():
    ids = Ids()
    defs, body = small_plate(ids, 2, 2, 256, 116, 22)
    body += label(130, 36, "最高分", 32, fill=GOLD, sw=5, shadow=False)
    body += rrect(84, 66, 166, 46, 12, "#05081e", extra=' opacity="0.6"')
    # a little crown left of the digits
    crown = [(34, 104), (30, 76), (44, 88), (54, 70), (64, 88), (78, 76), (74, 104)]
    pts = " ".join(f"{x},{y}" for x, y in crown)
    g = ids()
    defs += linear(g, [(0, "#fff3a8"), (1, "#e59b00")])
    body += f'<polygon points="{pts}" fill="url(#{g})" stroke="#7a3b00" stroke-width="2.5" stroke-linejoin="round"/>'
    for x, y in ((30, 74), (54, 67), (78, 74)):
        body += f'<circle cx="{x}" cy="{y}" r="4" fill="#ff6fa0" stroke="#7a3b00" stroke-width="1.5"/>'
    return doc(260, 120, body, defs)


@picture("prop_diamond_bg.png")
def diamond_counter():
    ids = Ids()
    g = ids()
    defs = linear(g, [(0, "#1c2470", 0.9), (1, "#0a0f3a", 0.9)])
    body = rrect(2, 5, 186, 44, 22, "#000", extra=' opacity="0.3"')
    body += rrect(2, 3, 186, 44, 22, f"url(#{g})", PANEL_EDGE, 2.5)
    d, b = diamond(ids, 26, 25, 38)
    return doc(190, 52, body + b, defs + d)


@picture("dialog_bg2.png")
def tip_box():
    """Behind the red tip text: light, so red reads on it."""
    ids = Ids()
    g = ids()
    defs = linear(g, [(0, "#fffdf2", 0.96), (1, "#ffe9b8", 0.96)])
    body = rrect(3, 6, 397, 78, 39, "#000", extra=' opacity="0.35"')
    body += rrect(3, 3, 397, 78, 39, f"url(#{g})", GOLD, 4)
    body += rrect(11, 10, 381, 64, 32, "none", "#c98a12", 1.5, ' opacity="0.6"')
    body += sparkle(30, 20, 8, GOLD)
    body += sparkle(374, 64, 8, GOLD)
    return doc(403, 86, body, defs)


@picture("diamondIcon.png")
def diamond_icon():
    ids = Ids()
    d, b = diamond(ids, 22, 20, 40)
    return doc(44, 40, b, d)


@picture("mdiamondIcon.png")
def diamond_pile():
    ids = Ids()
    defs = ""
    body = ""
    for cx, cy, s in ((24, 44, 34), (56, 44, 34), (40, 28, 42)):
        d, b = diamond(ids, cx, cy, s)
        defs += d
        body += b
    body += sparkle(68, 14, 7)
    return doc(80, 70, body, defs)


@picture("cheng.png")
def times_sign():
    body = text(18, 31, "×", 40, fill=GOLD, stroke=INK, sw=5, family="DejaVu Sans")
    return doc(36, 36, body)


@picture("rank.png")
def rank_icon():
    """Never drawn by the menu, which only reads its size to anchor the bottom
    row; still a proper picture in case it is ever shown."""
    ids = Ids()
    g = ids()
    defs = linear(g, [(0, "#fff3a8"), (1, "#e59b00")])
    body = '<circle cx="50" cy="50" r="46" fill="#141a4a" stroke="#7fd6ff" stroke-width="4"/>'
    body += (f'<path d="M30,24 H70 V40 Q70,62 50,64 Q30,62 30,40 Z" fill="url(#{g})" stroke="#7a3b00" stroke-width="3"/>'
             f'<rect x="44" y="63" width="12" height="12" fill="url(#{g})" stroke="#7a3b00" stroke-width="2"/>'
             f'<rect x="34" y="74" width="32" height="8" rx="3" fill="url(#{g})" stroke="#7a3b00" stroke-width="2"/>')
    body += tiny_star(50, 42, 9, "#ffffff", 0.8)
    return doc(100, 100, body, defs)
