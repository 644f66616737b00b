#!/usr/bin/env bash
# The 32-bit Windows DLL, cross-built with MinGW-w64 (warnings as errors) and
# tested under Wine.
set -euo pipefail
exec bash scripts/wine-lane.sh windows-i686
