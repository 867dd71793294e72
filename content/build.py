#!/usr/bin/env python3
"""Builds the game's resource folder from the sources beside this script.

    python3 content/build.py OUT_DIR [--jobs N] [--only NAME ...] [--keep-svg DIR]

Pictures are SVG documents drawn by the modules in art/ and rasterised with
rsvg-convert; sounds are synthesised by audio/, finished with sox and encoded
with oggenc; particle bursts, the explosion sheet and the chest skeleton are
written from the JSON descriptions in this folder.

The same sources give byte-identical files: PNGs keep only their image chunks,
sox runs without dither, oggenc gets a fixed stream serial, nothing records a
time. The folder is built beside OUT_DIR and swapped in at the end, so a failed
build never leaves a half-written folder behind.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from art import kit  # noqa: E402
from art import stars, hud, menu, dialogs, scenes, sheets  # noqa: E402,F401  (they register pictures)
from audio import effects, mastering, music  # noqa: E402

# Only these chunks survive: they carry the pixels. Everything else (gamma,
# background colour, text, time) is either unused by the engine or varies.
KEEP_CHUNKS = {b"IHDR", b"PLTE", b"tRNS", b"IDAT", b"IEND"}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"

OGG_SERIAL = 20240601  # fixed so the same samples give the same file


def clean_png(path):
    data = open(path, "rb").read()
    if not data.startswith(PNG_SIGNATURE):
        raise RuntimeError(f"{path}: not a PNG")
    out = [PNG_SIGNATURE]
    i = len(PNG_SIGNATURE)
    while i < len(data):
        (length,) = struct.unpack(">I", data[i:i + 4])
        kind = data[i + 4:i + 8]
        chunk = data[i:i + 12 + length]
        if kind in KEEP_CHUNKS:
            out.append(chunk)
        i += 12 + length
    with open(path, "wb") as f:
        f.write(b"".join(out))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def render_picture(name, svg, out_dir, svg_dir):
    svg_path = os.path.join(svg_dir, name.replace("/", "__") + ".svg")
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(svg)
    png_path = os.path.join(out_dir, name)
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    subprocess.run(["rsvg-convert", "--format", "png", "-o", png_path, svg_path], check=True)
    clean_png(png_path)
    return name


def encode_ogg(wav_path, ogg_path, quality, sox_effects, is_music):
    """sox finishes the raw synthesis (reverb, fades), mastering sets its
    level and oggenc encodes."""
    done = wav_path + ".done.wav"
    subprocess.run(["sox", "-D", "-V1", wav_path, "-b", "16", "-r", "44100", done] + sox_effects, check=True)
    mastering.master(done, is_music)
    subprocess.run(["oggenc", "-Q", "--serial", str(OGG_SERIAL), "-q", str(quality), "-o", ogg_path, done],
                   check=True)


def build_sound(name, out_dir, work_dir):
    if name == "music.ogg":
        wav, quality, fx = music.render(work_dir)
    else:
        wav, quality, fx = effects.render(name, work_dir)
    encode_ogg(wav, os.path.join(out_dir, name), quality, fx, name == "music.ogg")
    return name


def build_data_files(out_dir):
    """Particle descriptions, the explosion sheet and the chest skeleton."""
    written = []
    written += sheets.write_particles(os.path.join(HERE, "particles.json"), out_dir)
    written += sheets.write_bomb_sheet(out_dir)
    written += sheets.write_chest(os.path.join(HERE, "chest.json"), out_dir)
    return written


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out_dir")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--only", nargs="*", help="build just these files into OUT_DIR (for previews)")
    parser.add_argument("--keep-svg", help="also leave the SVG documents in this folder")
    args = parser.parse_args()

    started = time.monotonic()
    out_dir = os.path.abspath(args.out_dir)
    parent = os.path.dirname(out_dir)
    os.makedirs(parent, exist_ok=True)
    partial = bool(args.only)
    if partial:
        stage_dir = out_dir
        os.makedirs(stage_dir, exist_ok=True)
    else:
        stage_dir = tempfile.mkdtemp(prefix=".res-building-", dir=parent)
        os.chmod(stage_dir, 0o755)
    work_dir = tempfile.mkdtemp(prefix=".res-work-", dir=parent)
    svg_dir = args.keep_svg or os.path.join(work_dir, "svg")
    os.makedirs(svg_dir, exist_ok=True)

    def wanted(name):
        return not partial or name in args.only

    try:
        pictures = {name: fn for name, fn in kit.PICTURES.items() if wanted(name)}
        sounds = [n for n in ["music.ogg"] + effects.NAMES if wanted(n)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            # The music takes longest: start it first so the pictures fill the
            # other workers meanwhile.
            futures = [pool.submit(build_sound, n, stage_dir, work_dir) for n in sounds]
            futures += [pool.submit(render_picture, n, fn(), stage_dir, svg_dir) for n, fn in pictures.items()]
            for fut in concurrent.futures.as_completed(futures):
                fut.result()
        if not partial:
            build_data_files(stage_dir)
            with open(os.path.join(stage_dir, ".content-stamp"), "w") as f:
                f.write("built from content/\n")
            if os.path.exists(out_dir):
                old = out_dir + ".old"
                shutil.rmtree(old, ignore_errors=True)
                os.rename(out_dir, old)
                os.rename(stage_dir, out_dir)
                shutil.rmtree(old, ignore_errors=True)
            else:
                os.rename(stage_dir, out_dir)
    except BaseException:
        if not partial:
            shutil.rmtree(stage_dir, ignore_errors=True)
        raise
    finally:
        shutil.rmtree(work_dir, ignore_errors=True)
    count = sum(len(files) for _, _, files in os.walk(out_dir))
    print(f"content: {count} files in {out_dir} ({time.monotonic() - started:.1f} s)")


if __name__ == "__main__":
    main()
