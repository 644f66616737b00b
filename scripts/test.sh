#!/usr/bin/env bash
# Runs every test lane (scripts/lanes/*.sh, in order) after installing what
# they need, and ends with one line that counts the lanes.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh all || exit 1

passed=0
failed=0
failures=()
for lane in scripts/lanes/*.sh; do
  name=$(basename "$lane" .sh)
  echo "=== lane $name"
  start=$SECONDS
  if bash "$lane"; then
    passed=$((passed + 1))
    echo "=== lane $name passed in $((SECONDS - start)) s"
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "=== lane $name FAILED in $((SECONDS - start)) s"
  fi
done
[ $failed -eq 0 ] || echo "failed lanes: ${failures[*]}"
echo "lanes: $passed passed, $failed failed"
[ $failed -eq 0 ]
