#!/usr/bin/env bash
# Every C and C++ source in the repository as clang-format 14 formats it
# (.clang-format); any difference fails the lane and is shown.
set -euo pipefail
mapfile -t files < <(git ls-files '*.c' '*.h' '*.cpp')
[ ${#files[@]} -gt 0 ] || { echo "lint: no sources found" >&2; exit 1; }
clang-format-14 --dry-run --Werror "${files[@]}"
echo "lint: ${#files[@]} sources formatted"
