#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the content script need,
# skipping the ones already present, so a fresh Debian machine needs nothing else.
# Also installs the browser build's toolchain and the npm packages its tests use.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev
  libfreetype-dev libfontconfig-dev libpng-dev
  libpugixml-dev nlohmann-json3-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless
  librsvg2-bin sox libsox-fmt-all vorbis-tools imagemagick python3 python3-numpy
  fonts-wqy-microhei fontconfig
  xvfb xauth x11-utils libxtst6
  # Browser build: the compiler, dpkg-source to unpack the dependencies' source
  # packages, pyftsubset to shrink the fonts, and a browser for the tests.
  emscripten dpkg-dev fonttools chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node may come from outside Debian (with npm bundled), so ask for the commands,
# not the packages: Debian's npm would fight such a node.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    sudo_cmd=()
  elif command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "setup: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci leaves node_modules/.package-lock.json behind; a lock file newer than it
# means the dependencies changed since the last install.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "setup: npm ci"
  npm ci --no-audit --no-fund --loglevel=error
fi
