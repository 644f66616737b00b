#!/usr/bin/env bash
# The unit tests with the address and undefined-behaviour sanitizers; any
# report fails the test that caused it.
set -euo pipefail
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
cmake --preset asan-ubsan
cmake --build --preset asan-ubsan -j "$jobs"
ctest --preset asan-ubsan -j "$jobs"
