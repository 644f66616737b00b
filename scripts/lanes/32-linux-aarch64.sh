#!/usr/bin/env bash
# The library for 64-bit ARM Linux, cross-built with Debian's GNU cross
# compiler (warnings as errors), its tests run under qemu's user-mode emulator.
set -euo pipefail
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4

cmake --preset linux-aarch64
cmake --build --preset linux-aarch64 -j "$jobs"
ctest --preset linux-aarch64 -j "$jobs"
