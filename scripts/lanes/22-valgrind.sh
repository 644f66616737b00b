#!/usr/bin/env bash
# valgrind memcheck over the release library: every unit-test executable of
# the ci build runs under it, and any error or definite leak fails the lane.
# The million-sample lengths are left to the sanitizer lanes; under valgrind
# they alone would take a quarter of an hour.
set -euo pipefail
cmake --preset ci
cmake --build --preset ci
# Left out: the million-sample lengths (hours under valgrind), and the tests
# of floating-point detail that valgrind's emulation does not reproduce
# (fused multiply-add rounding, traps, the SSE control register).
skip='*LargeLength*:UnitRoots.*:WriteBins.AmplitudeOfHugeAndTinyBins:CallerFpEnv.*:*ExceptionFlags*:*ExceptionMasks*'
mapfile -t suites < <(find build/ci/tests -maxdepth 2 -type f -executable -name 'tarvex_*tests' | sort)
[ ${#suites[@]} -gt 0 ] || { echo "no test executables in build/ci/tests" >&2; exit 1; }
printf '%s\n' "${suites[@]}" |
  xargs -P "${CTEST_PARALLEL_LEVEL:-$(nproc)}" -I{} \
    valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
      {} --gtest_brief=1 --gtest_filter="-$skip"
