#!/usr/bin/env bash
# The library and its unit tests on Linux, warnings as errors.
set -euo pipefail
cmake --preset ci
cmake --build --preset ci
ctest --preset ci -j "$(nproc)"
