#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each one on its seed corpus for a fixed time.
# Usage: scripts/fuzz.sh [--seconds N] [--jobs N] [TARGET...]
#   --seconds N   time per target (default 25)
#   --jobs N      parallel fuzzing processes per target (default 1)
#   TARGET        settings, remote_config, progress_store, scenario, command_line, course,
#                 road_kinds (default: every target)
# New inputs found go to build-fuzz/corpus/<target>/, never into the committed
# seeds; a crash, leak, hang (over 10 s for one input) or sanitizer report
# leaves its input in build-fuzz/artifacts/<target>/ and fails the run.
# fuzz/<target>.dict is the target's dictionary, fuzz/<target>.options its extra flags.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-fuzz"
seconds=25
jobs=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -*) echo "fuzz.sh: unknown option '$1'" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

"$here/scripts/setup.sh" --deps-only
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DVELOROAD_FUZZ=ON -DVELOROAD_WINDOW=OFF \
  -DVELOROAD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$bin" | sed 's/^fuzz_//')"); done
fi

# The targets' scratch folders live in memory where it can (the store target
# syncs its files to disk at every input), in a folder of this build folder's
# own, so runs from other checkouts at the same time never touch it.
# libFuzzer ends without running exit handlers, so each run clears the last
# one's, and removes its own when all pass.
scratch_root=/dev/shm
[ -d "$scratch_root" ] && [ -w "$scratch_root" ] || scratch_root="$build"
export TMPDIR="$scratch_root/veloroad-fuzz-$(printf '%s' "$build" | cksum | cut -d' ' -f1)"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
for t in "${targets[@]}"; do
  bin="$build/fuzz/fuzz_$t"
  seeds="$here/fuzz/corpus/$t"
  [ -x "$bin" ] || { echo "fuzz.sh: no target '$t'" >&2; exit 2; }
  [ -d "$seeds" ] || { echo "fuzz.sh: no seed corpus $seeds" >&2; exit 2; }
  work="$build/corpus/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$work" "$artifacts"
  extra=()
  [ -f "$here/fuzz/$t.dict" ] && extra+=(-dict="$here/fuzz/$t.dict")
  # fuzz/<target>.options: extra libFuzzer flags, one a line.
  [ -f "$here/fuzz/$t.options" ] && while read -r flag; do extra+=("$flag"); done <"$here/fuzz/$t.options"
  [ "$jobs" -gt 1 ] && extra+=(-jobs="$jobs" -workers="$jobs")
  # The test suite's scenario scripts and the game's own courses are seeds too.
  [ "$t" = scenario ] && extra+=("$here/tests/scenarios")
  [ "$t" = course ] && extra+=("$here/data/levels")
  echo "== fuzz $t: ${seconds}s"
  log="$build/fuzz-$t.log"
  if (cd "$build" && "$bin" "$work" "$seeds" "${extra[@]}" -max_total_time="$seconds" -timeout=10 \
       -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/") >"$log" 2>&1; then
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)|cov: " "$log" | tail -3
  else
    tail -60 "$log"
    failed+=("$t")
  fi
done
passed=$(( ${#targets[@]} - ${#failed[@]} ))
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed ${failed[*]} (inputs in $build/artifacts/)"
  echo "fuzz: $passed passed, ${#failed[@]} failed"
  exit 1
fi
rm -rf "$TMPDIR"
echo "fuzz: $passed passed, 0 failed"
