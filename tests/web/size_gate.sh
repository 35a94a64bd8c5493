#!/usr/bin/env bash
# Every file the page loads, compressed as a static host would serve them,
# adds up to at most LIMIT bytes.
set -euo pipefail
site=$1 limit=$2
if [ ! -f "$site/index.html" ]; then
  echo "no browser build at $site (scripts/web --build makes it); skipping"
  exit 77
fi
total=0
for f in "$site"/*; do
  [ -f "$f" ] || continue
  n=$(gzip -9c "$f" | wc -c)
  printf '%10d  %s\n' "$n" "$(basename "$f")"
  total=$((total + n))
done
printf '%10d  in all (limit %d)\n' "$total" "$limit"
[ "$total" -le "$limit" ]
