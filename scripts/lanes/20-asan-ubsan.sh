#!/usr/bin/env bash
# The unit tests with the address and undefined-behaviour sanitizers; any
# report fails the test that caused it.
set -euo pipefail
cmake --preset asan-ubsan
cmake --build --preset asan-ubsan
ctest --preset asan-ubsan -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
