#!/usr/bin/env python3
"""Makes the web site's fonts: the desktop's own fonts, each cut down to the
characters it draws there.

Usage: web/tools/make-fonts.py --picks HELPER --out DIR [FAMILY...]

The characters are those of the string literals in the game's sources and the
web host's, plus printable ASCII and the replacement character. HELPER is the
native starfall_font_picks program: it asks the engine's own desktop lookup
which font draws each character. Each font that draws one is subset with
fonttools' pyftsubset to exactly the characters it draws; so in the browser
the first font with a glyph is the font the desktop picks, and labels measure
and look the same. DIR gets the fonts and fonts.txt, a line per family: the
family, then the names of its fonts in the desktop's order of preference (the
one drawing missing glyphs first), tab-separated; the family "*" is what any
other name gets.

The families are those named as literals where the game makes labels (the
font argument of createWithSystemFont and the HUD's hudLabel, kFont
constants), with any FAMILY given. Machines differ in which font a name
resolves to (a metric-compatible font for "Arial" where one is installed, the
default sans elsewhere), so each family keeps its own list.

A second run with the same characters, fonts and script changes nothing.
"""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
# Where the texts a player can see are written.
SOURCE_DIRS = ["app", "profile", "audio", "board", "stage", "menu", "web", "engine/web", "desktop/Toast.cpp"]
SOURCE_SUFFIXES = {".cpp", ".h"}
# Outlines and advances are all the engine reads (no hinting, no kerning, no
# shaping); the missing-glyph box keeps its outline because the desktop draws it.
SUBSET_OPTIONS = ["--no-hinting", "--notdef-outline", "--layout-features=", "--no-recalc-timestamp",
                  "--no-recalc-bounds", "--drop-tables+=GSUB,GPOS,GDEF,kern,DSIG"]

ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "?": "?", "a": "", "b": "",
           "f": "", "v": "", "0": ""}


def source_files():
    for entry in SOURCE_DIRS:
        path = REPO / entry
        if path.is_file():
            yield path
        for found in sorted(path.rglob("*")) if path.is_dir() else []:
            if found.suffix in SOURCE_SUFFIXES:
                yield found


def unescape(body):
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\" or i + 1 == len(body):
            out.append(c)
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            digits = m.group(0) if m else ""
            i += 2 + len(digits)
            continue  # a byte, not a character
        if e in "uU":
            n = 4 if e == "u" else 8
            out.append(chr(int(body[i + 2:i + 2 + n], 16)))
            i += 2 + n
            continue
        out.append(ESCAPES.get(e, e))
        i += 2
    return "".join(out)


def string_literals(text):
    """The contents of the C++ string literals in text, comments skipped."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            raw = i > 0 and text[i - 1] == "R"
            if raw:
                m = re.match(r'"([^(\s]*)\(', text[i:])
                end = text.find(")" + m.group(1) + '"', i)
                yield text[i + len(m.group(0)):end]
                i = end + len(m.group(1)) + 2
                continue
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            yield unescape(text[i + 1:j])
            i = j + 1
        else:
            i += 1


def game_characters():
    chars = {chr(c) for c in range(0x20, 0x7F)} | {"\ufffd"}
    for path in source_files():
        for literal in string_literals(path.read_text(encoding="utf-8")):
            chars.update(ch for ch in literal if ord(ch) >= 0x20 and not 0x7F <= ord(ch) < 0xA0)
    return sorted(chars)


# A font family written as a literal where a label is made.
FAMILY_PATTERNS = [
    re.compile(r'createWithSystemFont\([^;]*?,\s*"([^"]+)"'),
    re.compile(r'hudLabel\([^;]*?,\s*"([^"]+)"'),
    re.compile(r'\bkFont\s*=\s*"([^"]+)"'),
    re.compile(r'\bfontName\s*=\s*"([^"]+)"'),
]


def game_families():
    families = set()
    for path in source_files():
        text = path.read_text(encoding="utf-8")
        for pattern in FAMILY_PATTERNS:
            families.update(pattern.findall(text))
    return sorted(families)


def desktop_picks(helper, chars, families):
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as f:
        f.write("".join(chars))
        name = f.name
    try:
        result = subprocess.run([helper, name, *families], capture_output=True, text=True)
    finally:
        os.unlink(name)
    if result.returncode != 0:
        sys.exit(f"make-fonts: {helper} failed: {result.stderr.strip()}")
    picks = {}
    for line in result.stdout.splitlines():
        kind, family, *rest = line.split("\t")
        entry = picks.setdefault(family, {"ranks": {}, "chars": {}, "primary": None})
        if kind == "font":
            entry["ranks"].setdefault((rest[1], int(rest[2])), int(rest[0]))
        elif kind == "primary":
            entry["primary"] = (rest[0], int(rest[1]))
        elif kind == "char":
            entry["chars"][chr(int(rest[0]))] = None if rest[1] == "-" else (rest[1], int(rest[2]))
    return picks


# Asked for as well: what fontconfig gives a name no font has, for the
# families the sources do not name.
OTHER_FAMILY = "starfall-unnamed-family"


def family_plans(picks):
    """Per family, its fonts in the desktop's order (primary first); and per
    font, every character it draws for any family.

    A font cut to the characters it draws somewhere may hold one that another
    family takes from a later font; but then the real font has that glyph too
    and the desktop would take it from this font as well, so the first font
    with a glyph is still the desktop's pick."""
    drawn = {}
    lists = {}
    for family, entry in picks.items():
        used = {entry["primary"]}
        for ch, font in entry["chars"].items():
            if font:
                used.add(font)
                drawn.setdefault(font, set()).add(ch)
        drawn.setdefault(entry["primary"], set())
        ranks = entry["ranks"]
        lists[family] = sorted(used, key=lambda font: (font != entry["primary"], ranks.get(font, len(ranks))))
    return lists, {font: sorted(chars) for font, chars in sorted(drawn.items())}


def output_name(font, taken):
    path, index = font
    stem = Path(path).stem + ("" if index == 0 else f"-{index}")
    name, k = f"{stem}.ttf", 2
    while name in taken:
        name, k = f"{stem}-{k}.ttf", k + 1
    return name


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--picks", required=True, help="the native starfall_font_picks program")
    parser.add_argument("--out", required=True, type=Path)
    parser.add_argument("families", nargs="*")
    args = parser.parse_args()
    subset = shutil.which("pyftsubset")
    if not subset:
        sys.exit("make-fonts: pyftsubset is missing; run tools/setup.sh (Debian's fonttools)")

    chars = game_characters()
    families = sorted(set(args.families) | set(game_families()) | {OTHER_FAMILY})
    lists, plan = family_plans(desktop_picks(args.picks, chars, families))

    # Same plan, same fonts, same script: the fonts are already there.
    digest = hashlib.sha256(Path(__file__).read_bytes())
    for (path, index), drawn in plan.items():
        digest.update(f"{path}\t{index}\t{os.stat(path).st_mtime_ns}\t{''.join(drawn)}\n".encode())
    for family, fonts in sorted(lists.items()):
        digest.update(f"{family}\t{fonts}\n".encode())
    stamp = args.out / ".stamp"
    if stamp.is_file() and stamp.read_text() == digest.hexdigest():
        return

    if args.out.exists():
        shutil.rmtree(args.out)
    args.out.mkdir(parents=True)
    names = []
    name_of = {}
    for font, drawn in plan.items():
        name = output_name(font, names)
        name_of[font] = name
        codes = ",".join(f"{ord(ch):04X}" for ch in drawn) or "20"
        result = subprocess.run([subset, font[0], f"--font-number={font[1]}", f"--unicodes={codes}",
                                 f"--output-file={args.out / name}", *SUBSET_OPTIONS], capture_output=True, text=True)
        if result.returncode != 0:
            sys.exit(f"make-fonts: pyftsubset {font[0]} failed: {result.stderr.strip()}")
        names.append(name)
        print(f"make-fonts: {name}: {len(drawn)} characters from {font[0]}, "
              f"{(args.out / name).stat().st_size // 1024} KB")
    lines = [("*" if family == OTHER_FAMILY else family) + "".join(f"\t{name_of[font]}" for font in fonts) + "\n"
             for family, fonts in sorted(lists.items())]
    (args.out / "fonts.txt").write_text("".join(lines), encoding="utf-8")
    stamp.write_text(digest.hexdigest())


if __name__ == "__main__":
    main()
