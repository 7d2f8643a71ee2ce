#!/usr/bin/env bash
# The installed game: `cmake --install` into an empty prefix that is then moved elsewhere (so
# nothing can come from the build or source tree), and the Debian package built with cpack,
# installed with apt-get, run and removed. Reuses the debug build of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/debug
[ -x "$build/clearround" ] || { echo "package test: build $build first"; exit 1; }
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The content folder the game reported in its trace.
content_of() { grep '"event":"content"' "$1" | sed 's/.*"folder":"\([^"]*\)".*/\1/'; }

echo "== install into an empty prefix, moved after installing"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/clearround share/clearround/scenes/build_list.json \
         share/applications/org.clearround.Clearround.desktop \
         share/metainfo/org.clearround.Clearround.metainfo.xml \
         share/icons/hicolor/scalable/apps/clearround.svg \
         share/icons/hicolor/256x256/apps/clearround.png; do
  [ -e "$work/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
mv "$work/prefix" "$work/moved"
(cd "$work" && ./moved/bin/clearround --headless --frames 10 --data-dir "$work/data" \
   --trace "$work/moved.jsonl")
[ "$(content_of "$work/moved.jsonl")" = "$work/moved/share/clearround" ] ||
  { echo "the moved install read its content from $(content_of "$work/moved.jsonl")"; exit 1; }
"$work/moved/bin/clearround" --check-content >/dev/null

echo "== Debian package"
rm -f "$build"/clearround_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/clearround_*.deb)
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || { echo "no library dependencies in $deb"; exit 1; }
cp "$deb" "$work/"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$work/$(basename "$deb")" >/dev/null
(cd "$work" && clearround --headless --frames 10 --data-dir "$work/data" --trace "$work/deb.jsonl")
[ "$(content_of "$work/deb.jsonl")" = /usr/share/clearround ] ||
  { echo "the package read its content from $(content_of "$work/deb.jsonl")"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate /usr/share/applications/org.clearround.Clearround.desktop
fi
$sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq clearround >/dev/null
[ ! -e /usr/bin/clearround ] && [ ! -e /usr/share/clearround ] ||
  { echo "the package left files behind"; exit 1; }
echo "== package test passed"
