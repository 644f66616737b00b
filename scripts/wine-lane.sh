#!/usr/bin/env bash
# Builds a Windows preset with MinGW-w64 and runs its tests under Wine,
# headless, with the prefix in the build folder:
#   scripts/wine-lane.sh PRESET    (windows-i686 or windows-x64)
# One prefix runs 32- and 64-bit programs alike.
set -euo pipefail
preset=$1
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4

cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"

# Wine as ctest runs it (cmake/wine-run.sh via the toolchain), with the same prefix.
export WINEPREFIX="$PWD/build/$preset/wineprefix"
wine=(cmake/wine-run.sh "$WINEPREFIX")
# A server still running for this prefix (an earlier run, interrupted) would
# keep a persistent one from starting.
wineserver --kill 2>/dev/null || true
# The first start creates the prefix, which takes a few seconds; doing it here
# keeps it out of the tests' time-outs. Then one server and Wine's background
# services are started for the whole run, so that no test program starts them
# (they would hold its output pipe open until they end).
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "${wine[@]}" wineboot --init
  wineserver --wait
fi
wineserver --persistent
"${wine[@]}" wineboot >/dev/null 2>&1
trap 'wineserver --kill || true' EXIT
# Wine now and then fails to start a program under load ("Application could
# not be started"); a test that fails is run once more, so that only one
# that fails twice fails the lane.
ctest --preset "$preset" -j "$jobs" --repeat until-pass:2
