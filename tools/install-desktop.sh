#!/usr/bin/env bash
# Installs the built game for the current user (or under PREFIX) so that it
# can be started from the desktop's application menu:
#   PREFIX/lib/starfall/starfall          the program
#   PREFIX/share/starfall/res             its pictures and sounds
#   PREFIX/bin/starfall                   a launcher that points it at them
#   PREFIX/share/applications/starfall.desktop, and the icon in the hicolor theme
#
#   tools/install-desktop.sh [PREFIX]     (default ~/.local; build first with
#                                          cmake --build build)
# Run it again to update; tools/install-desktop.sh --uninstall [PREFIX] removes it all.
set -euo pipefail
cd "$(dirname "$0")/.."

uninstall=0
if [ "${1:-}" = "--uninstall" ]; then
  uninstall=1
  shift
fi
prefix=${1:-"$HOME/.local"}
build=${STARFALL_BUILD_DIR:-build}
sizes=(32 48 64 128 256)

installed_files() {
  echo "$prefix/bin/starfall" "$prefix/share/applications/starfall.desktop" \
       "$prefix/share/icons/hicolor/scalable/apps/starfall.svg"
  for size in "${sizes[@]}"; do echo "$prefix/share/icons/hicolor/${size}x${size}/apps/starfall.png"; done
}

refresh_menus() {
  if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$prefix/share/applications" 2>/dev/null || true
  fi
  if command -v gtk-update-icon-cache >/dev/null 2>&1; then
    gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" 2>/dev/null || true
  fi
}

if [ "$uninstall" -eq 1 ]; then
  rm -f $(installed_files)
  rm -rf "$prefix/lib/starfall" "$prefix/share/starfall"
  refresh_menus
  echo "install-desktop: removed Starfall from $prefix"
  exit 0
fi

if [ ! -x "$build/desktop/starfall" ] || [ ! -d "$build/res" ]; then
  echo "install-desktop: build the game first: cmake -S . -B $build -G Ninja && cmake --build $build" >&2
  exit 1
fi

install -D -m 0755 "$build/desktop/starfall" "$prefix/lib/starfall/starfall"
rm -rf "$prefix/share/starfall/res"
mkdir -p "$prefix/share/starfall"
cp -R "$build/res" "$prefix/share/starfall/res"

mkdir -p "$prefix/bin"
cat > "$prefix/bin/starfall" <<LAUNCHER
#!/bin/sh
exec "$prefix/lib/starfall/starfall" --resources "$prefix/share/starfall/res" "\$@"
LAUNCHER
chmod 0755 "$prefix/bin/starfall"

mkdir -p "$prefix/share/applications"
sed "s|^Exec=.*|Exec=$prefix/bin/starfall|" desktop/starfall.desktop > "$prefix/share/applications/starfall.desktop"

install -D -m 0644 desktop/icons/starfall.svg "$prefix/share/icons/hicolor/scalable/apps/starfall.svg"
if command -v rsvg-convert >/dev/null 2>&1; then
  for size in "${sizes[@]}"; do
    mkdir -p "$prefix/share/icons/hicolor/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" desktop/icons/starfall.svg \
      -o "$prefix/share/icons/hicolor/${size}x${size}/apps/starfall.png"
  done
fi
refresh_menus
echo "install-desktop: Starfall is in the application menu (Games); or run $prefix/bin/starfall"
