#!/usr/bin/env bash
# Maps as Debian's Tiled writes them: the shipped maps re-saved through the
# real editor, in each layer format and with the features a map maker adds,
# read by `jovarin --check-map`. Skips (77) where tiled is not installed.
# Usage: tiled_resave.sh JOVARIN ASSET_DIR
set -euo pipefail
bin=$(realpath "$1") assets=$(realpath "$2")
if ! command -v tiled >/dev/null; then
  echo "SKIP: Debian's tiled is not installed (apt-get install tiled)"
  exit 77
fi
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
work=$(mktemp -d "${TEST_TMPDIR:-/tmp}/tiled_resave.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

resave() {  # resave IN OUT [tiled options]: the editor reads IN and writes OUT
  local in=$1 out=$2; shift 2
  mkdir -p "$(dirname "$out")"
  local format=${out##*.}; [ "$format" = tmj ] && format=json
  tiled "$@" --export-map "$format" "$in" "$out" >/dev/null 2>"$work/tiled.err" ||
    { bad "tiled could not re-save $in: $(cat "$work/tiled.err")"; return 1; }
}

# What the game makes of a map, less its name: the layers and their tiles.
layers() { "$bin" --check-map "$1" 2>/dev/null | sed -n '/^layers /,/^object groups /p'; }

# check MAP CODE [WARNING]: --check-map --strict exits CODE, its output names WARNING.
check() {
  local map=$1 want=$2 says=${3:-} code=0
  "$bin" --check-map "$map" --strict >"$work/out" 2>"$work/err" || code=$?
  [ "$code" = "$want" ] || bad "$map: --check-map --strict exits $code, not $want: $(cat "$work/err")"
  if [ -n "$says" ] && ! grep -qF -- "$says" "$work/err"; then bad "$map: no line says \"$says\": $(cat "$work/err")"; fi
}

# 1. Every shipped map, re-saved into another folder: Tiled writes an image
#    path out of that folder, and the game still finds its own image.
for m in "$assets"/*.tmx; do
  n=$(basename "$m" .tmx)
  resave "$m" "$work/saved/$n.tmx" || continue
  check "$work/saved/$n.tmx" 0
  [ "$(layers "$work/saved/$n.tmx")" = "$(layers "$m")" ] || bad "$n re-saved reads other tiles"
done

# 2. Each layer format Tiled writes, on an arena, a tablet arena and a frame.
#    Tiled keeps the format of the map it reads, so the input is re-encoded
#    first and the editor's own output is what is checked.
for n in scene0 scene6_pad window; do
  for f in csv base64 zlib gzip zstd xml; do
    d="$work/in-$f"; mkdir -p "$d"; cp "$assets"/*.png "$d/"
    python3 - "$assets/$n.tmx" "$d/$n.tmx" "$f" <<'PY'
import base64, ctypes, gzip, re, struct, sys, zlib
src, dst, fmt = sys.argv[1:]
xml = open(src, encoding="utf-8").read()
def zstd(raw):
    lib = ctypes.CDLL("libzstd.so.1")
    lib.ZSTD_compressBound.restype = ctypes.c_size_t
    lib.ZSTD_compress.restype = ctypes.c_size_t
    out = ctypes.create_string_buffer(lib.ZSTD_compressBound(len(raw)))
    n = lib.ZSTD_compress(out, len(out), raw, len(raw), 3)
    return out.raw[:n]
def recode(m):
    gids = struct.unpack("<%dI" % (len(raw := gzip.decompress(base64.b64decode(m.group(1)))) // 4), raw)
    if fmt == "csv": return '<data encoding="csv">\n' + ",".join(map(str, gids)) + "\n</data>"
    if fmt == "xml": return "<data>" + "".join('<tile gid="%d"/>' % g for g in gids) + "</data>"
    body = {"base64": raw, "zlib": zlib.compress(raw), "gzip": gzip.compress(raw), "zstd": zstd(raw)}[fmt]
    comp = "" if fmt == "base64" else ' compression="%s"' % fmt
    return '<data encoding="base64"%s>%s</data>' % (comp, base64.b64encode(body).decode())
xml = re.sub(r'<data encoding="base64" compression="gzip">\s*([^<]*?)\s*</data>', recode, xml)
open(dst, "w", encoding="utf-8").write(xml)
PY
    resave "$d/$n.tmx" "$work/out-$f/$n.tmx" || continue
    want=$f; [ "$f" = base64 ] && want='encoding="base64">'
    grep -q -- "$want" "$work/out-$f/$n.tmx" || [ "$f" = xml ] || bad "$n: tiled did not write $f layers"
    check "$work/out-$f/$n.tmx" 0
    [ "$(layers "$work/out-$f/$n.tmx")" = "$(layers "$assets/$n.tmx")" ] || bad "$n in $f reads other tiles"
  done
done

# 3. What a map maker adds in the editor, on scene0: each draws as Tiled shows
#    it or gets the one line that says what to change.
feature() {  # feature NAME CODE WARNING SED-SCRIPT
  local d="$work/feat-$1"; mkdir -p "$d"; cp "$assets"/*.png "$d/"
  sed -e "$4" "$assets/scene0.tmx" >"$d/scene0.tmx"
  resave "$d/scene0.tmx" "$work/featout-$1/scene0.tmx" || return 0
  check "$work/featout-$1/scene0.tmx" "$2" "$3"
}
img='<imagelayer id="90" name="sketch"><image source="house.png" width="171" height="137"/></imagelayer>'
feature image-layer-on-top 1 'image layer "sketch": the game draws no image layers' "s#</map>#$img</map>#"
feature hidden-image-layer 0 '' "s#</map>#${img/name=\"sketch\"/name=\"sketch\" visible=\"0\"}</map>#"
feature hidden-group 0 '' 's#<layer name="furniture"#<group name="old" visible="0"><layer name="furniture"#; s#</map>#</group></map>#'
feature transparent-colour 0 '' 's#<image source="house.png"#<image source="house.png" trans="ff00ff"#'
grep -q 'image house.png transparent ff00ff' <("$bin" --check-map "$work/featout-transparent-colour/scene0.tmx" 2>&1) ||
  bad "the transparent colour Tiled kept is not read"
layers "$work/featout-hidden-group/scene0.tmx" | grep -q '"furniture" size 15x24 visible no' ||
  bad "the layer of the hidden group Tiled wrote is not hidden"
feature offset 1 'drawn at an offset' 's#<layer name="floor"#<layer name="floor" offsetx="4" offsety="4"#'
feature tint 1 'tinted' 's#<layer name="floor"#<layer name="floor" tintcolor="\#ff0000"#'
feature parallax 1 'parallax factor' 's#<layer name="floor"#<layer name="floor" parallaxx="0.5"#'
feature infinite 1 'the map is infinite' 's#<map version="1.0"#<map version="1.0" infinite="1"#'
feature isometric 1 'the game draws every map orthogonal' 's#orientation="orthogonal"#orientation="isometric"#'
feature tile-offset 1 'drawn with a tile offset' 's#<image source="house.png"#<tileoffset x="0" y="4"/><image source="house.png"#'
feature collection 1 'is a collection of images' 's#</map>#<tileset firstgid="900" name="props" tilewidth="16" tileheight="16" tilecount="1" columns="0"><grid orientation="orthogonal" width="1" height="1"/><tile id="0"><image width="171" height="137" source="house.png"/></tile></tileset></map>#'
# Tiled's own JSON format: refused with the line that says to save as TMX.
mkdir -p "$work/json" && cp "$assets"/*.png "$work/json/"
if resave "$assets/scene0.tmx" "$work/json/scene0.tmj"; then
  check "$work/json/scene0.tmj" 1 'File → Save As…'
fi
# A tileset kept in a .tsx file, as Tiled makes by default: refused, and read
# once the editor embeds it on export into another folder.
d="$work/tsx"; mkdir -p "$d"; cp "$assets"/*.png "$d/"
python3 - "$assets/scene3.tmx" "$d" <<'PY'
import re, sys
src, d = sys.argv[1:]
xml = open(src, encoding="utf-8").read()
m = re.search(r'<tileset firstgid="1"([^>]*)>(.*?)</tileset>', xml, re.S)
open(d + "/house.tsx", "w").write('<?xml version="1.0" encoding="UTF-8"?>\n<tileset version="1.8"%s>%s</tileset>\n'
                                  % (m.group(1), m.group(2)))
open(d + "/scene3.tmx", "w").write(xml[:m.start()] + '<tileset firstgid="1" source="house.tsx"/>' + xml[m.end():])
PY
if resave "$d/scene3.tmx" "$work/tsxout/scene3.tmx"; then check "$work/tsxout/scene3.tmx" 1 "no tileset is embedded"; fi
if resave "$d/scene3.tmx" "$work/embed/scene3.tmx" --embed-tilesets; then
  check "$work/embed/scene3.tmx" 0
  [ "$(layers "$work/embed/scene3.tmx")" = "$(layers "$assets/scene3.tmx")" ] || bad "scene3 embedded reads other tiles"
fi

[ "$fail" = 0 ] && echo "all maps re-saved by $(tiled --version 2>/dev/null | head -n1) read as Tiled shows them"
exit "$fail"
