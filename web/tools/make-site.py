#!/usr/bin/env python3
"""Assembles the web site: the page shell, the game's program, the content
folder and the fonts, and files.json, the list the page's loader works from.

Usage: web/tools/make-site.py --site DIR --program DIR --res DIR --fonts DIR --first FILE

files.json holds every content file with its size ("files") and the files the
first screen reads ("first": FILE's list, recorded from the game, and the
fonts). Files are copied only when they changed, and files that are no longer
part of the site are removed, except what web/make-offline.py makes (icons/,
sw.js).
"""

import argparse
import json
import shutil
import sys
from pathlib import Path

SHELL = Path(__file__).resolve().parents[1] / "shell"
PAGE = ["index.html", "loader.js", "style.css", "install.js", "manifest.webmanifest"]
PROGRAM = ["starfall.js", "starfall.wasm", "painter.wasm"]
MADE_LATER = ("icons/", "sw.js")


def visible_files(folder: Path):
    for path in sorted(folder.rglob("*")):
        rel = path.relative_to(folder)
        if path.is_file() and not any(part.startswith(".") for part in rel.parts):
            yield rel.as_posix(), path


def copy_if_changed(source: Path, target: Path) -> bool:
    if target.is_file():
        a, b = source.stat(), target.stat()
        if a.st_size == b.st_size and (int(a.st_mtime) == int(b.st_mtime) or source.read_bytes() == target.read_bytes()):
            return False
    target.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy2(source, target)
    return True


def write_if_changed(target: Path, text: str) -> None:
    if not target.is_file() or target.read_text(encoding="utf-8") != text:
        target.write_text(text, encoding="utf-8")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True, type=Path)
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--res", required=True, type=Path)
    parser.add_argument("--fonts", required=True, type=Path)
    parser.add_argument("--first", required=True, type=Path)
    args = parser.parse_args()

    wanted = {name: SHELL / name for name in PAGE}
    wanted.update({name: args.program / name for name in PROGRAM})
    content = {}
    for rel, path in visible_files(args.res):
        content[f"res/{rel}"] = path
    # fonts.txt: a line per family, the family first, then its fonts.
    font_lines = (args.fonts / "fonts.txt").read_text(encoding="utf-8").splitlines()
    font_names = sorted({name for line in font_lines for name in line.split("\t")[1:] if name})
    for rel, path in visible_files(args.fonts):
        content[f"res/fonts/{rel}"] = path
    wanted.update(content)
    for rel, path in wanted.items():
        if not path.is_file():
            sys.exit(f"make-site: {path} is missing")

    site = args.site
    site.mkdir(parents=True, exist_ok=True)
    copied = sum(copy_if_changed(path, site / rel) for rel, path in wanted.items())
    keep = set(wanted) | {"files.json"}
    for rel, path in list(visible_files(site)):
        if rel not in keep and not rel.startswith(MADE_LATER):
            path.unlink()
    for folder in sorted((p for p in site.rglob("*") if p.is_dir()), reverse=True):
        if not any(folder.iterdir()):
            folder.rmdir()

    first = [f"res/{line.strip()}" for line in args.first.read_text(encoding="utf-8").splitlines() if line.strip()]
    first += ["res/fonts/fonts.txt"] + [f"res/fonts/{name}" for name in font_names]
    missing = [rel for rel in first if rel not in content]
    if missing:
        sys.exit(f"make-site: the first screen reads files the site lacks: {', '.join(missing)}")
    listing = {"files": {rel: content[rel].stat().st_size for rel in sorted(content)}, "first": first}
    write_if_changed(site / "files.json", json.dumps(listing, indent=1, ensure_ascii=False) + "\n")
    first_bytes = sum(content[rel].stat().st_size for rel in first)
    print(f"make-site: {len(wanted) + 1} files ({copied} copied), first screen {len(first)} files, "
          f"{first_bytes / 1024:.0f} KB")


if __name__ == "__main__":
    main()
