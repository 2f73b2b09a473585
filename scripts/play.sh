#!/usr/bin/env bash
# Builds and starts the game: a window when there is a display, otherwise the
# headless demo, which prints what happens and writes screenshots.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
exec "$here/build/veloroad" "$@"
