#!/usr/bin/env bash
# The native window's title frame the browser test compares the page with,
# taken while the machine is quiet (scripts/test runs this in its window pass):
# the window's clock is real time, so a loaded machine shifts its animations.
set -euo pipefail
native=$1 out=$2
if [ -z "${DISPLAY:-}" ]; then
  echo "no display; skipping"
  exit 77
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$(dirname "$out")"
"$native" --seed 1 --window 360x640 --data "$data" --frames 202 --screenshot "200:$out" >/dev/null
test -s "$out"
