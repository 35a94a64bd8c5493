#!/usr/bin/env bash
# The headless game built for wasm and run under node plays exactly as the
# native binary: byte-identical state dumps on long bot runs in both modes and
# another language, and on runs that save to and load from a data folder.
set -euo pipefail
native=$1 wasm=$2 assets=$3
if [ ! -f "$wasm" ]; then
  echo "no wasm build at $wasm (scripts/web --node makes it); skipping"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
web() { node --no-experimental-fetch "$wasm" --assets "$assets" "$@"; }

failed=0
check() {
  local name=$1
  shift
  "$native" --headless "$@" --state-json "$work/$name.native.json" >/dev/null
  web --headless "$@" --state-json "$work/$name.wasm.json" >/dev/null
  if cmp -s "$work/$name.native.json" "$work/$name.wasm.json"; then
    echo "same: $name ($(wc -l <"$work/$name.native.json") dumps)"
  else
    echo "DIFFERENT: $name ($*)"
    diff <(tr , '\n' <"$work/$name.native.json") <(tr , '\n' <"$work/$name.wasm.json") | head -n 20
    failed=1
  fi
}

check story --autoplay --seed 3 --frames 12000 --state-every 100
check survival --autoplay --autoplay-mode survival --seed 2 --frames 12000 --state-every 100
check japanese --autoplay --lang J --difficulty HARD --seed 5 --frames 12000 --state-every 100
# Saved data: each build in its own folder, twice, so the second run reads
# what the first saved.
mkdir -p "$work/native-data" "$work/wasm-data"
for run in first second; do
  "$native" --headless --autoplay --seed 9 --frames 10000 --data "$work/native-data" \
    --state-json "$work/saved-$run.native.json" >/dev/null
  web --headless --autoplay --seed 9 --frames 10000 --data "$work/wasm-data" \
    --state-json "$work/saved-$run.wasm.json" >/dev/null
  if cmp -s "$work/saved-$run.native.json" "$work/saved-$run.wasm.json"; then
    echo "same: saved data, $run run"
  else
    echo "DIFFERENT: saved data, $run run"
    failed=1
  fi
done
# A link made natively, played and verified by the wasm build: it carries the
# screen, language and records, so no flag is given beside it.
"$native" --headless --autoplay --seed 6 --frames 6000 --screen 540x960 --lang F --data "$work/native-data" \
  --record "$work/run.txt" >/dev/null
"$native" --replay-link "$work/run.txt" >"$work/run.link"
"$native" --headless --play-link "$work/run.link" --state-every 100 --state-json "$work/link.native.json" >/dev/null
web --headless --play-link "$work/run.link" --state-every 100 --state-json "$work/link.wasm.json" >/dev/null
"$native" --verify "$work/run.link" >"$work/verify.native.json"
web --verify "$work/run.link" >"$work/verify.wasm.json"
for kind in link verify; do
  if [ -s "$work/$kind.native.json" ] && cmp -s "$work/$kind.native.json" "$work/$kind.wasm.json"; then
    echo "same: a native run's link, $kind"
  else
    echo "DIFFERENT: a native run's link, $kind"
    failed=1
  fi
done
if cmp -s "$work/saved-first.native.json" "$work/saved-second.native.json"; then
  echo "the second run did not see the first run's records"
  failed=1
fi
exit $failed
