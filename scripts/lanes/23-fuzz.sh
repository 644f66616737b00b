#!/usr/bin/env bash
# The fuzz targets for a bounded time each (FUZZ_SECONDS, 60 by default):
# tarvex_fuzz over the shipped library, tarvex_fuzz_<set> over each wider
# kernel set alone (one whose set the processor lacks stops at once), and
# tarvex_fuzz_baseline over the baseline kernels. Each starts from a copy of the checked-in seed corpus, so that the
# run never changes the tree. An input that breaks a check is left in
# build/fuzz/artifacts/; make it a case in tests/fuzz_regression_test.cpp.
set -euo pipefail
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p build/fuzz/artifacts
targets=(tarvex_fuzz)
for exe in build/fuzz/fuzz/tarvex_fuzz_*; do
  [ -x "$exe" ] && [ -f "$exe" ] && targets+=("$(basename "$exe")")
done
for target in "${targets[@]}"; do
  echo "--- $target"
  mkdir "$work/$target"
  cp fuzz/corpus/* "$work/$target/"
  "build/fuzz/fuzz/$target" "$work/$target" \
    -max_total_time="${FUZZ_SECONDS:-60}" -max_len=16384 -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/artifacts/$target-"
done
