#!/usr/bin/env bash
# Runs the page's online test (web/tests/online.test.mjs): headless Chromium
# against a jovarin-server it starts on loopback, with build/web at its origin.
set -euo pipefail
root=$1 native=$2 server=$3
pw="$root/build/web-tools/node_modules/playwright-core"
if [ ! -f "$root/build/web/index.html" ] || [ ! -d "$pw" ] || [ ! -x /usr/bin/chromium ]; then
  echo "no browser build or no browser (scripts/web --build and --test-tools); skipping"
  exit 77
fi
export JOVARIN_SITE="$root/build/web" JOVARIN_NATIVE="$native" JOVARIN_SERVER="$server" \
  JOVARIN_WWW="$root/server/www" PLAYWRIGHT_CORE="$pw"
exec node --test --test-concurrency=1 "$root/web/tests/online.test.mjs"
