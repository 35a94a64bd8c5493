#!/usr/bin/env bash
# Runs the page's browser tests (web/tests/browser.test.mjs) against build/web.
set -euo pipefail
root=$1 native=$2 title=${3:-}
pw="$root/build/web-tools/node_modules/playwright-core"
if [ ! -f "$root/build/web/index.html" ] || [ ! -d "$pw" ] || [ ! -x /usr/bin/chromium ]; then
  echo "no browser build or no browser (scripts/web --build and --test-tools); skipping"
  exit 77
fi
export JOVARIN_SITE="$root/build/web" JOVARIN_NATIVE="$native" PLAYWRIGHT_CORE="$pw"
# The window pass's screenshot of the title, when it ran.
if [ -n "$title" ] && [ -s "$title" ]; then export JOVARIN_NATIVE_TITLE="$title"; fi
exec node --test --test-concurrency=1 "$root/web/tests/browser.test.mjs"
