#!/usr/bin/env bash
# The 32-bit Windows DLL under Wine against the Linux x64 library, length by
# length in one run, both timed by the same host (bench/timing): prints each
# side's best per-call time over its batches and the ratio DLL / .so.
#
#   bench/dll_speed.sh [--quick] [--cpu N] [--sizes N,N,...] [--mode 0|1]
#                      [--rounds R] [--so FILE] [--dll FILE]
#
# It builds both sides (build/speed-linux, build/speed-windows; no FFTW, no
# tests). --quick times a few lengths in short batches: the CI smoke lane,
# which fails only when a side cannot be built or run, never on a time.
# --cpu pins both sides to one core. --so and --dll time other builds of the
# library (say the previous release's) in place of the ones built here.
# --rounds times each length's pair R times over and keeps each side's best,
# so that a burst of load on the machine during one side's turn does not
# make the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=512,2048,4096,8192,16384,32768,65536,100000,262144,1048576,4099,65537,1000003
host=(--batches 7 --batch-ms 50)
mode=0
rounds=1
pin=()
so=""
dll=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) sizes=512,8192,65536,4099; host=(--batches 3 --batch-ms 10) ;;
    --cpu) pin=(taskset -c "$2"); shift ;;
    --sizes) sizes=$2; shift ;;
    --mode) mode=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    --so) so=$(realpath "$2"); shift ;;
    --dll) dll=$(realpath "$2"); shift ;;
    *) echo "usage: $0 [--quick] [--cpu N] [--sizes N,N,...] [--mode 0|1] [--rounds R] [--so FILE] [--dll FILE]" >&2
       exit 2 ;;
  esac
  shift
done
case "$sizes" in *[!0-9,]* | "") echo "$0: --sizes takes numbers and commas" >&2; exit 2 ;; esac
case "$mode" in 0 | 1) ;; *) echo "$0: --mode takes 0 or 1" >&2; exit 2 ;; esac
case "$rounds" in *[!0-9]* | "" | 0) echo "$0: --rounds takes a count" >&2; exit 2 ;; esac

jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_EXAMPLES=OFF
         -DTARVEX_BUILD_TOOLS=OFF -DTARVEX_BUILD_TIMING=ON)
cmake -S . -B build/speed-linux "${options[@]}" >/dev/null
cmake --build build/speed-linux -j "$jobs" >/dev/null
cmake -S . -B build/speed-windows "${options[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i686-w64-mingw32.cmake" >/dev/null
cmake --build build/speed-windows -j "$jobs" >/dev/null
[ -n "$so" ] || so=$PWD/build/speed-linux/src/libtarvex.so
# Wine sees the Linux file system as drive Z:.
if [ -n "$dll" ]; then dll="Z:$dll"; else dll=tarvex.dll; fi

. scripts/wine-server.sh "$PWD/build/speed-windows/wineprefix"

# The lesser of two times, either of which may be empty (none yet).
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }

# One length at a time, the two sides back to back, so that both meet the
# same load on the machine.
printf '%9s %12s %12s %9s\n' N ".so us" "DLL us" DLL/.so
for n in ${sizes//,/ }; do
  linux="" windows=""
  for _ in $(seq "$rounds"); do
    l=$("${pin[@]}" build/speed-linux/bench/timing/tarvex_timing "${host[@]}" --mode "$mode" \
      --sizes "$n" "$so" | awk '{print $2}')
    w=$("${pin[@]}" "${wine[@]}" build/speed-windows/bin/tarvex_timing.exe "${host[@]}" \
      --mode "$mode" --sizes "$n" "$dll" | tr -d '\r' | awk '{print $2}')
    if [ -z "$l" ] || [ -z "$w" ]; then
      echo "$0: no time at N=$n (.so '$l', DLL '$w')" >&2
      exit 1
    fi
    linux=$(least "$linux" "$l")
    windows=$(least "$windows" "$w")
  done
  awk -v n="$n" -v l="$linux" -v w="$windows" 'BEGIN { printf "%9d %12.3f %12.3f %9.2f\n", n, l, w, w / l }'
done
