#!/usr/bin/env bash
# Calibrates the cost model on this machine: builds tarvex_calibrate
# (build/calibrate; no FFTW, no tests), which times every method of some
# thousand lengths on each kernel set the processor runs, fits each set's
# table and prints how often its choices are the fastest method, before and
# after; then writes the tables to src/cost_tables.inc (sets this processor
# lacks keep theirs). Rebuild, run the tests and commit the table with the
# figures it printed.
#
#   bench/calibrate.sh [--cpu N] [--no-write] [tarvex_calibrate options ...]
#
# --cpu pins the run to one core (use one nothing else runs on); --no-write
# leaves the table as it is. Other options go to tarvex_calibrate
# (--quick, --sets avx2, --max N, --batches B: see its --help). About a
# minute a kernel set.
set -euo pipefail
cd "$(dirname "$0")/.."

pin=()
write=(--write "$PWD/src/cost_tables.inc")
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cpu) [ $# -ge 2 ] || { echo "$0: --cpu takes a core" >&2; exit 2; }
           pin=(taskset -c "$2"); shift ;;
    --no-write) write=() ;;
    *) args+=("$1") ;;
  esac
  shift
done

jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
cmake -S . -B build/calibrate -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_BUILD_TESTS=OFF \
  -DTARVEX_BUILD_EXAMPLES=OFF -DTARVEX_BUILD_TOOLS=OFF -DTARVEX_BUILD_TIMING=ON >/dev/null
cmake --build build/calibrate -j "$jobs" --target tarvex_calibrate >/dev/null
"${pin[@]}" build/calibrate/bench/timing/tarvex_calibrate "${write[@]}" "${args[@]}"
