#!/usr/bin/env bash
# The DLL under Wine against the Linux library in the speed script's quick
# mode, as a smoke test: it fails when a side cannot be built or run, never
# because of a time (bench/README.md has the full run).
set -euo pipefail
bash bench/dll_speed.sh --quick
