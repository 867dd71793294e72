"""Atlases and descriptions: the two digit atlases, the explosion sprite sheet,
the particle bursts and the treasure-chest skeleton.

The digit atlases are rows of ten equal cells, '0' first, read by the engine's
digit labels by cell size alone. The sprite sheet and the skeleton's atlas
page are single SVG documents with each frame or region at a fixed place, so
the plist and atlas text below can state those places exactly.
"""

import json
import math
import os
from xml.sax.saxutils import escape

from .kit import (GOLD, INK, Ids, blur, doc, fmt, linear, picture, radial, rounded_star_path, rrect, sparkle,
                  text, tiny_star)

# ----------------------------------------------------------------------------
# Digit atlases


def digit_row(cell_w, cell_h, fill_stops, outline, size, sw):
    ids = Ids()
    g = ids()
    defs = linear(g, fill_stops)
    body = ""
    for d in range(10):
        cx = d * cell_w + cell_w / 2
        baseline = cell_h / 2 + size * 0.36
        body += text(cx, baseline, str(d), size, fill=f"url(#{g})", stroke=outline, sw=sw, family="DejaVu Sans")
    return doc(cell_w * 10, cell_h, body, defs)


@picture("number2.png")
def digits_small():
    return digit_row(25, 31, [(0, "#ffffff"), (1, "#9fe6ff")], "#0b2a66", 28, 4)


@picture("number3.png")
def digits_large():
    return digit_row(40, 50, [(0, "#fffbe0"), (0.5, "#ffd23a"), (1, "#ff9a1a")], "#5a2a00", 44, 6)


# ----------------------------------------------------------------------------
# Explosion sheet: three 192 x 192 frames side by side (a bomb clears 3 x 3
# cells of 64, so a frame covers exactly that block).

BOMB_FRAME = 192
BOMB_FRAMES = ["01.png", "02.png", "03.png"]


def burst_rays(cx, cy, r_in, r_out, n, colour, opacity, turn=0):
    out = ""
    for i in range(n):
        a = math.radians(turn + i * 360 / n)
        w = math.radians(360 / n * 0.22)
        p = [(cx + r_in * math.cos(a - w), cy + r_in * math.sin(a - w)),
             (cx + r_out * math.cos(a), cy + r_out * math.sin(a)),
             (cx + r_in * math.cos(a + w), cy + r_in * math.sin(a + w))]
        out += f'<polygon points="{" ".join(f"{fmt(x)},{fmt(y)}" for x, y in p)}" fill="{colour}" opacity="{fmt(opacity)}"/>'
    return out


@picture("bomb.png")
def bomb_sheet():
    ids = Ids()
    s = BOMB_FRAME
    defs = ""
    body = ""
    # frame 1: the flash
    c = s / 2
    g = ids()
    defs += radial(g, [(0, "#ffffff"), (0.3, "#fff3a0"), (0.7, "#ffb020", 0.7), (1, "#ff6a00", 0)])
    body += f'<circle cx="{c}" cy="{c}" r="60" fill="url(#{g})"/>'
    body += burst_rays(c, c, 20, 74, 8, "#ffffff", 0.9)
    # frame 2: the fireball
    x = s + c
    g = ids()
    defs += radial(g, [(0, "#ffffff"), (0.25, "#ffe066"), (0.6, "#ff7a1a"), (0.9, "#d02a10", 0.8), (1, "#d02a10", 0)])
    body += burst_rays(x, c, 50, 94, 12, "#ffb020", 0.85, 15)
    body += f'<circle cx="{x}" cy="{c}" r="86" fill="url(#{g})"/>'
    for i in range(10):
        a = math.radians(i * 36 + 10)
        body += tiny_star(x + 70 * math.cos(a), c + 70 * math.sin(a), 8, "#fff3a0")
    # frame 3: smoke ring and last sparks
    x = 2 * s + c
    g = ids()
    defs += radial(g, [(0, "#ffffff", 0), (0.55, "#c8c0e0", 0.0), (0.75, "#b0a8d0", 0.65), (1, "#8078a8", 0)])
    body += f'<circle cx="{x}" cy="{c}" r="94" fill="url(#{g})"/>'
    for i in range(8):
        a = math.radians(i * 45 + 20)
        body += sparkle(x + 80 * math.cos(a), c + 80 * math.sin(a), 9, "#ffe066", 0.9)
    return doc(3 * s, s, body, defs)


def plist_document(root):
    """An Apple XML property list of nested dicts, strings, numbers and booleans."""

    def value(v, indent):
        pad = "\t" * indent
        if isinstance(v, bool):
            return f"{pad}<{'true' if v else 'false'}/>\n"
        if isinstance(v, int):
            return f"{pad}<integer>{v}</integer>\n"
        if isinstance(v, float):
            return f"{pad}<real>{repr(v)}</real>\n"
        if isinstance(v, str):
            return f"{pad}<string>{escape(v)}</string>\n"
        if isinstance(v, dict):
            out = f"{pad}<dict>\n"
            for k, inner in v.items():
                out += f"{pad}\t<key>{escape(k)}</key>\n" + value(inner, indent + 1)
            return out + f"{pad}</dict>\n"
        raise TypeError(type(v))

    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n' + value(root, 0) + "</plist>\n")


def write_bomb_sheet(out_dir):
    s = BOMB_FRAME
    frames = {}
    for i, name in enumerate(BOMB_FRAMES):
        frames[name] = {
            "frame": f"{{{{{i * s},0}},{{{s},{s}}}}}",
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": f"{{{{0,0}},{{{s},{s}}}}}",
            "sourceSize": f"{{{s},{s}}}",
        }
    root = {"frames": frames,
            "metadata": {"format": 2, "textureFileName": "bomb.png", "size": f"{{{3 * s},{s}}}"}}
    with open(os.path.join(out_dir, "bomb.plist"), "w", encoding="utf-8") as f:
        f.write(plist_document(root))
    return ["bomb.plist"]


# ----------------------------------------------------------------------------
# Particle bursts


def write_particles(description_path, out_dir):
    with open(description_path, encoding="utf-8") as f:
        spec = json.load(f)
    shared = spec["shared"]
    written = []
    for name, colours in spec["bursts"].items():
        root = {}
        for key, v in shared.items():
            root[key] = float(v) if isinstance(v, (int, float)) and not isinstance(v, bool) else v
        for prefix, rgba in (("startColor", colours["start"]), ("finishColor", colours["finish"]),
                             ("startColorVariance", colours["startVariance"]),
                             ("finishColorVariance", colours["finishVariance"])):
            for channel, v in zip(("Red", "Green", "Blue", "Alpha"), rgba):
                root[prefix + channel] = float(v)
        for key in ("emitterType", "blendFuncSource", "blendFuncDestination", "maxParticles"):
            root[key] = int(root[key])
        root["textureFileName"] = spec["texture"]
        root = dict(sorted(root.items()))
        file_name = f"{name}.plist"
        with open(os.path.join(out_dir, file_name), "w", encoding="utf-8") as f:
            f.write(plist_document(root))
        written.append(file_name)
    return written


# ----------------------------------------------------------------------------
# Treasure chest: parts on one atlas page, skeleton and atlas text from
# chest.json.


def chest_body(ids, x, y, w, h):
    g = ids()
    defs = linear(g, [(0, "#c8702a"), (1, "#7a3a10")])
    band = ids()
    defs += linear(band, [(0, "#fff3a8"), (1, "#d08a10")])
    body = rrect(x + 4, y + 4, w - 8, h - 8, 16, f"url(#{g})", "#3a1a05", 4)
    for bx in (x + 36, x + w - 56):
        body += rrect(bx, y + 4, 20, h - 8, 4, f"url(#{band})", "#3a1a05", 2.5)
    body += rrect(x + 4, y + h - 30, w - 8, 22, 8, f"url(#{band})", "#3a1a05", 2.5)
    # the lock
    cx = x + w / 2
    body += rrect(cx - 22, y + 10, 44, 50, 10, f"url(#{band})", "#3a1a05", 3)
    body += f'<circle cx="{cx}" cy="{y + 30}" r="7" fill="#3a1a05"/>'
    body += rrect(cx - 3, y + 32, 6, 16, 2, "#3a1a05")
    for i in range(5):
        body += f'<line x1="{x + 12}" y1="{y + 44 + i * 18}" x2="{x + w - 12}" y2="{y + 44 + i * 18}" stroke="#5a2a08" stroke-width="1.5" opacity="0.5"/>'
    return defs, body


def chest_lid(ids, x, y, w, h):
    g = ids()
    defs = linear(g, [(0, "#e08a3a"), (1, "#9a4a14")])
    band = ids()
    defs += linear(band, [(0, "#fff3a8"), (1, "#d08a10")])
    d = (f"M{x + 4},{y + h - 4} V{y + h * 0.45} Q{x + 4},{y + 6} {x + w * 0.3},{y + 6} H{x + w * 0.7} "
         f"Q{x + w - 4},{y + 6} {x + w - 4},{y + h * 0.45} V{y + h - 4} Z")
    body = f'<path d="{d}" fill="url(#{g})" stroke="#3a1a05" stroke-width="4" stroke-linejoin="round"/>'
    for bx in (x + 36, x + w - 56):
        body += rrect(bx, y + 8, 20, h - 12, 4, f"url(#{band})", "#3a1a05", 2.5)
    body += rrect(x + 4, y + h - 24, w - 8, 20, 6, f"url(#{band})", "#3a1a05", 2.5)
    body += f'<ellipse cx="{x + w * 0.35}" cy="{y + 24}" rx="{w * 0.22}" ry="8" fill="#ffffff" opacity="0.3"/>'
    return defs, body


def chest_glow(ids, x, y, w, h):
    g = ids()
    cx, cy = x + w / 2, y + h / 2
    defs = radial(g, [(0, "#ffffff", 0.95), (0.3, "#fff3a0", 0.8), (0.7, "#ffd23a", 0.3), (1, "#ffb020", 0)])
    body = burst_rays(cx, cy, w * 0.12, w * 0.5, 16, "#fff3a0", 0.55)
    body += f'<circle cx="{cx}" cy="{cy}" r="{w / 2}" fill="url(#{g})"/>'
    return defs, body


def chest_star(ids, x, y, w, h):
    g = ids()
    defs = linear(g, [(0, "#ffffff"), (0.5, "#ffe066"), (1, "#ffa000")])
    cx, cy = x + w / 2, y + h / 2
    body = f'<path d="{rounded_star_path(cx, cy + 2, w * 0.47, w * 0.22)}" fill="url(#{g})" stroke="#8a4b00" stroke-width="3"/>'
    body += sparkle(cx + w * 0.3, cy - h * 0.32, w * 0.14)
    return defs, body


def chest_gem(ids, x, y, w, h):
    from .kit import diamond
    return diamond(ids, x + w / 2, y + h / 2, w * 0.92)


PART_DRAWINGS = {"body": chest_body, "lid": chest_lid, "glow": chest_glow, "star": chest_star, "gem": chest_gem}


def load_chest(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


CHEST_DESCRIPTION = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "chest.json")


@picture("spine/ui_20.png")
def chest_page():
    spec = load_chest(CHEST_DESCRIPTION)
    ids = Ids()
    defs = ""
    body = ""
    for name, region in spec["regions"].items():
        x, y = region["xy"]
        w, h = region["size"]
        d, b = PART_DRAWINGS[region["drawing"]](ids, x, y, w, h)
        defs += d
        body += b
    pw, ph = spec["page"]["size"]
    return doc(pw, ph, body, defs)


def write_chest(description_path, out_dir):
    spec = load_chest(description_path)
    os.makedirs(os.path.join(out_dir, "spine"), exist_ok=True)
    regions = spec["regions"]
    bones = []
    for b in spec["bones"]:
        bone = {"name": b["name"]}
        if "parent" in b:
            bone["parent"] = b["parent"]
        for key, default in (("x", 0), ("y", 0), ("rotation", 0), ("scaleX", 1), ("scaleY", 1), ("length", 0)):
            bone[key] = b.get(key, default)
        bones.append(bone)
    slots = [{"name": s["name"], "bone": s["bone"], "attachment": s["attachment"]} for s in spec["slots"]]
    attachments = {}
    for s in spec["slots"]:
        w, h = regions[s["attachment"]]["size"]
        x, y = s.get("offset", [0, 0])
        attachments[s["name"]] = {s["attachment"]: {"x": x, "y": y, "rotation": s.get("rotation", 0), "width": w,
                                                    "height": h, "scaleX": 1, "scaleY": 1}}
    animations = {}
    for anim_name, timelines in spec["animations"].items():
        anim = {}
        for bone_name, kinds in timelines.items():
            bone_anim = {}
            for kind, keys in kinds.items():
                if kind == "rotate":
                    bone_anim[kind] = [{"time": t, "angle": a} for t, a in keys]
                else:
                    bone_anim[kind] = [{"time": t, "x": x, "y": y} for t, x, y in keys]
            anim[bone_name] = bone_anim
        animations[anim_name] = {"bones": anim}
    skeleton = {
        "skeleton": {"hash": spec["hash"], "spine": "3.8.99", "width": spec["width"], "height": spec["height"]},
        "bones": bones,
        "slots": slots,
        "skins": [{"name": "default", "attachments": attachments}],
        "animations": animations,
    }
    with open(os.path.join(out_dir, "spine", "ui_20.json"), "w", encoding="utf-8") as f:
        json.dump(skeleton, f, indent=1, ensure_ascii=False)
        f.write("\n")
    pw, ph = spec["page"]["size"]
    lines = ["", spec["page"]["file"], f"size: {pw},{ph}", "format: RGBA8888", "filter: Linear,Linear", "repeat: none"]
    for name, region in regions.items():
        x, y = region["xy"]
        w, h = region["size"]
        lines += [name, "  rotate: false", f"  xy: {x}, {y}", f"  size: {w}, {h}", f"  orig: {w}, {h}",
                  "  offset: 0, 0", "  index: -1"]
    with open(os.path.join(out_dir, "spine", "ui_20.atlas"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return ["spine/ui_20.json", "spine/ui_20.atlas"]


__all__ = ["GOLD", "INK", "blur"]
