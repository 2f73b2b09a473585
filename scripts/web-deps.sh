#!/usr/bin/env bash
# What the browser build needs, each step once: Debian's emscripten and
# chromium, the source packages of SDL2, Bullet and SQLite (deb-src is added
# to apt's sources when missing), built with emscripten into
# build-web/deps/prefix. Each library is rebuilt only when its stamp is gone.
# Usage: scripts/web-deps.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$here/build-web/deps"
prefix="$deps/prefix"
logs="$deps/logs"
step_tag=web
. "$here/scripts/lib/steps.sh"

packages=(emscripten chromium dpkg-dev tcl cmake ninja-build python3 nlohmann-json3-dev libstb-dev fonts-dejavu-core)
mapfile -t missing < <(missing_packages "${packages[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  step "$logs/apt-update.log" "updating the package lists" apt_get update
  step "$logs/apt-install.log" "installing ${missing[*]}" apt_get install "${missing[@]}"
fi

sources_file=/etc/apt/sources.list.d/veloroad-deb-src.sources
add_deb_src() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    # The same archives as the binary packages, for sources only.
    sed -n 's/^Types:.*/Types: deb-src/; p' /etc/apt/sources.list.d/debian.sources | $sudo tee "$sources_file" >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $sudo tee /etc/apt/sources.list.d/veloroad-deb-src.list >/dev/null
  fi
  apt_get update
}
has_deb_src() {
  grep -qs '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources || grep -qs '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list
}

export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
mkdir -p "$deps/src" "$prefix/lib" "$prefix/include"

fetch() {  # source package name -> its unpacked folder in $src
  local name="$1"
  src=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$name-*" | head -n 1)
  if [ -z "$src" ]; then
    has_deb_src || step "$logs/deb-src.log" "adding deb-src to apt's sources" add_deb_src
    step "$logs/source-$name.log" "fetching the source package $name" \
      bash -c "cd '$deps/src' && apt-get source --only-source '$name'"
    src=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$name-*" | head -n 1)
  fi
}
jobs="$(( $(nproc) < 6 ? $(nproc) : 6 ))"

# The sources first (seconds each), then the three builds side by side:
# SDL2's configure runs its checks one at a time.
[ -f "$deps/sdl2.stamp" ] || { fetch libsdl2; sdl_src="$src"; }
[ -f "$deps/bullet.stamp" ] || { fetch bullet; bullet_src="$src"; }
[ -f "$deps/sqlite.stamp" ] || { fetch sqlite3; sqlite_src="$src"; }
pids=()

if [ ! -f "$deps/sdl2.stamp" ]; then
  src="$sdl_src"
  (
  step "$logs/sdl2.log" "building SDL2 with emscripten" bash -c "
    emcmake cmake -S '$src' -B '$deps/sdl2' -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX='$prefix' \
      -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF && cmake --build '$deps/sdl2' -j $jobs && cmake --install '$deps/sdl2'"
  touch "$deps/sdl2.stamp"
  ) &
  pids+=($!)
fi

if [ ! -f "$deps/bullet.stamp" ]; then
  src="$bullet_src"
  (
  step "$logs/bullet.log" "building Bullet with emscripten" bash -c "
    emcmake cmake -S '$src' -B '$deps/bullet' -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX='$prefix' \
      -DBUILD_SHARED_LIBS=OFF -DBUILD_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
      -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
      -DINSTALL_LIBS=ON && cmake --build '$deps/bullet' -j $jobs --target BulletDynamics BulletCollision LinearMath &&
    cp '$deps/bullet'/src/BulletDynamics/libBulletDynamics.a '$deps/bullet'/src/BulletCollision/libBulletCollision.a \
       '$deps/bullet'/src/LinearMath/libLinearMath.a '$prefix/lib/' &&
    mkdir -p '$prefix/include/bullet' && cd '$src/src' &&
    find . -name '*.h' | tar -cf - -T - | tar -xf - -C '$prefix/include/bullet'"
  touch "$deps/bullet.stamp"
  ) &
  pids+=($!)
fi

if [ ! -f "$deps/sqlite.stamp" ]; then
  src="$sqlite_src"
  (
  # The amalgamation, single-threaded; exclusive locking keeps the
  # write-ahead log's index in memory (a browser has no shared memory maps).
  step "$logs/sqlite.log" "building SQLite with emscripten" bash -c "
    mkdir -p '$deps/sqlite' && cd '$deps/sqlite' && { [ -f sqlite3.c ] || { '$src/configure' >/dev/null && make sqlite3.c; }; } &&
    emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1 &&
    emar rcs '$prefix/lib/libsqlite3.a' sqlite3.o && cp sqlite3.h sqlite3ext.h '$prefix/include/'"
  touch "$deps/sqlite.stamp"
  ) &
  pids+=($!)
fi
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
[ "$failed" -eq 0 ] || exit 1

# Header-only libraries, from the system's own packages: only these two
# folders, so no other host header can reach the browser build.
for h in nlohmann stb; do
  [ -d "$prefix/include/$h" ] || cp -r "/usr/include/$h" "$prefix/include/$h"
done
