#!/usr/bin/env bash
# valgrind memcheck over the release library: every unit-test executable of
# the ci build runs under it, and any error or definite leak fails the lane.
set -euo pipefail
cmake --preset ci
cmake --build --preset ci
mapfile -t suites < <(find build/ci/tests -maxdepth 1 -type f -executable -name 'tarvex_*test*' | sort)
[ ${#suites[@]} -gt 0 ] || { echo "no test executables in build/ci/tests" >&2; exit 1; }
printf '%s\n' "${suites[@]}" |
  xargs -P "${CTEST_PARALLEL_LEVEL:-$(nproc)}" -I{} \
    valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
      --track-origins=yes {} --gtest_brief=1
