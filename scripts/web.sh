#!/usr/bin/env bash
# Builds the browser game (WebAssembly + WebGL 2) into build-web/ with
# Debian's emscripten, then serves it on 127.0.0.1 and prints the address.
# SDL2, Bullet and SQLite come from Debian's source packages, built once with
# emscripten and cached in build-web/deps/.
# Usage: scripts/web.sh [--build-only] [--port N]
#   --build-only  build, do not serve
#   --port N      the port to serve on (default 8080; 0 picks a free one)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-web"
port=8080
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0; shift ;;
    --port) port="$2"; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done
step_tag=web
. "$here/scripts/lib/steps.sh"
"$here/scripts/web-deps.sh"

# emcc's JavaScript modules (acorn and the like) are Debian's; a node that is
# not Debian's own does not look there.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
jobs="$(( $(nproc) < 6 ? $(nproc) : 6 ))"
step "$build/web-configure.log" "configuring $build" \
  emcmake cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELOROAD_WEB_DEPS="$build/deps/prefix"
step "$build/web-build.log" "building $build ($jobs jobs)" cmake --build "$build" -j "$jobs"
echo "web: the site is $build/site ($(du -sh "$build/site" | cut -f1))"
[ "$serve" -eq 1 ] || exit 0
exec python3 "$here/scripts/web_serve.py" --root "$build/site" --port "$port"
