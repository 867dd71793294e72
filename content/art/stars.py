"""The ten board tiles, the rating stars and the particle spark.

Each colour carries its own mark in the middle of the star (circle, triangle,
diamond, cross, square) so the five can be told apart without colour vision.
"""

from .kit import (STAR_COLOURS, Ids, doc, fmt, gloss, linear, picture, poly, radial, rounded_star_path,
                  rrect, sparkle, gold_star, blur)

MARKS = {"blue": "circle", "green": "triangle", "purple": "diamond", "red": "cross", "yellow": "square"}


def mark(kind, cx, cy, s, fill):
    """A mark about s pixels across centred on (cx, cy)."""
    h = s / 2
    if kind == "circle":
        return f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(h * 0.95)}" fill="{fill}"/>'
    if kind == "triangle":
        return f'<polygon points="{poly([(cx, cy - h * 1.1), (cx + h * 1.1, cy + h * 0.8), (cx - h * 1.1, cy + h * 0.8)])}" fill="{fill}" stroke="{fill}" stroke-width="1.2" stroke-linejoin="round"/>'
    if kind == "diamond":
        return f'<polygon points="{poly([(cx, cy - h * 1.3), (cx + h * 0.95, cy), (cx, cy + h * 1.3), (cx - h * 0.95, cy)])}" fill="{fill}"/>'
    if kind == "square":
        return rrect(cx - h * 0.85, cy - h * 0.85, h * 1.7, h * 1.7, 1.2, fill)
    if kind == "cross":
        t = s * 0.36
        return (rrect(cx - h, cy - t / 2, s, t, 1, fill) + rrect(cx - t / 2, cy - h, t, s, 1, fill))
    raise ValueError(kind)


def tile(colour, lit):
    ids = Ids()
    light, base, deep = STAR_COLOURS[colour]
    g = ids()
    defs = ""
    body = ""
    if lit:
        # Brighter body, white rim and a halo: the group about to pop must
        # stand out from its neighbours at a glance.
        defs += linear(g, [(0, "#ffffff"), (0.35, light), (1, base)])
        halo = ids()
        defs += radial(halo, [(0, "#ffffff", 0.0), (0.7, "#ffffff", 0.0), (0.86, "#ffffff", 0.9), (1, "#ffffff", 0.0)])
        body += f'<rect x="0" y="0" width="64" height="64" rx="16" fill="url(#{halo})"/>'
        body += rrect(3, 3, 58, 58, 13, f"url(#{g})", "#ffffff", 3.5)
    else:
        defs += linear(g, [(0, light), (0.45, base), (1, deep)])
        body += rrect(3, 4, 58, 58, 13, "#000000", extra=' opacity="0.3"')
        body += rrect(3, 2.5, 58, 58, 13, f"url(#{g})", deep, 2)
    body += gloss(3, 2.5, 58, 58, 13, 0.28 if not lit else 0.4)
    sg = ids()
    if lit:
        defs += linear(sg, [(0, "#ffffff"), (1, "#fffbe8")])
        glow = ids()
        defs += blur(glow, 2.2)
        d = rounded_star_path(32, 33.5, 26, 13, round_=0.16)
        body += f'<path d="{d}" fill="#ffffff" filter="url(#{glow})" opacity="0.95"/>'
        body += f'<path d="{d}" fill="url(#{sg})" stroke="{deep}" stroke-width="1.6" stroke-linejoin="round"/>'
    else:
        defs += linear(sg, [(0, "#ffffff"), (1, light)])
        d = rounded_star_path(32, 33.5, 25.5, 13, round_=0.16)
        body += f'<path d="{d}" fill="url(#{sg})" stroke="{deep}" stroke-width="1.8" stroke-linejoin="round" opacity="0.96"/>'
    body += mark(MARKS[colour], 32, 34.5, 12.5, deep)
    if lit:
        body += sparkle(51, 12, 7.5)
        body += sparkle(13, 50, 4.5, opacity=0.9)
    return doc(64, 64, body, defs)


for _c in STAR_COLOURS:
    picture(f"star_{_c}.png")(lambda c=_c: tile(c, False))
    picture(f"star_{_c}_heart.png")(lambda c=_c: tile(c, True))


@picture("xinxin.png")
def rating_star_lit():
    ids = Ids()
    defs, body = gold_star(ids, 44, 44, 40, True)
    return doc(88, 86, body + sparkle(70, 16, 8), defs)


@picture("xinxinhui.png")
def rating_star_grey():
    ids = Ids()
    defs, body = gold_star(ids, 44, 44, 40, False)
    return doc(88, 86, body, defs)


@picture("particle_spark.png")
def particle_spark():
    """White so the particle description tints it to each colour."""
    ids = Ids()
    g = ids()
    defs = radial(g, [(0, "#ffffff"), (0.35, "#ffffff", 0.85), (1, "#ffffff", 0)])
    body = f'<circle cx="16" cy="16" r="16" fill="url(#{g})"/>'
    body += sparkle(16, 16, 15, opacity=0.9)
    return doc(32, 32, body, defs)
