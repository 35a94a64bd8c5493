#!/usr/bin/env bash
# Checks a built Debian package as a player's machine would get it: unpacked
# into a temporary root, the installed binary plays on the installed assets
# alone (from the package's prefix and from a moved one), the desktop entry,
# metainfo and man page validate, every version agrees, lintian finds no error
# or warning, and a second build of the same tree is the same file.
# Usage: tests/package/check_package.sh DIR/jovarin_<version>_<arch>.deb [SECOND.deb]
# (the screenshots the metainfo names are expected in DIR/screenshots).
set -euo pipefail
deb=$(realpath "$1")
again=${2:-}
shots=$(dirname "$deb")/screenshots
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
# WxH of a PNG (its header holds them as big-endian words at bytes 16 and 20), empty if unreadable.
png_size() { od -An -tu1 -j16 -N8 "$1" 2>/dev/null | awk 'NF == 8 {print $3*256+$4 "x" $7*256+$8}' || true; }

version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
name=$(dpkg-deb -f "$deb" Package)
if [ "$(basename "$deb")" = "jovarin_${version}_${arch}.deb" ] && [ "$name" = jovarin ]; then
  pass "package name $(basename "$deb")"
else
  fail "package $name $version $arch is named $(basename "$deb")"
fi
depends=$(dpkg-deb -f "$deb" Depends)
before=$failures
# libcurl is opened at run time, so dpkg-shlibdeps cannot see it.
for p in libsdl2-2.0-0 libopenal1 libsqlite3-0 libtinyxml2- zlib1g libpng16-16 unifont libgl1 libcurl4; do
  grep -qE "(^|, )${p}" <<<"$depends" || fail "Depends names no $p: $depends"
done
[ "$failures" = "$before" ] && pass "dependencies: $depends"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg -x "$deb" "$tmp/root"
usr=$tmp/root/usr

got=$("$usr/games/jovarin" --version)
[ "$got" = "jovarin $version" ] && pass "--version: $got" || fail "--version says '$got', the package $version"

# The desktop entry: valid, its command installed, its icon at every size.
desktop=$(ls "$usr"/share/applications/*.desktop)
desktop-file-validate "$desktop" && pass "desktop-file-validate $(basename "$desktop")" ||
  fail "desktop-file-validate $(basename "$desktop")"
exec_cmd=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$usr/games/$exec_cmd" ] || fail "the desktop entry runs '$exec_cmd', not in usr/games"
icon=$(sed -n 's/^Icon=//p' "$desktop")
before=$failures
for size in 16 22 24 32 48 64 128 256 512; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  dims=$(png_size "$png")
  [ "$dims" = "${size}x${size}" ] || fail "icon $icon at $size is '${dims:-missing}'"
done
[ "$failures" = "$before" ] && pass "icon $icon at every size"

# The metainfo: valid, the same version, its screenshots made at their sizes.
metainfo=$(ls "$usr"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.log" 2>&1 && pass "appstreamcli validate" ||
  { cat "$tmp/appstream.log" >&2; fail "appstreamcli validate $(basename "$metainfo")"; }
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")<" "$metainfo" ||
  fail "the metainfo launches no $(basename "$desktop")"
while read -r w h url; do
  png="$shots/$(basename "$url")"
  dims=$(png_size "$png")
  [ "$dims" = "${w}x${h}" ] && pass "screenshot $(basename "$url") ${dims}" ||
    fail "screenshot $png is '${dims:-missing}', the metainfo says ${w}x${h}"
done < <(sed -n 's/.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\([^<]*\)<.*/\1 \2 \3/p' "$metainfo")

# The man page: clean roff, and every option of --help in it.
man="$usr/share/man/man6/jovarin.6.gz"
if [ -f "$man" ]; then
  before=$failures
  warnings=$(zcat "$man" | groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "the man page has roff warnings: $warnings"
  for flag in $("$usr/games/jovarin" --help | grep -o '^  --[a-z0-9-]*'); do
    zcat "$man" | grep -qF -- "${flag//-/\\-}" || fail "the man page lacks $flag"
  done
  [ "$failures" = "$before" ] && pass "man page"
else
  fail "no man page at usr/share/man/man6/jovarin.6.gz"
fi

# Lintian, pedantic: no error and no warning (the infos left are explained in
# the README).
if command -v lintian >/dev/null; then
  lintian -EvI --pedantic "$deb" >"$tmp/lintian.log" 2>&1 || true
  if grep -qE '^(E|W): ' "$tmp/lintian.log"; then
    grep -E '^(E|W): ' "$tmp/lintian.log" >&2
    fail "lintian finds errors or warnings"
  else
    pass "lintian: $(grep -cE '^[IPX]: ' "$tmp/lintian.log") infos, no error or warning"
  fi
else
  fail "lintian is not installed"
fi

# Reproducible: the same tree built again gives the same bytes.
if [ -n "$again" ]; then
  cmp -s "$deb" "$again" && pass "a second build is byte-identical" ||
    fail "a second build differs: $(cmp "$deb" "$again" 2>&1 | head -n1)"
fi

# What the package holds: the sounds as Ogg Vorbis only, one for each WAVE
# the cue sheet names, the docs, and the texts of the desktop files in the
# game's eight languages.
share=$usr/share/jovarin
before=$failures
[ -z "$(find "$share" -name '*.wav')" ] || fail "WAVE files in the package: $(find "$share" -name '*.wav' | head -n3)"
while read -r file; do
  [ -s "$share/${file%.wav}.ogg" ] || fail "no ${file%.wav}.ogg for the cue sheet's $file"
done < <(awk '{for (i = 1; i <= NF; i++) if ($i ~ /\.wav$/) print $i}' "$share/CueSheet_0.cues")
[ "$failures" = "$before" ] && pass "sounds: $(find "$share" -name '*.ogg' | wc -l) Ogg Vorbis files"
# In a window (a virtual display, OpenAL's null device) the installed game
# loads every sound from its Ogg file: a cue it cannot load is a log line.
if command -v xvfb-run >/dev/null; then
  ALSOFT_DRIVERS=null timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$usr/games/jovarin" \
    --frames 60 --verbose --data "$tmp/window-data" >"$tmp/window.log" 2>&1 || fail "the window run exits $?"
  if grep -E '^sound: ' "$tmp/window.log" >&2; then fail "the installed sounds do not all load"; else
    pass "a window run loads every sound"; fi
fi
size=$(dpkg-deb -f "$deb" Installed-Size)
[ "$size" -lt 6000 ] && pass "installed size $size KB" || fail "installed size $size KB, over 6 MB"
for f in copyright changelog.gz maps.md; do
  [ -s "$usr/share/doc/jovarin/$f" ] || fail "no /usr/share/doc/jovarin/$f"
done
before=$failures
for l in ja zh_CN zh_TW es fr de it; do
  grep -q "^Comment\[$l\]=" "$desktop" || fail "the desktop entry has no Comment[$l]"
  grep -q "<summary xml:lang=\"$l\">" "$metainfo" || fail "the metainfo has no summary in $l"
done
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo's licence is not MIT"
[ "$failures" = "$before" ] && pass "desktop entry and metainfo in eight languages"

# The game on the installed assets only, from the package's prefix and from a
# moved one; any asset it cannot load is a line in the verbose log.
play() {
  local prefix=$1 before=$failures
  "$prefix/games/jovarin" --headless --frames 300 --autoplay --verbose \
    --state-json "$tmp/state.json" 2>"$tmp/play.log" || { fail "$prefix: exit $?"; return; }
  grep -qxF "jovarin: assets from $prefix/share/jovarin" "$tmp/play.log" ||
    fail "$prefix: $(grep 'assets from' "$tmp/play.log" || echo 'no asset folder named')"
  if grep -E 'missing|cannot|not found' "$tmp/play.log" >&2; then fail "$prefix: assets could not load"; fi
  grep -q '"scene":"FieldScene"' "$tmp/state.json" && grep -q '"started":true' "$tmp/state.json" ||
    fail "$prefix: the bot did not reach a started stage: $(head -c 300 "$tmp/state.json")"
  if [ "$failures" = "$before" ]; then pass "headless play from $prefix"; fi
}
play "$usr"
mv "$usr" "$tmp/moved"
play "$tmp/moved"

if [ "$failures" -gt 0 ]; then
  echo "package check: $failures failure(s)" >&2
  exit 1
fi
echo "package check: all passed"
