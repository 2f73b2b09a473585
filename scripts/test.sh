#!/usr/bin/env bash
# Builds and runs every test (unit tests and scenario scripts).
# Usage: scripts/test.sh [--sanitize] [extra ctest arguments]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build"
setup=()
if [ "${1:-}" = "--sanitize" ]; then
  build="$here/build-asan"
  setup=(--sanitize)
  shift
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
"$here/scripts/setup.sh" "${setup[@]}"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 900 "$@"
