#!/bin/sh
# Installs the build into a temporary prefix and checks what a desktop and a packager rely on:
# every file in its place, the desktop entry and the metainfo valid, and a command line that
# answers without a display.
set -u
BUILD=$1
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

for f in bin/tagwright share/applications/tagwright.desktop share/metainfo/org.corvane.Tagwright.metainfo.xml \
         share/man/man1/tagwright.1 share/icons/hicolor/scalable/apps/tagwright.svg; do
  [ -s "$PREFIX/$f" ] || fail "missing $f"
done
# The live preview's engine, where the program looks for it: lib/<arch>/tagwright beside bin.
engine=$(find "$PREFIX/lib" -path '*/tagwright/libtw_previewengine.so' 2>/dev/null | head -1)
[ -n "$engine" ] && [ -s "$engine" ] || fail "missing the live preview's engine under lib/.../tagwright"
for size in 16 22 32 48 64 128 256; do
  png="$PREFIX/share/icons/hicolor/${size}x${size}/apps/tagwright.png"
  [ -s "$png" ] || { fail "missing icon ${size}x${size}"; continue; }
  # The picture is as large as the folder it is in says.
  actual=$(identify -format '%wx%h' "$png" 2>/dev/null)
  [ "$actual" = "${size}x${size}" ] || fail "icon ${size}x${size} is $actual"
done

desktop-file-validate "$PREFIX/share/applications/tagwright.desktop" | grep -v '^.*: hint:' | grep . \
  && fail "desktop-file-validate"
appstreamcli validate --no-net "$PREFIX/share/metainfo/org.corvane.Tagwright.metainfo.xml" >/dev/null \
  || fail "appstreamcli validate"
grep -q '^Exec=tagwright %f$' "$PREFIX/share/applications/tagwright.desktop" || fail "Exec line"
grep -q '^MimeType=text/html;application/xhtml+xml;$' "$PREFIX/share/applications/tagwright.desktop" \
  || fail "MimeType line"
man -l "$PREFIX/share/man/man1/tagwright.1" >/dev/null 2>&1 || groff -man -Tutf8 -z "$PREFIX/share/man/man1/tagwright.1" \
  || fail "manual page does not format"

# No display at all: the answers that need no window must not need one.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$PREFIX/bin/tagwright" "$@"; }
out=$(run --help 2>/dev/null); rc=$?
[ $rc -eq 0 ] || fail "--help exits $rc"
for word in --help --version --export-rtf -- ; do
  echo "$out" | grep -q -- "$word" || fail "--help does not name $word"
done
out=$(run --version 2>/dev/null); rc=$?
[ $rc -eq 0 ] && echo "$out" | grep -q '^Tagwright [0-9]' || fail "--version: $rc '$out'"
err=$(run --no-such-option 2>&1 >/dev/null); rc=$?
[ $rc -eq 2 ] || fail "an unknown option exits $rc"
echo "$err" | grep -q 'Usage: tagwright' || fail "an unknown option does not print the usage"
run --export-rtf only-one >/dev/null 2>&1; rc=$?
[ $rc -eq 2 ] || fail "--export-rtf with one argument exits $rc"
printf '<B>bold</B>\r\n' > "$PREFIX/page.htm"
run --export-rtf "$PREFIX/page.htm" "$PREFIX/page.rtf" || fail "--export-rtf exits $?"
head -c 5 "$PREFIX/page.rtf" | grep -q '{\\rtf' || fail "--export-rtf wrote no RTF"

[ $failures -eq 0 ] && echo "install layout, validators and command line: all right"
exit $failures
