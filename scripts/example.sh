#!/usr/bin/env bash
# Builds the library and the command-line host tarvex-spectrum, and runs it on
# the bundled signal (512 samples at 256 samples per second): it prints the
# strongest bins and writes a plot of the spectrum to build/release/spectrum.svg.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh base
cmake --preset release >/dev/null
cmake --build --preset release --target tarvex-spectrum
build/release/tools/spectrum/tarvex-spectrum examples/signal.txt --rate 256 --top 5 \
  --plot build/release/spectrum.svg
echo "plot: build/release/spectrum.svg"
