#!/usr/bin/env bash
# Sets everything up and runs every test: the normal build, the browser build
# in headless chromium, then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)

build_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

echo "== build and tests =="
build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARFALL_WERROR=ON
echo "== browser build and tests (headless chromium, against the native runner above) =="
STARFALL_WERROR=ON bash tools/web-build.sh build-web
node tests/web/run.mjs
echo "== fuzzing the parsers (libFuzzer, bounded time) =="
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARFALL_FUZZ=ON -DSTARFALL_WERROR=ON \
  -DSTARFALL_BUILD_TESTS=OFF -DSTARFALL_BUILD_BENCH=OFF -DSTARFALL_BUILD_SDL=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_all
(cd build-fuzz && ctest --output-on-failure -j "$jobs" -R '^fuzz_')
echo "== sanitizers (address, undefined) =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DSTARFALL_SANITIZE=ON -DSTARFALL_BUILD_BENCH=OFF -DSTARFALL_WERROR=ON
