#!/usr/bin/env bash
# Builds Release into build-release/ and runs every benchmark program of
# bench/ pinned to one core, then times whole headless runs of the game
# (start-up to the first frame, a level played by the autopilot, peak
# memory) with /usr/bin/time. Not part of scripts/test.sh.
#
# Usage: scripts/bench.sh [--cpu N] [--quick] [--only NAME]
#   --cpu N      the core to run on (default: the last one)
#   --quick      one repetition of each benchmark instead of five
#   --only NAME  only the program bench_NAME (for example game_frame), or
#                process for the whole-process figures
# Results: build-release/bench-results/<program>.json and .txt, process.txt.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-release"
out="$build/bench-results"
cpu=$(( $(nproc) - 1 ))
reps=5
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --cpu) cpu="$2"; shift 2 ;;
    --quick) reps=1; shift ;;
    --only) only="$2"; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown argument \"$1\" (see --help)" >&2; exit 2 ;;
  esac
done

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELOROAD_BENCH=ON > /dev/null
# The programs bench/ builds now (not whatever an older build left behind).
programs=$(cd "$build" && ninja -t targets all | sed -n 's/^bench\/\(bench_[a-z_]*\): .*/\1/p' | sort -u)
ninja -C "$build" -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" veloroad $(printf 'bench/%s ' $programs)
mkdir -p "$out"
pin=(taskset -c "$cpu")

run() {  # program, extra benchmark flags...
  local prog="$1"; shift
  [ -n "$only" ] && [ "$prog" != "bench_$only" ] && return 0
  echo "== $prog"
  "${pin[@]}" "$build/bench/$prog" --benchmark_out="$out/$prog.json" --benchmark_out_format=json "$@" \
    | tee "$out/$prog.txt"
}

# Repetitions give medians; the programs that fix their own (a set number of
# steps, one long run) keep theirs.
for prog in $programs; do
  case "$prog" in
    bench_endless_frame|bench_memory_bench|bench_physics_step|bench_render_frame) run "$prog" ;;
    *) run "$prog" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true ;;
  esac
done

# Whole processes: wall time, and peak resident memory, of headless runs.
[ -n "$only" ] && [ "$only" != process ] && exit 0
echo "== whole processes (median of 5 runs; wall seconds, peak resident KiB)"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
process() {  # label, command...
  local label="$1"; shift
  local walls=() peaks=()
  "${pin[@]}" "$@" > /dev/null 2>&1 || true  # warm-up
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f "%e %M" -o "$data/time" "${pin[@]}" "$@" > "$data/stdout" 2>&1 || true
    read -r w m < "$data/time"
    walls+=("$w"); peaks+=("$m")
  done
  local wall peak played
  wall=$(printf '%s\n' "${walls[@]}" | sort -g | sed -n 3p)
  peak=$(printf '%s\n' "${peaks[@]}" | sort -g | sed -n 3p)
  # The autopilot stamps its lines with the game's time: the last one is how long it played.
  played=$(sed -n 's/^autopilot \[\([0-9.]*\)s\].*/\1/p' "$data/stdout" | tail -n 1)
  printf '%-40s wall %6.2f s  peak %7d KiB' "$label" "$wall" "$peak"
  [ -n "$played" ] && awk -v p="$played" -v w="$wall" 'BEGIN { printf "  played %.1f s, %.0fx real time", p, p / w }'
  echo
}
game="$build/veloroad"
{
  process "start-up to the first frame" "$game" --headless --seed 1 --data-dir "$data/d0" --frames 1
  for level in 1 13 20; do
    process "level $level by autopilot" "$game" --headless --seed 1 --data-dir "$data/l$level" --autopilot --level "$level"
  done
  for mode in OneWay Bomb; do
    process "endless $mode by autopilot (60 s)" "$game" --headless --seed 1 --data-dir "$data/e$mode" --autopilot --endless "$mode"
  done
} | tee "$out/process.txt"
