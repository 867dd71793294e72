#!/usr/bin/env bash
# Sets everything up, builds and starts the game in a window.
# With --web [--host ADDR] [--port N]: builds the browser version instead and
# serves it (on 127.0.0.1:8640 unless told otherwise) for a browser to open.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--web" ]; then
  shift
  serve_args=()
  while [ $# -gt 0 ]; do
    case $1 in
      --host|--port)
        [ $# -ge 2 ] || { echo "play: $1 needs a value" >&2; exit 2; }
        serve_args+=("$1" "$2"); shift 2 ;;
      *) echo "usage: tools/play.sh --web [--host ADDR] [--port N]" >&2; exit 2 ;;
    esac
  done
  bash tools/setup.sh
  bash tools/web-build.sh build-web
  exec python3 tools/serve-web.py build-web/site "${serve_args[@]}"
fi
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target starfall
exec ./build/desktop/starfall "$@"
