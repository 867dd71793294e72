"""Main-menu buttons and icons."""

import math

from .kit import (GOLD, INK, RAINBOW, Ids, button, diamond, doc, fmt, label, linear, picture, round_button,
                  rrect, sparkle)


@picture("button_start.png")
def start_button():
    ids = Ids()
    d, b = button(ids, 300, 90, "开始游戏", "gold", 40)
    return doc(300, 90, b, d)


@picture("button_ctnu.png")
def continue_button():
    ids = Ids()
    d, b = button(ids, 300, 90, "继续游戏", "blue", 40)
    return doc(300, 90, b, d)


def speaker(on):
    ids = Ids()
    d, b = round_button(ids, 36, 35, 34, "purple" if on else "blue")
    b += f'<path d="M20,29 H28 L39,20 V50 L28,41 H20 Z" fill="#ffffff" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
    if on:
        for r in (8, 15):
            b += (f'<path d="M{43 + r * 0.3},{35 - r} A{r},{r} 0 0 1 {43 + r * 0.3},{35 + r}" stroke="#ffffff" '
                  f'stroke-width="3.5" fill="none" stroke-linecap="round"/>')
    else:
        b += '<path d="M44,27 L56,43 M56,27 L44,43" stroke="#ff4d5e" stroke-width="5" stroke-linecap="round"/>'
    return doc(72, 72, b, d)


@picture("button_sound_on.png")
def sound_on():
    return speaker(True)


@picture("button_sound_off.png")
def sound_off():
    return speaker(False)


@picture("button_help.png")
def help_button():
    ids = Ids()
    d, b = round_button(ids, 36, 35, 34, "green")
    b += label(36, 34, "?", 40, family="DejaVu Sans", stroke="#0b4d17", sw=5)
    return doc(72, 72, b, d)


def caption_ribbon(ids, cx, cy, w, s, style_top, style_bottom):
    g = ids()
    d = linear(g, [(0, style_top), (1, style_bottom)])
    b = rrect(cx - w / 2, cy - 14, w, 28, 14, f"url(#{g})", INK, 2.5)
    b += label(cx, cy, s, 20, sw=3.5, shadow=False)
    return d, b


@picture("zpIcon.png")
def wheel_icon():
    ids = Ids()
    cx, cy, r = 50, 42, 36
    body = f'<circle cx="{cx}" cy="{cy + 2}" r="{r + 3}" fill="#000" opacity="0.35"/>'
    body += f'<circle cx="{cx}" cy="{cy}" r="{r + 3}" fill="{GOLD}" stroke="#7a3b00" stroke-width="2.5"/>'
    colours = ["#ff4d5e", "#ffd23a", "#3a8cff", "#3ccf5a", "#a35bff", "#ff9f2e", "#42d6ff", "#ff6fc0"]
    for k, c in enumerate(colours):
        a0 = math.radians(-90 + 45 * k)
        a1 = math.radians(-90 + 45 * (k + 1))
        p0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
        p1 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
        body += (f'<path d="M{cx},{cy} L{fmt(p0[0])},{fmt(p0[1])} A{r},{r} 0 0 1 {fmt(p1[0])},{fmt(p1[1])} Z" '
                 f'fill="{c}" stroke="#ffffff" stroke-width="1.5"/>')
    body += f'<circle cx="{cx}" cy="{cy}" r="9" fill="#ffffff" stroke="#7a3b00" stroke-width="2.5"/>'
    body += f'<polygon points="{cx - 7},{cy - r - 8} {cx + 7},{cy - r - 8} {cx},{cy - r + 8}" fill="#ff4d5e" stroke="#ffffff" stroke-width="2"/>'
    d, b = caption_ribbon(ids, 50, 84, 70, "转盘", "#ff8fb0", "#e2458e")
    return doc(100, 100, body + b, d)


@picture("shopIcon.png")
def shop_icon():
    ids = Ids()
    g = ids()
    defs = linear(g, [(0, "#ffb070"), (1, "#e8643a")])
    body = '<rect x="14" y="30" width="72" height="52" rx="10" fill="#000" opacity="0.35"/>'
    body += f'<rect x="14" y="27" width="72" height="52" rx="10" fill="url(#{g})" stroke="{INK}" stroke-width="3"/>'
    body += f'<path d="M34,30 V22 Q34,8 50,8 Q66,8 66,22 V30" stroke="{INK}" stroke-width="5" fill="none" stroke-linecap="round"/>'
    body += '<path d="M34,30 V22 Q34,8 50,8 Q66,8 66,22 V30" stroke="#ffe6a0" stroke-width="2.2" fill="none" stroke-linecap="round"/>'
    d, b = diamond(ids, 50, 52, 32)
    d2, b2 = caption_ribbon(ids, 50, 84, 70, "商店", "#8fe3ff", "#2a7be8")
    return doc(100, 100, body + b + b2, defs + d + d2)


@picture("new.png")
def new_badge():
    body = '<rect x="3" y="5" width="50" height="28" rx="14" fill="#000" opacity="0.3"/>'
    body += f'<rect x="3" y="3" width="50" height="28" rx="14" fill="#ff3b5c" stroke="#ffffff" stroke-width="2.5"/>'
    body += label(28, 17, "新", 20, sw=3, stroke="#7a0d22", shadow=False)
    body += sparkle(50, 6, 5, GOLD)
    return doc(56, 36, body)


__all__ = ["RAINBOW"]
