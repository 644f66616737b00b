#!/usr/bin/env bash
# valgrind memcheck over the release library: every unit-test executable of
# the ci build runs under it, and any memory error or definite leak, or a
# crash, fails the lane.
#
# Tests that valgrind cannot run as the processor does (floating-point detail
# its emulation does not reproduce, million-sample lengths) skip themselves
# when TARVEX_TEST_UNDER_VALGRIND is set (tests/under_valgrind.h). A test that
# still fails under valgrind alone is listed but does not fail the lane, for
# the same reason; the native lanes judge it.
set -euo pipefail
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
cmake --preset ci
cmake --build --preset ci -j "$jobs"

logs=build/ci/valgrind
rm -rf "$logs"
mkdir -p "$logs"
mapfile -t suites < <(find build/ci/tests -maxdepth 2 -type f -executable -name 'tarvex_*tests' | sort)
[ ${#suites[@]} -gt 0 ] || { echo "no test executables in build/ci/tests" >&2; exit 1; }

memcheck() {
  local suite=$1 log="$2/$(basename "$1").log" rc=0
  valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    "$suite" --gtest_brief=1 >"$log" 2>&1 || rc=$?
  case $rc in
    0) echo "valgrind: $suite: clean" ;;
    1) echo "valgrind: $suite: no memory errors; tests that failed under valgrind only:"
       grep -E '^\[  FAILED  \] [A-Za-z]' "$log" | sort -u | sed 's/^/  /' ;;
    *) echo "valgrind: $suite: FAILED (exit $rc)"; cat "$log"; return 1 ;;
  esac
}
export -f memcheck
export TARVEX_TEST_UNDER_VALGRIND=1
printf '%s\n' "${suites[@]}" | xargs -P "$jobs" -I{} bash -c 'memcheck "$1" "$2"' _ {} "$logs"
