#!/usr/bin/env bash
# Sets everything up, builds and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target starfall
exec ./build/desktop/starfall "$@"
