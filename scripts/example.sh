#!/usr/bin/env bash
# Builds the library and the example host, and runs the host on the bundled
# signal: 512 samples at 256 samples per second.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh base
cmake --preset release >/dev/null
cmake --build --preset release --target spectrum_host
build/release/examples/spectrum_host examples/signal.txt 256 5
