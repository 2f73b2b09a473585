#!/usr/bin/env bash
# Writes the gallery of pictures (every scene, a ride through each place and
# endless mode, the shop, the panels, the icons) into docs/gallery/.
# Usage: scripts/gallery.sh [BUILD_DIR]   (default build/)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
cmake --build "$build" --target veloroad_gallery -j "${JOBS:-6}"
rm -rf "$here/docs/gallery"
"$build/veloroad_gallery" "$here/docs/gallery"
