#!/usr/bin/env bash
# Builds the browser build's C/C++ dependencies for wasm32 with Debian's emscripten,
# from Debian's own source packages, into BUILD_DIR/deps/prefix (include/, lib/).
# Emscripten's ports download their sources from the internet, which this machine
# cannot reach, and they would not match the versions the desktop build uses.
#
# Usage: tools/web-deps.sh BUILD_DIR        (e.g. tools/web-deps.sh build-web)
#
# A second run does nothing: the prefix carries a stamp with the hash of this
# script, of its check program and of the emscripten version, so editing either
# (flags, versions) or a new compiler rebuilds everything. Downloaded source
# packages and apt's private lists are kept and reused across rebuilds.
# The machine's apt setup is only read, never written: apt gets a private sources
# list, lists and cache directory under BUILD_DIR/deps/apt.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi

script=$(realpath "$0")
check_source=$(dirname "$script")/web-deps-check.cpp
build=$(realpath -m "$1")
deps=$build/deps
prefix=$deps/prefix
logs=$deps/logs
stamp=$prefix/.stamp

mkdir -p "$deps"
# CMake runs this at configure time; two configures of one tree must not build
# into the same prefix at once.
exec 9>"$deps/.lock"
flock 9

hash=$({
  cat "$script" "$check_source"
  dpkg-query -W -f='${Version}' emscripten 2>/dev/null || true
} | sha256sum | cut -d' ' -f1)

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$hash" ]; then
  echo "web-deps: up to date ($prefix)"
  exit 0
fi

# Upstream versions the browser build is written against, as Debian's source
# packages in the release's main suite carry them. The Debian revision is taken
# from the main suite: the security and updates suites may list versions whose
# files the archive at hand does not have.
declare -A pins=(
  [zlib]=1.2.13
  [libpng1.6]=1.6.39
  [freetype]=2.12.1
  [pugixml]=1.13
  [nlohmann-json3]=3.11.2
)

jobs=$(nproc)
# Debian installs emcc's JavaScript helpers where a node from elsewhere does not look.
export NODE_PATH=/usr/share/nodejs
started=$SECONDS

for tool in emcc em++ emar emnm emcmake cmake ninja node apt-get dpkg-source; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "web-deps: $tool is missing; run tools/setup.sh" >&2
    exit 1
  fi
done

rm -rf "$logs" "$deps/work" "$prefix"
mkdir -p "$logs" "$deps/work" "$deps/src" "$prefix/include" "$prefix/lib"

# Runs a command with its output in logs/NAME.log; on failure shows the log's tail.
run() {
  local name=$1; shift
  if ! "$@" >>"$logs/$name.log" 2>&1; then
    echo "web-deps: $name failed ($*); last lines of $logs/$name.log:" >&2
    tail -n 40 "$logs/$name.log" >&2
    exit 1
  fi
}

say() {
  printf 'web-deps: [%3ds] %s\n' "$((SECONDS - started))" "$*"
}

# --- Debian source packages --------------------------------------------------

apt_dir=$deps/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=-"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
)

# Prints a deb-src line for every deb or deb-src entry apt is configured with, from
# one-line .list files and deb822 .sources files alike. Only signed-by (a key file
# or fingerprint) and trusted are carried over; an inline key block cannot be
# written on one line, and the keys in trusted.gpg.d then still apply.
debsrc_lines() {
  local list parts
  eval "$(apt-config shell list Dir::Etc::SourceList/f parts Dir::Etc::SourceParts/d)"
  {
    for f in "$list" "$parts"*.list; do
      if [ -f "$f" ]; then cat "$f"; fi
    done
  } | sed -e 's/#.*//' | awk '
    $1 == "deb" || $1 == "deb-src" { $1 = "deb-src"; print }'
  for f in "$parts"*.sources; do
    if [ ! -f "$f" ]; then continue; fi
    awk '
      function flush(   i, j, n, m, u, s, opts) {
        if (types ~ /(^| )deb(-src)?( |$)/ && tolower(enabled) != "no" && uris != "") {
          opts = ""
          if (signed != "" && !inline) opts = opts " signed-by=" signed
          if (tolower(trusted) == "yes") opts = opts " trusted=yes"
          if (opts != "") opts = "[" substr(opts, 2) "] "
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (i = 1; i <= n; i++)
            for (j = 1; j <= m; j++)
              print "deb-src " opts u[i] " " s[j] (comps == "" ? "" : " " comps)
        }
        types = uris = suites = comps = signed = trusted = enabled = field = ""
        inline = 0
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { if (field == "signed-by") inline = 1; next }
      {
        field = tolower($0); sub(/:.*/, "", field)
        value = $0; sub(/^[^:]*:[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
        if (field == "types") types = value
        else if (field == "uris") uris = value
        else if (field == "suites") suites = value
        else if (field == "components") comps = value
        else if (field == "signed-by") signed = value
        else if (field == "trusted") trusted = value
        else if (field == "enabled") enabled = value
      }
      END { flush() }' "$f"
  done
}

debsrc_lines | awk '!seen[$0]++' >"$apt_dir/sources.list.new"
if [ ! -s "$apt_dir/sources.list.new" ]; then
  echo "web-deps: no Debian sources found in the apt configuration" >&2
  exit 1
fi
# The lists are refreshed only when the sources changed or were never fetched:
# Debian's source indices are large and the pinned versions do not move within a release.
if ! cmp -s "$apt_dir/sources.list.new" "$apt_dir/sources.list" \
    || ! ls "$apt_dir/lists/"*Sources* >/dev/null 2>&1; then
  mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
  say "apt-get update (private source lists)"
  # A third-party repository without sources must not stop the build; a missing
  # Debian index shows up below as a package that cannot be found.
  apt-get "${apt_opts[@]}" update >>"$logs/apt-update.log" 2>&1 \
    || echo "web-deps: apt-get update reported errors, see $logs/apt-update.log" >&2
else
  rm "$apt_dir/sources.list.new"
fi

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

# Prints the Debian version of source package $1 in the main suite whose upstream
# version is $2 (a Debian suffix like .dfsg or +dfsg is allowed, a longer number is
# not). The main suite is the one named like the release; on a machine whose
# sources say "testing" or "stable" instead, it is the one without a dash.
pick_version() {
  local pkg=$1 want=$2
  apt-cache "${apt_opts[@]}" madison "$pkg" 2>/dev/null | awk -F' *[|] *' -v want="$want" -v release="$codename" '
    $3 ~ /Sources$/ {
      split($3, where, " "); suite = where[2]; sub(/\/.*/, "", suite)
      up = $2; sub(/^[0-9]+:/, "", up); sub(/-[^-]*$/, "", up)
      if (index(up, want) != 1 || substr(up, length(want) + 1) ~ /^([0-9]|\.[0-9])/) next
      if (suite == release && named == "") named = $2
      if (suite !~ /-/ && undashed == "") undashed = $2
    }
    END { print (named != "" ? named : undashed) }'
}

# Unpacks source package $1 (Debian's patches applied) into work/$1 and records
# the version in the prefix, so a build can tell what it links against.
fetch() {
  local pkg=$1 ver dsc
  ver=$(pick_version "$pkg" "${pins[$pkg]}")
  if [ -z "$ver" ]; then
    echo "web-deps: no $pkg ${pins[$pkg]} in the ${codename:-main} suite's sources" >&2
    echo "web-deps: apt-cache madison $pkg says:" >&2
    apt-cache "${apt_opts[@]}" madison "$pkg" >&2 || true
    exit 1
  fi
  dsc=$deps/src/${pkg}_${ver#*:}.dsc
  # The marker is written only after apt-get has every file of the package, so
  # an interrupted download is fetched again.
  if [ ! -f "$dsc.complete" ]; then
    say "fetching $pkg $ver"
    (cd "$deps/src" && run "fetch-$pkg" apt-get "${apt_opts[@]}" source --download-only "$pkg=$ver")
    touch "$dsc.complete"
  fi
  run "fetch-$pkg" dpkg-source -x "$dsc" "$deps/work/$pkg"
  # dpkg-source copies the upstream tarballs next to the tree it unpacks.
  rm -f "$deps/work/${pkg}_"*
  echo "$pkg $ver" >>"$prefix/versions.txt"
}

for pkg in zlib libpng1.6 freetype pugixml nlohmann-json3; do
  fetch "$pkg"
done
say "sources unpacked"

# --- Libraries ---------------------------------------------------------------

# -Oz for the C libraries: against -O2 it takes 110 KB (30 KB compressed) off a
# program linking all of them, and decoding pictures and rendering glyphs is as
# fast. pugixml parses a quarter slower at -Oz, so the C++ stays at -O2.
cflags="-Oz -DNDEBUG"
# Without exception handling emscripten drops pugixml's catch blocks (it catches
# failed allocations) and the clean-up of its frames when an exception leaves it.
# The browser's own (wasm) exceptions, as the game's: the two kinds do not link.
cxxflags="-O2 -DNDEBUG -fwasm-exceptions"

cmake_lib() {
  local name=$1 src=$2; shift 2
  local bld=$deps/work/$name-build
  run "$name" emcmake cmake -S "$src" -B "$bld" -G Ninja --no-warn-unused-cli \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$cflags" -DCMAKE_CXX_FLAGS_RELEASE="$cxxflags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  run "$name" cmake --build "$bld" -j "$jobs"
  run "$name" cmake --install "$bld"
  say "$name built"
}

# zlib's CMake project wants win32/ files that Debian's tarball leaves out, and
# the library is just its fifteen .c files.
build_zlib() {
  local src=$deps/work/zlib obj=$deps/work/zlib-build
  mkdir -p "$obj"
  local units=(adler32 compress crc32 deflate gzclose gzlib gzread gzwrite
               infback inffast inflate inftrees trees uncompr zutil)
  # Without HAVE_UNISTD_H the gz* files call lseek(), read() and close() undeclared,
  # which emcc makes an error.
  # shellcheck disable=SC2086  # cflags is a list of flags
  run zlib xargs -P "$jobs" -I{} emcc $cflags -DHAVE_UNISTD_H -c "$src/{}.c" -o "$obj/{}.o" \
    < <(printf '%s\n' "${units[@]}")
  local objs=("${units[@]/#/$obj/}")
  run zlib emar rcs "$prefix/lib/libz.a" "${objs[@]/%/.o}"
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  say "zlib built"
}

zlib_args=(-DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a")

build_zlib
# Most of the time goes into CMake's configure checks, each a serial chain of
# emcc runs, so the three projects configure and build side by side.
pids=()
# Emscripten calls its processor x86, and libpng would then compile its SSE filters.
cmake_lib libpng "$deps/work/libpng1.6" "${zlib_args[@]}" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF &
pids+=($!)
cmake_lib freetype "$deps/work/freetype" "${zlib_args[@]}" \
  -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON &
pids+=($!)
cmake_lib pugixml "$deps/work/pugixml" -DPUGIXML_BUILD_TESTS=OFF &
pids+=($!)
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
if [ "$failed" -ne 0 ]; then
  exit 1
fi
# nlohmann-json is headers only; its CMake project would only copy them.
cp -r "$deps/work/nlohmann-json3/include/nlohmann" "$prefix/include/"
say "nlohmann-json headers copied"

# A throw from pugixml reaches the caller either way, so the check program cannot
# tell; the archive can: code built with wasm exceptions names the feature.
if ! grep -a -q exception-handling "$prefix/lib/libpugixml.a"; then
  echo "web-deps: libpugixml.a was built without wasm exception handling" >&2
  exit 1
fi
# A link of everything plus a run under node; -O0 keeps the link to a second.
check_js=$deps/work/check/web-deps-check.js
mkdir -p "$(dirname "$check_js")"
run check em++ -std=c++20 -O0 -fwasm-exceptions "$check_source" -o "$check_js" \
  -I"$prefix/include" -I"$prefix/include/freetype2" \
  -DEXPECT_ZLIB="\"${pins[zlib]}\"" -DEXPECT_PNG="\"${pins[libpng1.6]}\"" \
  -DEXPECT_FREETYPE="\"${pins[freetype]}\"" -DEXPECT_PUGIXML="\"${pins[pugixml]}\"" \
  -DEXPECT_JSON="\"${pins[nlohmann-json3]}\"" \
  "$prefix/lib/libpng16.a" "$prefix/lib/libfreetype.a" "$prefix/lib/libpugixml.a" "$prefix/lib/libz.a"
# Node 20's fetch makes emscripten's loader try to fetch the wasm file by URL.
run check node --no-experimental-fetch "$check_js"
say "$(tail -n 1 "$logs/check.log")"

echo "$hash" >"$stamp"
say "done: $prefix"
