#!/usr/bin/env bash
# valgrind memcheck over the release library: every unit-test executable of
# the ci build runs under it, and any memory error or definite leak, or a
# crash, fails the lane. A test that merely fails under valgrind is reported
# but does not fail it: valgrind models neither the floating-point status
# flags and trap masks nor x87 extended precision, which some tests check and
# which the native lanes judge. The million-sample lengths are left to the
# sanitizer lanes; under valgrind they alone would take a quarter of an hour.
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
    "$suite" --gtest_brief=1 --gtest_filter='-*LargeLength*' >"$log" 2>&1 || rc=$?
  case $rc in
    0) echo "valgrind: $suite: clean" ;;
    1) echo "valgrind: $suite: no memory errors; tests that failed under valgrind only:"
       grep -E '^\[  FAILED  \] [A-Za-z]' "$log" | sort -u | sed 's/^/  /' ;;
    *) echo "valgrind: $suite: FAILED (exit $rc)"; cat "$log"; return 1 ;;
  esac
}
export -f memcheck
printf '%s\n' "${suites[@]}" | xargs -P "$jobs" -I{} bash -c 'memcheck "$1" "$2"' _ {} "$logs"
