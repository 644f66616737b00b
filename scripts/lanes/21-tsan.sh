#!/usr/bin/env bash
# The unit tests with the thread sanitizer. Address-space randomisation is
# turned off for the run: the sanitizer's fixed memory layout can collide
# with the wider randomisation of newer kernels.
set -euo pipefail
cmake --preset tsan
cmake --build --preset tsan
setarch "$(uname -m)" -R ctest --preset tsan -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
