"""Dialog pictures: the shared panel, title band and titles, the pause,
continue, help, shop, sign-in, wheel and stage-result pictures.

Where the code writes text or places sprites onto a picture, the picture is
sized so those places fall where the drawing expects them; the comments give
the code's positions (in the picture's own units, y up from the bottom) next
to the drawing (SVG units, y down).
"""

import math

from .kit import (blur, GOLD, INK, PANEL_EDGE, Ids, bomb_icon, brush_icon, button, diamond, doc, fmt, gold_star,
                  label, linear, panel, picture, poly, radial, rainbow_icon, round_button, rrect, sparkle, text,
                  tiny_star)
from .scenes import floating_tile

# ----------------------------------------------------------------------------
# Shared dialog parts


@picture("dialog_bg.png")
def dialog_background():
    """Light paper: the help dialog writes black text on it. The continue
    dialog writes its price line in white across the middle (y 280 of 600,
    x centred on 200), so a dark ribbon runs there; in the help dialog a
    picture covers most of that ribbon. 556 tall: the help dialog draws it at
    0.8 x 1.8 and its title must still fit on a 960-high screen. The paper
    and its rim run to the picture's edges: the help dialog's last prop icon
    and text reach within 3 units of its bottom, its widest text within 10
    of its sides."""
    ids = Ids()
    w, h = 400, 556
    g = ids()
    defs = linear(g, [(0, "#f4f6ff"), (1, "#d9e0fb")])
    body = rrect(1.5, 1.5, w - 3, h - 3, 26, f"url(#{g})", PANEL_EDGE, 3)
    rg = ids()
    defs += linear(rg, [(0, "#6a4ad8", 0.0), (0.12, "#3a2a9a"), (0.5, "#24207a"), (0.88, "#3a2a9a"),
                        (1, "#6a4ad8", 0.0)], 0, 0, 1, 0)
    ribbon_y = h - 280  # the price line's centre, measured from the top
    body += f'<rect x="8" y="{ribbon_y - 28}" width="{w - 16}" height="56" fill="url(#{rg})"/>'
    for dy in (-28, 28):
        body += (f'<line x1="40" y1="{ribbon_y + dy}" x2="{w - 40}" y2="{ribbon_y + dy}" stroke="{GOLD}" '
                 f'stroke-width="2" opacity="0.8"/>')
    for x in (26, w - 26):
        body += tiny_star(x, ribbon_y, 9, GOLD)
    for x, y in ((24, 24), (w - 24, 24), (w - 24, h - 24)):
        body += tiny_star(x, y, 7, "#b8c4f0")
    return doc(w, h, body, defs)


@picture("dialog_title_bg.png")
def title_band():
    """The ribbon fills the upper 44 of 56 rows, so at 0.8 it ends 13 units
    below its centre and the help dialog's first text line stays clear of it."""
    ids = Ids()
    w, h = 400, 56
    g = ids()
    defs = linear(g, [(0, "#ff9fc8"), (0.5, "#e2458e"), (1, "#a8186a")])
    tail = [(0, 12), (60, 12), (60, 46), (0, 46), (20, 29)]
    body = f'<polygon points="{poly(tail)}" fill="#a8186a" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
    tail_r = [(w - x, y) for x, y in tail]
    body += f'<polygon points="{poly(tail_r)}" fill="#a8186a" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
    body += rrect(36, 2, w - 72, 42, 12, f"url(#{g})", INK, 3)
    body += rrect(44, 6, w - 88, 13, 6, "#ffffff", extra=' opacity="0.3"')
    body += tiny_star(62, 23, 8, GOLD)
    body += tiny_star(w - 62, 23, 8, GOLD)
    return doc(w, h, body, defs)


def title_word(words, w, h=60, colour="#fff3a8"):
    ids = Ids()
    g = ids()
    defs = linear(g, [(0, "#ffffff"), (0.5, colour), (1, "#ffb020")])
    size = h * 0.72
    body = text(w / 2, h / 2 + size * 0.36 + 3, words, size, fill="#000", stroke="#000", sw=10, extra=' opacity="0.3"')
    body += text(w / 2, h / 2 + size * 0.36, words, size, fill=f"url(#{g})", stroke=INK, sw=8)
    return doc(w, h, body, defs)


@picture("dialog_title_pause.png")
def title_pause():
    return title_word("暂停", 120, 48)


@picture("dialog_title_help.png")
def title_help():
    return title_word("帮助", 120, 48)


@picture("dialog_title_magicShop.png")
def title_shop():
    return title_word("道具商店", 240)


@picture("dialog_over_title.png")
def title_over():
    return title_word("游戏结束", 240, 60, "#ffd0d0")


@picture("dialog_close.png")
def close_button():
    ids = Ids()
    d, b = round_button(ids, 28, 27, 26, "red")
    b += '<path d="M19,18 L37,36 M37,18 L19,36" stroke="#4a0a08" stroke-width="9" stroke-linecap="round"/>'
    b += '<path d="M19,18 L37,36 M37,18 L19,36" stroke="#ffffff" stroke-width="5" stroke-linecap="round"/>'
    return doc(56, 56, b, d)


def text_button(name, w, h, words, style, size=None):
    @picture(name)
    def draw():
        ids = Ids()
        d, b = button(ids, w, h, words, style, size)
        return doc(w, h, b, d)

    return draw


text_button("dialog_pause_back.png", 160, 64, "返回菜单", "blue", 30)
text_button("dialog_pause_keep.png", 160, 64, "继续游戏", "green", 30)
text_button("dialog_over_keep.png", 240, 76, "继续游戏", "gold", 36)
text_button("dialog_lingqu.png", 200, 76, "领取", "gold", 38)
text_button("queren.png", 200, 76, "确认", "green", 38)


@picture("dialog_pause_keep_circle.png")
def keep_circle():
    ids = Ids()
    d, b = round_button(ids, 50, 48, 46, "green")
    b += f'<polygon points="40,28 40,68 72,48" fill="#ffffff" stroke="#0b4d17" stroke-width="4" stroke-linejoin="round"/>'
    return doc(100, 100, b, d)


# ----------------------------------------------------------------------------
# Help pictures


def mini_row(ids, x0, y, s, colours, gap=4):
    defs = ""
    body = ""
    for i, c in enumerate(colours):
        if c is None:
            continue
        d, b = floating_tile(ids, x0 + i * (s + gap) + s / 2, y, s, c, 0)
        defs += d
        body += b
    return defs, body


def finger(x, y):
    """A tap: ripple rings and a pointing hand."""
    body = f'<circle cx="{x}" cy="{y}" r="16" fill="none" stroke="#ffffff" stroke-width="3" opacity="0.9"/>'
    body += f'<circle cx="{x}" cy="{y}" r="24" fill="none" stroke="#ffffff" stroke-width="2" opacity="0.5"/>'
    hand = (f'M{x - 5},{y + 2} V{y - 14} Q{x - 5},{y - 20} {x},{y - 20} Q{x + 5},{y - 20} {x + 5},{y - 14} V{y - 2} '
            f'L{x + 16},{y + 2} Q{x + 22},{y + 5} {x + 20},{y + 12} L{x + 14},{y + 30} H{x - 6} L{x - 14},{y + 14} '
            f'Q{x - 16},{y + 8} {x - 11},{y + 6} Z')
    hand = hand.replace("M", "M", 1)
    return body + f'<path d="{hand}" transform="translate(6 16)" fill="#ffe0c8" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'


@picture("dialog_help_1.png")
def help_tap():
    """Tap a group of touching same-coloured stars and it disappears."""
    ids = Ids()
    w, h = 300, 110
    defs, body = panel(ids, 0, 0, w, h, 16)
    # Both rows of four (24 + 4 apart) end 12 inside the frame on either side.
    d, b = mini_row(ids, 14, 36, 24, ["blue", "blue", "red", "yellow"])
    defs += d
    body += b
    d, b = mini_row(ids, 14, 66, 24, ["green", "blue", "red", "yellow"])
    defs += d
    body += b
    body += finger(26, 40)
    body += f'<path d="M132,51 H158" stroke="{GOLD}" stroke-width="6" stroke-linecap="round"/>'
    body += f'<polygon points="156,41 172,51 156,61" fill="{GOLD}"/>'
    d, b = mini_row(ids, 178, 36, 24, [None, None, "red", "yellow"])
    defs += d
    body += b
    d, b = mini_row(ids, 178, 66, 24, ["green", None, "red", "yellow"])
    defs += d
    body += b
    for x, y in ((190, 36), (218, 36), (218, 66)):
        body += sparkle(x, y, 11, GOLD)
    body += label(w / 2, 94, "相连的同色星星点一下就消除", 14, sw=3, shadow=False)
    return doc(w, h, body, defs)


@picture("dialog_help_2.png")
def help_score():
    """More stars at once, many more points: a group of n earns 5 x n x n."""
    ids = Ids()
    w, h = 300, 110
    defs, body = panel(ids, 0, 0, w, h, 16)
    cols = [(2, 20, "green"), (5, 125, "purple"), (10, 500, "yellow")]
    for i, (n, points, colour) in enumerate(cols):
        x = 20 + i * 92
        bar = 14 + points * 0.11
        g = ids()
        defs += linear(g, [(0, "#ffffff"), (1, GOLD)])
        body += rrect(x + 52, 86 - bar, 18, bar, 5, f"url(#{g})", INK, 2)
        d, b = floating_tile(ids, x + 18, 60, 30, colour, 0)
        defs += d
        body += b
        body += label(x + 18, 30, f"{n}颗", 16, sw=3, shadow=False)
        body += label(x + 61, 98 - 0, f"{points}分", 13, fill=GOLD, sw=3, shadow=False)
    return doc(w, h, body, defs)


# ----------------------------------------------------------------------------
# Item shop


@picture("shop_layer.png")
def shop_background():
    """560 x 860. The code puts the title 43 below the top, three item rows
    centred 223, 363 and 503 below the top, and the balance icon 100 left of
    the centre, 610 below the top; the digits follow to its right."""
    ids = Ids()
    w, h = 560, 860
    defs, body = panel(ids, 0, 0, w, h, 32)
    g = ids()
    defs += linear(g, [(0, "#3a2a8a"), (1, "#1c1a60")])
    body += rrect(10, 10, w - 20, 78, 24, f"url(#{g})")
    body += f'<line x1="24" y1="88" x2="{w - 24}" y2="88" stroke="{GOLD}" stroke-width="2" opacity="0.7"/>'
    # the balance line
    body += rrect(40, 575, w - 80, 72, 36, "#05081e", PANEL_EDGE, 2, ' opacity="0.8"')
    body += label(86, 611, "我的", 24, fill="#cfe4ff", sw=4, shadow=False)
    body += label(w / 2, 720, "每件道具 10 星钻，买下即可在关卡中使用", 22, fill="#cfe4ff", sw=4)
    d, b = bomb_icon(ids, 150, 790, 34)
    d2, b2 = brush_icon(ids, 280, 786, 44)
    d3, b3 = rainbow_icon(ids, 410, 790, 52)
    defs += d + d2 + d3
    body += b + b2 + b3
    return doc(w, h, body, defs)


@picture("dialog_shop_item.png")
def shop_row():
    ids = Ids()
    w, h = 400, 90
    g = ids()
    defs = linear(g, [(0, "#24307a"), (1, "#141c58")])
    body = rrect(3, 5, w - 6, h - 7, 20, "#000", extra=' opacity="0.3"')
    body += rrect(3, 3, w - 6, h - 7, 20, f"url(#{g})", "#5a7ad8", 2.5)
    body += rrect(10, 9, w - 20, 20, 10, "#ffffff", extra=' opacity="0.08"')
    return doc(w, h, body, defs)


@picture("dialog_shop_money.png")
def price_plate():
    ids = Ids()
    d, b = button(ids, 120, 56, "", "green")
    return doc(120, 56, b, d)


# ----------------------------------------------------------------------------
# Daily sign-in

SIGN_W, SIGN_H = 560, 600
SLOTS = [(95, 428), (221, 428), (344, 428), (469, 428), (156, 256), (278, 256), (404, 256)]


@picture("login_bg.png")
def sign_in_board():
    """Day k's slot picture sits at SLOTS[k-1] (y up); its day caption is drawn
    62 below the slot centre, inside the marker frame that the code puts 12
    below the slot."""
    ids = Ids()
    defs, body = panel(ids, 0, 0, SIGN_W, SIGN_H, 32)
    g = ids()
    defs += linear(g, [(0, "#3a2a8a"), (1, "#1c1a60")])
    body += rrect(10, 10, SIGN_W - 20, 86, 24, f"url(#{g})")
    body += label(SIGN_W / 2, 46, "每日签到", 44, fill=GOLD, sw=7)
    body += label(SIGN_W / 2, 84, "天天来访，连续签到奖励越来越多", 18, fill="#cfe4ff", sw=3, shadow=False)
    for k, (x, y) in enumerate(SLOTS, start=1):
        sy = SIGN_H - y
        body += rrect(x - 54, sy - 54, 108, 108, 18, "#05081e", extra=' opacity="0.6"')
        body += label(x, sy + 64, f"第{k}天", 19, fill="#ffffff", sw=3.5, shadow=False)
    body += sparkle(40, 40, 10, GOLD)
    body += sparkle(SIGN_W - 40, 40, 10, GOLD)
    return doc(SIGN_W, SIGN_H, body, defs)


def day_slot(n):
    ids = Ids()
    s = 104
    g = ids()
    defs = linear(g, [(0, "#3b4db0"), (1, "#1a2270")])
    body = rrect(2, 2, s - 4, s - 4, 16, f"url(#{g})", PANEL_EDGE, 2.5)
    halo = ids()
    defs += radial(halo, [(0, "#7fe0ff", 0.55), (1, "#7fe0ff", 0)])
    body += f'<circle cx="52" cy="44" r="40" fill="url(#{halo})"/>'
    layouts = {
        1: [(52, 42, 40)],
        2: [(36, 46, 32), (68, 40, 32)],
        3: [(32, 50, 28), (72, 50, 28), (52, 32, 30)],
        4: [(32, 52, 26), (72, 52, 26), (34, 30, 26), (70, 30, 26)],
        5: [(26, 54, 24), (52, 56, 24), (78, 54, 24), (38, 34, 26), (66, 34, 26)],
    }[n]
    for cx, cy, size in layouts:
        d, b = diamond(ids, cx, cy, size)
        defs += d
        body += b
    body += label(52, 86, f"×{n}", 24, fill=GOLD, sw=4, family="DejaVu Sans", shadow=False)
    return doc(s, s, body, defs)


for _n in range(1, 6):
    picture(f"dialog_diamond_{_n}.png")(lambda n=_n: day_slot(n))


@picture("login_select.png")
def today_marker():
    """Laid over today's slot, 12 below its centre: frames the slot and its day
    caption, with a tag on top."""
    w, h = 124, 156
    body = rrect(5, 5, w - 10, h - 10, 20, "none", "#ffffff", 8, ' opacity="0.35"')
    body += rrect(5, 5, w - 10, h - 10, 20, "none", GOLD, 4.5)
    body += rrect(34, 0, 56, 22, 11, "#ff3b5c", "#ffffff", 2)
    body += label(62, 11, "今日", 14, sw=2.5, shadow=False)
    body += sparkle(w - 12, 14, 9)
    body += sparkle(12, h - 14, 7)
    return doc(w, h, body)


# ----------------------------------------------------------------------------
# Lucky wheel

WHEEL = 460
PRIZES = {
    # code: (label, icon)
    1: ("50星钻", "pile"),
    2: ("10星钻", "diamond"),
    3: ("炸弹×1", "bomb"),
    4: ("5星钻", "diamond"),
    5: ("刷子×1", "brush"),
    6: ("1星钻", "diamond"),
    7: ("彩虹×1", "rainbow"),
    8: ("3星钻", "diamond"),
}
SECTOR_COLOURS = ["#ff6b8a", "#ffcf4a", "#5aa8ff", "#6ee07a", "#b47aff", "#ffa04a", "#4ad8e8", "#ff8fd0"]


def prize_icon(ids, kind, cx, cy):
    if kind == "diamond":
        return diamond(ids, cx, cy, 44)
    if kind == "pile":
        defs = ""
        body = ""
        for dx, dy, s in ((-15, 6, 30), (15, 6, 30), (0, -8, 36)):
            d, b = diamond(ids, cx + dx, cy + dy, s)
            defs += d
            body += b
        return defs, body
    if kind == "bomb":
        return bomb_icon(ids, cx - 3, cy + 3, 34)
    if kind == "brush":
        return brush_icon(ids, cx + 2, cy - 4, 46)
    if kind == "rainbow":
        return rainbow_icon(ids, cx, cy, 56)
    raise ValueError(kind)


@picture("zp_gift_bg.png")
def wheel_disc():
    """Prize k sits in the sector from 45(k-1) to 45k degrees counter-clockwise
    from the top: the disc turns clockwise by r degrees and the pointer above
    the centre then shows the sector that started r degrees anticlockwise."""
    ids = Ids()
    c = WHEEL / 2
    r = 206
    defs = ""
    rim = ids()
    defs += linear(rim, [(0, "#fff3a8"), (0.5, "#ffb020"), (1, "#c97a00")])
    body = f'<circle cx="{c}" cy="{c}" r="{c - 2}" fill="url(#{rim})" stroke="#7a3b00" stroke-width="3"/>'
    for k in range(1, 9):
        # sector k spans [45(k-1), 45k] anticlockwise from the top; in SVG
        # (y down) anticlockwise from the top is the point (c - r sin, c - r cos)
        a0 = math.radians(45 * (k - 1))
        a1 = math.radians(45 * k)
        p0 = (c - r * math.sin(a0), c - r * math.cos(a0))
        p1 = (c - r * math.sin(a1), c - r * math.cos(a1))
        g = ids()
        colour = SECTOR_COLOURS[k - 1]
        defs += radial(g, [(0, "#ffffff"), (0.35, colour), (1, colour)], 0.5, 0.5, 0.5)
        body += (f'<path d="M{c},{c} L{fmt(p0[0])},{fmt(p0[1])} A{r},{r} 0 0 0 {fmt(p1[0])},{fmt(p1[1])} Z" '
                 f'fill="{colour}" stroke="#ffffff" stroke-width="3"/>')
        mid = 45 * (k - 0.5)
        words, kind = PRIZES[k]
        # draw the prize upright at the top, then turn it into its sector
        g_open = f'<g transform="rotate({fmt(-mid)} {c} {c})">'
        d, b = prize_icon(ids, kind, c, c - 122)
        defs += d
        body += g_open + b
        body += label(c, c - 172, words, 22, sw=4, shadow=False)
        body += "</g>"
    # bulbs around the rim
    for i in range(24):
        a = math.radians(i * 15 + 7.5)
        x = c + (c - 12) * math.sin(a)
        y = c - (c - 12) * math.cos(a)
        colour = "#ffffff" if i % 2 == 0 else "#ff5a7a"
        body += f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="5" fill="{colour}" stroke="#7a3b00" stroke-width="1.5"/>'
    body += f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="#7a3b00" stroke-width="3"/>'
    body += f'<circle cx="{c}" cy="{c}" r="58" fill="#7a3b00" opacity="0.4"/>'
    return doc(WHEEL, WHEEL, body, defs)


@picture("zp_bg.png")
def wheel_background():
    """640 x 700: 640 wide because the pointer is placed at x = W/2 of this
    picture, which is the disc's centre only when W equals the 640 design
    width. The disc (460 across) sits in the middle."""
    ids = Ids()
    w, h = 640, 700
    defs, body = panel(ids, 0, 0, w, h, 36)
    g = ids()
    defs += linear(g, [(0, "#3a2a8a"), (1, "#1c1a60")])
    body += rrect(10, 10, w - 20, 84, 28, f"url(#{g})")
    body += label(w / 2, 50, "幸运转盘", 46, fill=GOLD, sw=7)
    halo = ids()
    defs += radial(halo, [(0, "#ffe08a", 0.0), (0.8, "#ffe08a", 0.0), (0.9, "#ffe08a", 0.55), (1, "#ffe08a", 0)])
    body += f'<circle cx="{w / 2}" cy="{h / 2}" r="262" fill="url(#{halo})"/>'
    body += label(w / 2, h - 34, "每次抽奖花费 5 星钻，好运就在下一转！", 22, fill="#cfe4ff", sw=4)
    return doc(w, h, body, defs)


@picture("zpStart.png")
def wheel_start():
    ids = Ids()
    s = 124
    c = s / 2
    d, b = round_button(ids, c, c, 56, "red")
    b = f'<polygon points="{c - 16},{c - 44} {c + 16},{c - 44} {c},{c - 62}" fill="{GOLD}" stroke="#7a3b00" stroke-width="2.5"/>' + b
    b += f'<circle cx="{c}" cy="{c}" r="47" fill="none" stroke="{GOLD}" stroke-width="3"/>'
    b += label(c, c - 8, "抽奖", 32, sw=5, stroke="#6b100c")
    b += label(c, c + 24, "5星钻", 16, fill=GOLD, sw=3, stroke="#6b100c", shadow=False)
    return doc(s, s, b, d)


@picture("zp_pointer.png")
def wheel_pointer():
    ids = Ids()
    g = ids()
    defs = linear(g, [(0, "#ff8a9a"), (1, "#d81b3a")])
    w, h = 56, 84
    shape = f"M28,80 L6,30 A24,24 0 1 1 50,30 Z"
    body = f'<path d="{shape}" transform="translate(0 3)" fill="#000" opacity="0.35"/>'
    body += f'<path d="{shape}" fill="url(#{g})" stroke="#ffffff" stroke-width="4" stroke-linejoin="round"/>'
    body += f'<circle cx="28" cy="24" r="9" fill="{GOLD}" stroke="#7a3b00" stroke-width="2"/>'
    return doc(w, h, body, defs)


@picture("zpRewardBg.png")
def wheel_reward():
    """440 x 320: the prize icon, a times sign and the count line up across the
    middle; the confirm button sits 96 below the centre."""
    ids = Ids()
    w, h = 440, 320
    defs, body = panel(ids, 0, 0, w, h, 30)
    body += label(w / 2, 46, "恭喜获得", 38, fill=GOLD, sw=6)
    body += f'<line x1="60" y1="78" x2="{w - 60}" y2="78" stroke="{GOLD}" stroke-width="2" opacity="0.6"/>'
    halo = ids()
    defs += radial(halo, [(0, "#fff3c0", 0.5), (1, "#fff3c0", 0)])
    body += f'<ellipse cx="{w / 2}" cy="{h / 2}" rx="190" ry="60" fill="url(#{halo})"/>'
    body += sparkle(40, 40, 10, GOLD) + sparkle(w - 40, 40, 10, GOLD)
    return doc(w, h, body, defs)


# ----------------------------------------------------------------------------
# Stage result and mystery announcement

RESULT_W, RESULT_H = 480, 900


@picture("guoguan1.png")
def stage_result():
    """480 x 900. The code adds (y up): rating stars at (117/216/315, 770),
    the reward digit at (300, 680), the standing text at (190, 281), all in
    size-80 red with a white outline, and the confirm button at (261, 130).
    The captions read: "奖励星钻 x [n]" and "你的成绩超过了全国 / [text] 的玩家"."""
    ids = Ids()
    w, h = RESULT_W, RESULT_H
    defs, body = panel(ids, 0, 0, w, h, 36)

    def y(up):
        return h - up

    g = ids()
    defs += linear(g, [(0, "#3a2a8a"), (1, "#1c1a60")])
    body += rrect(10, 10, w - 20, 84, 28, f"url(#{g})")
    body += label(w / 2, 52, "恭喜过关", 48, fill=GOLD, sw=7)
    # a soft halo behind the three rating stars
    halo = ids()
    defs += radial(halo, [(0, "#fff3c0", 0.45), (1, "#fff3c0", 0)])
    body += f'<ellipse cx="216" cy="{y(770)}" rx="190" ry="70" fill="url(#{halo})"/>'
    # reward line: caption left of the number the code writes at x = 300
    body += rrect(36, y(680) - 46, w - 72, 92, 46, "#05081e", PANEL_EDGE, 2, ' opacity="0.75"')
    d, b = diamond(ids, 82, y(680), 46)
    defs += d
    body += b
    body += label(166, y(680), "奖励星钻", 32, fill="#ffffff", sw=5, shadow=False)
    body += text(250, y(680) + 16, "×", 44, fill=GOLD, stroke=INK, sw=5, family="DejaVu Sans")
    # between the reward and the standing: a divider with stars
    body += f'<line x1="60" y1="{y(580)}" x2="{w - 60}" y2="{y(580)}" stroke="{GOLD}" stroke-width="2" opacity="0.6"/>'
    for dx in (-40, 0, 40):
        body += tiny_star(w / 2 + dx, y(580), 12 if dx == 0 else 8, GOLD)
    d, b = floating_tile(ids, 120, y(482), 56, "blue", -12)
    d2, b2 = floating_tile(ids, w / 2, y(494), 64, "yellow", 0)
    d3, b3 = floating_tile(ids, w - 120, y(482), 56, "red", 12)
    defs += d + d2 + d3
    body += b + b2 + b3
    # standing: caption above, then the code's text at x = 190, then "的玩家"
    body += label(w / 2, y(378), "你的成绩超过了全国", 34, fill="#ffffff", sw=5)
    body += rrect(22, y(281) - 52, w - 44, 104, 52, "#05081e", PANEL_EDGE, 2, ' opacity="0.75"')
    body += label(396, y(281), "的玩家", 32, fill="#ffffff", sw=5, shadow=False)
    body += label(w / 2, y(205), "再接再厉，向下一关出发！", 24, fill="#cfe4ff", sw=4, shadow=False)
    body += sparkle(36, 36, 12, GOLD) + sparkle(w - 36, 36, 12, GOLD)
    return doc(w, h, body, defs)


@picture("shmi1.png")
def mystery_announcement():
    """480 x 660, confirm button at (261, 130) y up; no numbers are written."""
    ids = Ids()
    w, h = RESULT_W, 660
    defs, body = panel(ids, 0, 0, w, h, 36, top="#2a1a6a", bottom="#0e0a3a", edge="#d9a0ff")
    g = ids()
    defs += linear(g, [(0, "#ffffff"), (0.5, "#e2b3ff"), (1, "#9d52f2")])
    glow = ids()
    defs += blur(glow, 8)
    body += text(w / 2, 118, "神秘关卡", 72, fill="#c080ff", stroke="#c080ff", sw=10, extra=f' filter="url(#{glow})"')
    body += text(w / 2, 118, "神秘关卡", 72, fill=f"url(#{g})", stroke=INK, sw=9)
    # a question-mark star under a spotlight
    halo = ids()
    defs += radial(halo, [(0, "#e2b3ff", 0.55), (1, "#e2b3ff", 0)])
    body += f'<circle cx="{w / 2}" cy="262" r="120" fill="url(#{halo})"/>'
    d, b = gold_star(ids, w / 2, 262, 80, True)
    defs += d
    body += b
    body += label(w / 2, 268, "?", 70, fill="#9d52f2", stroke="#ffffff", sw=6, family="DejaVu Sans")
    for x, yy, r in ((110, 200, 12), (372, 215, 10), (130, 340, 8), (360, 330, 13)):
        body += sparkle(x, yy, r)
    body += label(w / 2, 392, "下一关是神秘关卡！", 30, fill="#ffffff", sw=5)
    body += label(w / 2, 436, "不计分，也不会失败，", 24, fill="#e2d0ff", sw=4, shadow=False)
    body += label(w / 2, 468, "尽情消除吧！", 24, fill="#e2d0ff", sw=4, shadow=False)
    return doc(w, h, body, defs)


__all__ = ["sparkle", "tiny_star", "rainbow_icon", "text", "gold_star"]
