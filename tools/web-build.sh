#!/usr/bin/env bash
# Builds the browser version of the game into BUILD_DIR/site, a folder of
# static files any web server can serve (.wasm as application/wasm).
#
# Usage: tools/web-build.sh [BUILD_DIR]        (default build-web)
#
#   BUILD_DIR/deps     the wasm32 dependencies (tools/web-deps.sh)
#   BUILD_DIR/native   native helper programs: the desktop's font picks and the
#                      files the first screen reads, taken from the game itself
#   BUILD_DIR/cmake    the emscripten build: starfall.js + starfall.wasm, and
#                      painter.wasm (what the worker drawing the canvas runs)
#   BUILD_DIR/fonts    the desktop's fonts cut down to the game's characters
#   BUILD_DIR/site     the site
#   BUILD_DIR/logs     what the compilers said
#
# The pictures and sounds are the desktop build's (build/res); the content
# target is built there first when it is missing. Each step does only what
# changed, so a second run with nothing changed takes seconds.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-build-web}")
logs=$build/logs
content_build=$repo/build
res=$content_build/res
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
# Debian installs emcc's JavaScript helpers where a node from elsewhere does not look.
export NODE_PATH=/usr/share/nodejs
# Debian's interpreter: fonttools and the content tools are Debian's packages.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
started=$SECONDS
mkdir -p "$logs"

say() {
  printf 'web-build: [%3ds] %s\n' "$((SECONDS - started))" "$*"
}

# Runs a command with its output in logs/NAME.log; on failure shows the log's tail.
run() {
  local name=$1; shift
  if ! "$@" >"$logs/$name.log" 2>&1; then
    echo "web-build: $name failed ($*); last lines of $logs/$name.log:" >&2
    tail -n 30 "$logs/$name.log" >&2
    exit 1
  fi
}

for tool in emcmake emcc cmake ninja pyftsubset; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "web-build: $tool is missing; run tools/setup.sh" >&2
    exit 1
  fi
done

# --- content: the desktop build's resource folder ----------------------------
if [ ! -f "$res/.content-stamp" ]; then
  if [ ! -f "$content_build/build.ninja" ]; then
    say "configuring $content_build for its content"
    run content-configure cmake -S "$repo" -B "$content_build" -G Ninja
  fi
  say "building the content in $res"
  run content cmake --build "$content_build" --target content
fi

# --- wasm32 dependencies -----------------------------------------------------
bash "$repo/tools/web-deps.sh" "$build"

# Configures a build folder when it is new or this script asks for other
# settings than last time; CMake itself notices changed CMakeLists.
configure() {
  local name=$1 folder=$2; shift 2
  local settings="$*"
  if [ -f "$folder/build.ninja" ] && [ "$(cat "$folder/.web-build-settings" 2>/dev/null)" = "$settings" ]; then
    return
  fi
  say "configuring $name"
  run "$name-configure" "$@"
  echo "$settings" >"$folder/.web-build-settings"
}

# --- native helpers ------------------------------------------------------------
native=$build/native
configure native "$native" cmake -S "$repo" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSTARFALL_BUILD_TESTS=OFF -DSTARFALL_BUILD_BENCH=OFF -DSTARFALL_BUILD_CONTENT=OFF \
  -DSTARFALL_BUILD_SDL=OFF -DSTARFALL_BUILD_ANDROID=OFF -DSTARFALL_RESOURCE_DIR="$res"
say "native helpers"
run native cmake --build "$native" -j "$jobs" --target starfall_font_picks starfall_first_files

# --- the program -------------------------------------------------------------
wasm_build=$build/cmake
configure wasm "$wasm_build" emcmake cmake -S "$repo" -B "$wasm_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSTARFALL_WEB_OPTIMIZE=-O2 -DSTARFALL_WEB_DEPS_PREFIX="$build/deps/prefix" -DSTARFALL_RESOURCE_DIR=/res \
  -DSTARFALL_WERROR="${STARFALL_WERROR:-OFF}"
say "compiling starfall.wasm ($jobs jobs)"
run wasm cmake --build "$wasm_build" -j "$jobs"

# --- fonts and the first screen's files ------------------------------------
say "fonts"
run fonts "$python" "$repo/web/tools/make-fonts.py" --picks "$native/web/starfall_font_picks" \
  --out "$build/fonts"
run first-files "$native/web/starfall_first_files" "$res"
mv "$logs/first-files.log" "$build/first-files.txt"

# --- the site ----------------------------------------------------------------
site=$build/site
run site "$python" "$repo/web/tools/make-site.py" --site "$site" --program "$wasm_build/web" --res "$res" \
  --fonts "$build/fonts" --first "$build/first-files.txt"
say "$(tail -n 1 "$logs/site.log")"
run offline "$python" "$repo/web/make-offline.py" "$site"
say "$(tail -n 1 "$logs/offline.log")"

sizes=$("$python" - "$site" <<'EOF'
import gzip, sys
from pathlib import Path
try:
    import brotli
except ImportError:
    brotli = None
site = Path(sys.argv[1])
parts = []
for name in ("starfall.wasm", "starfall.js", "painter.wasm"):
    data = (site / name).read_bytes()
    text = f"{name} {len(data) / 1024:.0f} KB, gzip {len(gzip.compress(data, 9)) / 1024:.0f} KB"
    if brotli:
        text += f", brotli {len(brotli.compress(data)) / 1024:.0f} KB"
    parts.append(text)
print("; ".join(parts))
EOF
)
say "$sizes"
say "done: $site"
