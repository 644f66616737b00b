#!/usr/bin/env bash
# The 32-bit Windows DLL, cross-built with MinGW-w64 (warnings as errors) and
# tested under Wine, headless, with its prefix in the build folder.
set -euo pipefail
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4

cmake --preset windows-i686
cmake --build --preset windows-i686 -j "$jobs"

# Wine as ctest runs it (cmake/i686-w64-mingw32.cmake), with the same prefix.
export WINEPREFIX="$PWD/build/windows-i686/wineprefix"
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
ctest --preset windows-i686 -j "$jobs"
