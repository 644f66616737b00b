#!/usr/bin/env bash
# The unit tests with the thread sanitizer. Address-space randomisation is
# turned off for the run: the sanitizer's fixed memory layout can collide
# with the wider randomisation of newer kernels.
set -euo pipefail
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
setarch "$(uname -m)" -R ctest --preset tsan -j "$jobs"
