#!/usr/bin/env bash
# Builds the browser game (scripts/web.sh --build-only, which installs what
# it needs) and runs the browser test: Debian's chromium, headless, as a
# phone (tests/web/browser_test.mjs). Screenshots go to build-web/browser-test/.
# Usage: scripts/web-test.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/web.sh" --build-only
echo "web: browser test (chromium headless, 412x915 at device scale 2.625, touch)"
exec node "$here/tests/web/browser_test.mjs" --site "$here/build-web/site" --out "$here/build-web/browser-test"
