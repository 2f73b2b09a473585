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
. "$here/scripts/lib/steps.sh"
logs="$here/.cache/setup"
mapfile -t missing < <(missing_packages "${packages[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  step "$logs/apt-update.log" "updating the package lists" apt_get update
  step "$logs/apt-install.log" "installing ${missing[*]}" apt_get install "${missing[@]}"
fi

[ "$deps_only" -eq 0 ] || exit 0
jobs="$(nproc)"
step "$build/setup-configure.log" "configuring $build" cmake -S "$here" -B "$build" -G Ninja "${flags[@]}"
step "$build/setup-build.log" "building $build ($jobs jobs)" cmake --build "$build" -j "$jobs"
