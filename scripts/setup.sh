#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), then
# configures and builds. Usage: scripts/setup.sh [--sanitize] [--build-dir DIR] [--deps-only]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build"
flags=()
deps_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) build="$here/build-asan"; flags+=(-DVELOROAD_SANITIZE=ON -DVELOROAD_BENCH=OFF); shift ;;
    --build-dir) build="$2"; shift 2 ;;
    --deps-only) deps_only=1; shift ;;
    *) echo "setup.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

packages=(cmake ninja-build g++ pkg-config libbullet-dev libsqlite3-dev nlohmann-json3-dev libsdl2-dev
          libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libstb-dev fonts-dejavu-core
          libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

[ "$deps_only" -eq 0 ] || exit 0
jobs="$(nproc)"
cmake -S "$here" -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
