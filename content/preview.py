#!/usr/bin/env python3
"""Mock-ups of the screens from a built resource folder, for looking at the
pictures where the game puts them (not part of the build).

    python3 content/preview.py RES_DIR OUT_DIR [--height 960]

Each screen is composed with ImageMagick from the same positions, scales and
anchors the game code uses, with stand-in text where the game writes labels.
It also writes a contact sheet of every picture and a greyscale board.
"""

import argparse
import os
import random
import struct
import subprocess

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


class Canvas:
    """A w x h design-unit picture, y up, built as one `convert` command."""

    def __init__(self, res, w, h, background="none"):
        self.res = res
        self.w = w
        self.h = h
        self.ops = ["-size", f"{w}x{h}", f"xc:{background}"]

    def sprite(self, name, x, y, sx=1.0, sy=None, anchor=(0.5, 0.5)):
        sy = sx if sy is None else sy
        path = os.path.join(self.res, name)
        iw, ih = png_size(path)
        w, h = iw * sx, ih * sy
        left = x - anchor[0] * w
        top = self.h - (y + (1 - anchor[1]) * h)
        self.ops += ["(", path, "-resize", f"{max(1, round(w))}x{max(1, round(h))}!", ")", "-geometry",
                     f"{round(left):+d}{round(top):+d}", "-composite"]
        return iw, ih

    def text(self, s, x, y, size, fill="white", stroke=None, anchor=0.5):
        width = sum(size * (0.55 if ord(c) < 128 else 1.0) for c in s)
        left = x - anchor * width
        base = self.h - y + size * 0.36
        if stroke:
            self.ops += ["-font", FONT, "-pointsize", str(size), "-stroke", stroke, "-strokewidth", "4", "-fill",
                         fill, "-annotate", f"{round(left):+d}{round(base):+d}", s, "-stroke", "none"]
        self.ops += ["-font", FONT, "-pointsize", str(size), "-fill", fill, "-annotate",
                     f"{round(left):+d}{round(base):+d}", s]

    def digits(self, atlas, s, x, y, cell_w, cell_h, scale=1.0):
        """A digit-atlas label anchored at its bottom-left corner."""
        path = os.path.join(self.res, atlas)
        for i, ch in enumerate(s):
            d = ord(ch) - ord("0")
            left = x + i * cell_w * scale
            top = self.h - (y + cell_h * scale)
            self.ops += ["(", path, "-crop", f"{cell_w}x{cell_h}+{d * cell_w}+0", "+repage", "-resize",
                         f"{round(cell_w * scale)}x{round(cell_h * scale)}!", ")", "-geometry",
                         f"{round(left):+d}{round(top):+d}", "-composite"]

    def dim(self, alpha=0.2):
        self.ops += ["(", "-size", f"{self.w}x{self.h}", f"xc:rgba(0,0,0,{alpha})", ")", "-composite"]

    def layer(self, other, scale):
        """Composites another canvas scaled about the screen centre."""
        self.ops += ["("] + other.ops + ["-virtual-pixel", "transparent", "-distort", "SRT",
                                         f"{self.w / 2},{self.h / 2} {scale} 0", ")", "-geometry", "+0+0",
                                         "-composite"]

    def save(self, path):
        subprocess.run(["convert"] + self.ops + [path], check=True)


def board(c, rng, grey=False, lit=None):
    colours = ["blue", "green", "purple", "red", "yellow"]
    for r in range(10):
        for col in range(10):
            colour = colours[rng.randrange(5)]
            name = f"star_{colour}_heart.png" if lit and (col, r) in lit else f"star_{colour}.png"
            c.sprite(name, 64 * col, 64 * r, anchor=(0, 0))


def menu(res, w, h):
    c = Canvas(res, w, h, "black")
    c.sprite("bg_menu.png", w / 2, h, anchor=(0.5, 1))
    c.sprite("spider.png", w / 2 + 130, h / 2 + 380)
    c.sprite("button_start.png", w / 2, (h + h) / 3 - 200)
    c.sprite("button_ctnu.png", w / 2, (h + h) / 3 - 300)
    c.sprite("button_sound_on.png", w - 70, 270)
    c.sprite("button_help.png", w - 70, 350)
    rw, rh = png_size(os.path.join(res, "rank.png"))
    x0, y0 = rw / 2 + 20, rh / 2
    zw, _ = png_size(os.path.join(res, "zpIcon.png"))
    sw, _ = png_size(os.path.join(res, "shopIcon.png"))
    zx = x0 + zw + 20
    c.sprite("zpIcon.png", zx, y0)
    c.sprite("shopIcon.png", zx + sw + 20, y0)
    c.sprite("new.png", zx + 30, y0 + 60)
    return c


def hud(res, w, h, rng):
    c = Canvas(res, w, h, "black")
    c.sprite("bg_glintra.png", w / 2, h, anchor=(0.5, 1))
    board(c, rng, lit={(2, 3), (3, 3), (3, 4), (4, 4), (4, 5)})
    dw, _ = png_size(os.path.join(res, "prop_diamond_bg.png"))
    pw, _ = png_size(os.path.join(res, "prop_paint.png"))
    bw, _ = png_size(os.path.join(res, "prop_bomb.png"))
    c.sprite("prop_diamond_bg.png", w - dw / 2 - 25, h - 150, 1.2)
    c.text("128", w - dw / 2 - 25, h - 150, 40)
    x2 = pw / 2 + 35
    x3 = x2 + pw + 35
    x4 = x3 + bw + 35
    for x, name, n in ((x2, "prop_paint.png", "1"), (x3, "prop_bomb.png", "2"), (x4, "prop_rainbow.png", "0")):
        c.sprite(name, x, h - 150, 1.5)
        c.text(n, x, h - 180, 30)
    c.sprite("stage.png", 56, h - 50, 0.8)
    c.sprite("bestScore.png", w / 2, h - 50, 0.8)
    bsw, _ = png_size(os.path.join(res, "bestScore.png"))
    c.sprite("prop_pause.png", w / 2 + bsw / 2 + 50, h - 50, 1.5)
    c.digits("number3.png", "12", 40, h - 75, 40, 50)
    c.digits("number2.png", "23560", w / 2 - 30, h - 92, 25, 31)
    c.text("目标: 21200", w / 2, h - 220, 40)
    c.text("18245", 280, h - 290, 60)
    c.sprite("dialog_bg2.png", w / 2, (h - 290 + 640) / 2 - 20)
    c.text("点击投放炸弹！", w / 2, (h - 290 + 640) / 2 - 20, 50, fill="red")
    c.sprite("prompt_niub.png", w / 2, h / 2 - 50, 1.4)
    c.sprite("prompt_level_clear.png", w - 80, h / 2 + 200, 0.5)
    return c


def result(res, w, h, rng, normal=True):
    c = hud(res, w, h, rng)
    c.dim()
    layer = Canvas(res, w, h)
    pw, ph = layer.sprite("guoguan1.png" if normal else "shmi1.png", w / 2, h / 2)
    ox, oy = w / 2 - pw / 2, h / 2 - ph / 2
    layer.sprite("queren.png", ox + 261, oy + 130, 0.7)
    if normal:
        for k, x in enumerate((117, 216, 315), start=1):
            layer.sprite("xinxin.png" if k <= 2 else "xinxinhui.png", ox + x, oy + 770)
        layer.text("2", ox + 300, oy + 680, 80, fill="red", stroke="white")
        layer.text("16812", ox + 190, oy + 281, 80, fill="red", stroke="white")
    c.layer(layer, 1.0)
    return c


def pause(res, w, h, rng):
    c = hud(res, w, h, rng)
    layer = Canvas(res, w, h)
    layer.dim()
    bw, bh = png_size(os.path.join(res, "dialog_bg.png"))
    bx, by = w / 2, h / 2
    layer.sprite("dialog_bg.png", bx, by, 0.8, 0.5)
    ty = by + bh * 0.5 / 2
    layer.sprite("dialog_title_bg.png", bx, ty, 0.8, 0.6)
    tw, _ = layer.sprite("dialog_title_pause.png", bx, ty + 20)
    cw, _ = png_size(os.path.join(res, "dialog_close.png"))
    layer.sprite("dialog_close.png", bx + tw / 2 + cw / 2 + 25, ty + 20)
    layer.sprite("dialog_pause_keep_circle.png", bx, by + 50)
    kw, _ = png_size(os.path.join(res, "dialog_pause_back.png"))
    layer.sprite("dialog_pause_back.png", bx - 20 - kw * 0.8 / 2, by - 100, 0.8)
    kw2, _ = png_size(os.path.join(res, "dialog_pause_keep.png"))
    layer.sprite("dialog_pause_keep.png", bx + 20 + kw2 * 0.8 / 2, by - 100, 0.8)
    c.layer(layer, 1.5)
    return c


def game_over(res, w, h, rng):
    c = hud(res, w, h, rng)
    c.dim()
    bw, bh = png_size(os.path.join(res, "dialog_bg.png"))
    bx, by = w / 2, h / 2 - 200
    c.sprite("dialog_bg.png", bx, by, 1.0, 0.8)
    c.sprite("dialog_over_title.png", bx, by + 200)
    c.sprite("dialog_over_keep.png", bx, by - 200)
    c.sprite("dialog_close.png", bx + bw / 2, by + bh * 0.8 / 2)
    c.text("花费15星钻即可继续通关", bx - bw / 2 + 200, by - bh * 0.8 / 2 + 280 * 0.8, 32)
    return c


def help_dialog(res, w, h):
    c = menu(res, w, h)
    layer = Canvas(res, w, h)
    layer.dim()
    _, bh = png_size(os.path.join(res, "dialog_bg.png"))
    bx, by = w / 2, h / 2
    layer.sprite("dialog_bg.png", bx, by, 0.8)
    ty = by + 0.8 * bh / 2
    layer.sprite("dialog_title_bg.png", bx, ty, 0.8)
    tw, _ = layer.sprite("dialog_title_help.png", bx, ty + 20)
    cw, _ = png_size(os.path.join(res, "dialog_close.png"))
    layer.sprite("dialog_close.png", bx + tw / 2 + cw / 2 + 50, ty + 20)
    layer.sprite("dialog_help_1.png", w / 2, by + 120, 0.8)
    layer.sprite("dialog_help_2.png", w / 2, by, 0.8)
    layer.text("玩法:点击颜色连接在一起的星星消除分数达", w / 2, by + 199, 15, fill="black")
    layer.text("到目标即可过关。", w / 2 - 75, by + 181, 15, fill="black")
    layer.text("消灭的星星越多得到的分数越高", w / 2, by + 60, 15, fill="black")
    layer.text("道具:", w / 2 - 120, by - 70, 15, fill="black")
    texts = [("魔法炸弹:消除选中星星的周围9个星星", "(每次消耗10枚星钻)"), ("魔法刷子:可以随意的改变选中星星的颜色", "(每次消耗10枚星钻)"),
             ("天旋地转:使用以后所有的星星颜色随机改变", "(每次消耗15星钻)")]
    for i, name in enumerate(("prop_bomb.png", "prop_paint.png", "prop_rainbow.png")):
        y = by - 70 - 30 - 50 * i
        layer.sprite(name, w / 2 - 120, y, 0.9)
        layer.text(texts[i][0], w / 2 - 90, y + 7, 12, fill="black", anchor=0)
        layer.text(texts[i][1], w / 2 - 90, y - 7, 12, fill="black", anchor=0)
    c.layer(layer, 1.8)
    return c


def shop(res, w, h):
    c = menu(res, w, h)
    c.dim()
    W, H = png_size(os.path.join(res, "shop_layer.png"))
    bx, by = w / 2, h / 2
    c.sprite("shop_layer.png", bx, by)
    ty = by + 0.9 * H / 2
    c.sprite("dialog_title_magicShop.png", w / 2, ty)
    c.sprite("dialog_close.png", W, by + 0.8 * H / 2 + 30, 1.1)
    fw, fh = png_size(os.path.join(res, "dialog_shop_item.png"))
    iw, _ = png_size(os.path.join(res, "prop_bomb.png"))
    chw, _ = png_size(os.path.join(res, "cheng.png"))
    for i, icon in enumerate(("prop_bomb.png", "prop_paint.png", "prop_rainbow.png")):
        fx, fy = bx, ty - 180 - i * fh - 50 * i
        c.sprite("dialog_shop_item.png", fx, fy, 1.2, 1.1)
        ix = fx - fw / 2 + iw / 2 - 10
        c.sprite(icon, ix, fy, 1.2)
        cx = ix + iw / 2 + 50
        c.sprite("cheng.png", cx, fy, 0.8)
        c.digits("number3.png", "1", cx + chw / 2 + 20, fy - 30, 40, 50)
        c.sprite("dialog_shop_money.png", cx + 280, fy, 1.0, 0.8)
        c.sprite("diamondIcon.png", cx + 250, fy)
        c.text("10", cx + 310, fy, 40)
    mw, _ = png_size(os.path.join(res, "mdiamondIcon.png"))
    c.sprite("mdiamondIcon.png", bx - 100, by - 180)
    c.digits("number3.png", "128", bx - 100 + mw / 2 + 20, by - 180 - 40, 40, 50, 1.5)
    return c


def sign_in(res, w, h):
    c = menu(res, w, h)
    c.dim()
    W, H = png_size(os.path.join(res, "login_bg.png"))
    c.sprite("login_bg.png", w / 2, h / 2)
    ox, oy = w / 2 - W / 2, h / 2 - H / 2
    slots = [(95, 428), (221, 428), (344, 428), (469, 428), (156, 256), (278, 256), (404, 256)]
    for k, (x, y) in enumerate(slots, start=1):
        c.sprite(f"dialog_diamond_{min(k, 5)}.png", ox + x, oy + y)
    c.sprite("login_select.png", ox + slots[2][0], oy + slots[2][1] - 12)
    c.sprite("dialog_lingqu.png", ox + 272, oy + 79)
    return c


def wheel(res, w, h, rotation=0, reward=None):
    c = menu(res, w, h)
    c.dim()
    W, H = png_size(os.path.join(res, "zp_bg.png"))
    bx, by = w / 2, h / 2
    c.sprite("zp_bg.png", bx, by)
    path = os.path.join(res, "zp_gift_bg.png")
    gw, gh = png_size(path)
    # clockwise turn by `rotation` degrees
    c.ops += ["(", path, "-background", "none", "-rotate", str(rotation), "-gravity", "center", "-extent",
              f"{gw}x{gh}", "+gravity", ")", "-geometry", f"{round(bx - gw / 2):+d}{round(h - by - gh / 2):+d}",
              "-composite"]
    c.sprite("zpStart.png", bx, by)
    cw, ch = png_size(os.path.join(res, "dialog_close.png"))
    c.sprite("dialog_close.png", 0.8 * W + cw, by + 0.8 * H / 2 - ch + 20, 1.1)
    c.sprite("zp_pointer.png", W / 2, by + 0.8 * H / 2 - ch)
    if reward:
        c.dim()
        RW, RH = png_size(os.path.join(res, "zpRewardBg.png"))
        c.sprite("zpRewardBg.png", w / 2, h / 2)
        c.sprite("queren.png", w / 2, h / 2 + RH * -0.6 / 2, 0.7)
        icon, count = reward
        iw, _ = png_size(os.path.join(res, icon))
        ix = w / 2 - iw
        c.sprite(icon, ix, h / 2)
        xw, _ = png_size(os.path.join(res, "cheng.png"))
        c.sprite("cheng.png", ix + xw + 40, h / 2, 0.8)
        c.digits("number3.png", count, ix + xw + 40 + xw + 40, h / 2 - 20, 40, 50)
    return c


def interpolate(keys, t, fields):
    """Linear interpolation of a timeline at time t (held before the first and
    after the last key)."""
    if not keys:
        return None
    if t <= keys[0]["time"]:
        return [keys[0].get(f, 0) for f in fields]
    for a, b in zip(keys, keys[1:]):
        if a["time"] <= t <= b["time"]:
            u = (t - a["time"]) / (b["time"] - a["time"])
            return [a.get(f, 0) + (b.get(f, 0) - a.get(f, 0)) * u for f in fields]
    return [keys[-1].get(f, 0) for f in fields]


def chest_pose(res, t, w=400, h=520):
    """Draws the chest skeleton at time t of ui_20_1, origin at (w/2, h/2)."""
    import json
    import math
    skeleton = json.load(open(os.path.join(res, "spine", "ui_20.json")))
    regions = {}
    current = None
    for line in open(os.path.join(res, "spine", "ui_20.atlas")).read().splitlines():
        if line and not line.startswith(" ") and ":" not in line and not line.endswith(".png"):
            current = line
            regions[current] = {}
        elif current and line.strip().startswith(("xy:", "size:")):
            k, v = line.strip().split(":")
            regions[current][k] = [int(x) for x in v.split(",")]
    timelines = skeleton["animations"]["ui_20_1"]["bones"]
    world = {}
    for bone in skeleton["bones"]:
        x, y, rot = bone.get("x", 0), bone.get("y", 0), bone.get("rotation", 0)
        sx, sy = bone.get("scaleX", 1), bone.get("scaleY", 1)
        tl = timelines.get(bone["name"], {})
        if "rotate" in tl:
            rot += interpolate(tl["rotate"], t, ["angle"])[0]
        if "translate" in tl:
            dx, dy = interpolate(tl["translate"], t, ["x", "y"])
            x, y = x + dx, y + dy
        if "scale" in tl:
            fx, fy = interpolate(tl["scale"], t, ["x", "y"])
            sx, sy = sx * fx, sy * fy
        r = math.radians(rot)
        local = (math.cos(r) * sx, -math.sin(r) * sy, math.sin(r) * sx, math.cos(r) * sy, x, y)
        if "parent" in bone:
            pa, pb, pc, pd, pe, pf = world[bone["parent"]]
            a, b, c, d, e, f = local
            world[bone["name"]] = (pa * a + pb * c, pa * b + pb * d, pc * a + pd * c, pc * b + pd * d,
                                   pa * e + pb * f + pe, pc * e + pd * f + pf)
        else:
            world[bone["name"]] = local
    canvas = Canvas(res, w, h, "#141a4a")
    page = os.path.join(res, "spine", "ui_20.png")
    skin = skeleton["skins"][0]["attachments"]
    for slot in skeleton["slots"]:
        att = skin[slot["name"]][slot["attachment"]]
        reg = regions[slot["attachment"]]
        rw, rh = reg["size"]
        a, b, c, d, e, f = world[slot["bone"]]
        e, f = a * att["x"] + b * att["y"] + e, c * att["x"] + d * att["y"] + f
        cx, cy = w / 2, h / 2
        tx = cx + e - a * rw / 2 + b * rh / 2
        ty = cy - f + c * rw / 2 - d * rh / 2
        canvas.ops += ["(", page, "-crop", f"{rw}x{rh}+{reg['xy'][0]}+{reg['xy'][1]}", "+repage", "-virtual-pixel",
                       "transparent", "-define", f"distort:viewport={w}x{h}+0+0", "-distort", "AffineProjection",
                       f"{a},{-c},{-b},{d},{tx},{ty}", ")", "-geometry", "+0+0", "-composite"]
    return canvas


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("res")
    parser.add_argument("out")
    parser.add_argument("--height", type=int, default=960)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    w, h = 640, args.height
    res = args.res
    screens = {
        "menu": menu(res, w, h),
        "run": hud(res, w, h, random.Random(1)),
        "result": result(res, w, h, random.Random(1)),
        "mystery": result(res, w, h, random.Random(1), normal=False),
        "pause": pause(res, w, h, random.Random(1)),
        "gameover": game_over(res, w, h, random.Random(1)),
        "help": help_dialog(res, w, h),
        "shop": shop(res, w, h),
        "signin": sign_in(res, w, h),
        "wheel": wheel(res, w, h, rotation=45 * 1 + 20),
        "reward": wheel(res, w, h, rotation=67, reward=("diamondIcon.png", "10")),
    }
    for name, canvas in screens.items():
        canvas.save(os.path.join(args.out, f"{name}_{h}.png"))
    frames = []
    for i, t in enumerate((0.0, 0.1, 0.2, 0.34, 0.5, 0.62, 0.7, 0.8, 0.95, 1.1, 1.2, 1.3)):
        path = os.path.join(args.out, f"chest_{i:02d}.png")
        chest_pose(res, t).save(path)
        frames.append(path)
    subprocess.run(["montage", "-background", "#141a4a", "-geometry", "+2+2", "-tile", "6x"] + frames
                   + [os.path.join(args.out, "chest.png")], check=True)
    for path in frames:
        os.remove(path)
    grey = Canvas(res, 640, 640, "#141a4a")
    board(grey, random.Random(3))
    grey.ops += ["-colorspace", "Gray"]
    grey.save(os.path.join(args.out, "board_grey.png"))


if __name__ == "__main__":
    main()
