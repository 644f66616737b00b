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
. scripts/wine-server.sh "$PWD/build/$preset/wineprefix"
# Wine now and then fails to start a program under load ("Application could
# not be started"); a test that fails is run once more, so that only one
# that fails twice fails the lane.
ctest --preset "$preset" -j "$jobs" --repeat until-pass:2
