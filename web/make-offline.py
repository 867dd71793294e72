#!/usr/bin/env python3
"""Makes the assembled web site installable and playable offline.

Usage: web/make-offline.py SITE_DIR

Renders the home-screen icons from the game's own icon and writes sw.js with
the service worker's registration next to index.html, and writes sw.js with
the list of every file of the site and a hash of all their contents. Running
it again on an unchanged site writes the same bytes, so the browser sees no
new version; any changed, added or removed file gives a new one.
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
from pathlib import Path

HERE = Path(__file__).resolve().parent
SHELL = HERE / "shell"
ICON = HERE.parent / "desktop" / "icons" / "starfall.svg"

# Written here, so never part of the list or the hash.
GENERATED = {"sw.js"}
# What the manifest names. A maskable icon is cut to any shape by the phone,
# which keeps at least the middle circle of 80 % of its width: the icon's
# rounded square is scaled to fill the whole picture (its star stays inside
# that circle) over a background of the same night-blue gradient, so the
# rounded corners vanish into it.
ICONS = [("icon-192.png", 192, False), ("icon-512.png", 512, False),
         ("icon-maskable-192.png", 192, True), ("icon-maskable-512.png", 512, True)]
ICON_SQUARE = (8, 8, 240, 240)  # the rounded square within the icon's 256 x 256
NIGHT = ("#1b2a6b", "#0a1030")


def maskable_svg(source: str) -> str:
    inner = re.sub(r"<\?xml[^>]*\?>", "", source).strip()
    x, y, w, h = ICON_SQUARE

    def placed(match: re.Match) -> str:
        attributes = re.sub(r'\s(?:width|height|x|y|viewBox)="[^"]*"', "", match.group(1))
        return f'<svg x="0" y="0" width="256" height="256" viewBox="{x} {y} {w} {h}"{attributes}>'

    inner = re.sub(r"<svg\b([^>]*)>", placed, inner, count=1)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">'
            '<defs><linearGradient id="maskable-night" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{NIGHT[0]}"/><stop offset="1" stop-color="{NIGHT[1]}"/>'
            '</linearGradient></defs>'
            f'<rect width="256" height="256" fill="url(#maskable-night)"/>{inner}</svg>')


def render_icons(site: Path) -> None:
    rsvg = shutil.which("rsvg-convert")
    if not rsvg:
        sys.exit("make-offline: rsvg-convert is missing; run tools/setup.sh")
    out = site / "icons"
    out.mkdir(exist_ok=True)
    source = ICON.read_text(encoding="utf-8")
    with tempfile.TemporaryDirectory() as tmp:
        masked = Path(tmp) / "maskable.svg"
        masked.write_text(maskable_svg(source), encoding="utf-8")
        for name, size, maskable in ICONS:
            svg = masked if maskable else ICON
            subprocess.run([rsvg, "-w", str(size), "-h", str(size), "-o", str(out / name), str(svg)], check=True)


def site_files(site: Path) -> list[str]:
    files = []
    for root, dirs, names in os.walk(site):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(names):
            path = Path(root, name)
            rel = path.relative_to(site).as_posix()
            if name.startswith(".") or rel in GENERATED:
                continue
            files.append(rel)
    return sorted(files)


def content_hash(site: Path, files: list[str]) -> str:
    digest = hashlib.sha256()
    for rel in files:
        data = (site / rel).read_bytes()
        # Name and length frame each file, so moving bytes from one file to
        # the next cannot give the same hash.
        digest.update(f"{rel}\0{len(data)}\0".encode())
        digest.update(data)
    return digest.hexdigest()[:20]


def write_worker(site: Path, files: list[str], version: str) -> None:
    template = (SHELL / "sw.js").read_text(encoding="utf-8")
    marker = re.compile(r"/\* BUILD \*/.*?/\* END BUILD \*/", re.S)
    if not marker.search(template):
        sys.exit("make-offline: web/shell/sw.js has lost its BUILD markers")
    build = {"version": version, "files": [urllib.parse.quote(f) for f in files]}
    text = marker.sub(lambda _: json.dumps(build, ensure_ascii=True, separators=(",", ":")), template, count=1)
    (site / "sw.js").write_text(text, encoding="utf-8")


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[2])
    site = Path(sys.argv[1])
    if not (site / "index.html").is_file():
        sys.exit(f"make-offline: {site} holds no index.html")
    render_icons(site)
    files = site_files(site)
    version = content_hash(site, files)
    write_worker(site, files, version)
    total = sum((site / f).stat().st_size for f in files)
    print(f"make-offline: {len(files)} files, {total / 1e6:.1f} MB, version {version}")


if __name__ == "__main__":
    main()
