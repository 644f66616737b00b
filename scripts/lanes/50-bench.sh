#!/usr/bin/env bash
# The benchmark and the cost model's calibration in their quick modes, as
# smoke tests: they fail when tarvex's output disagrees with FFTW's or one
# method's with another's, never because of a time. Its own build directory,
# so a developer's build/bench keeps its settings.
set -euo pipefail
cmake --preset bench -B build/bench-lane -DTARVEX_WERROR=ON \
  -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_EXAMPLES=OFF -DTARVEX_BUILD_TOOLS=OFF
cmake --build build/bench-lane -j4
build/bench-lane/bench/tarvex_bench --quick
build/bench-lane/bench/timing/tarvex_calibrate --quick
