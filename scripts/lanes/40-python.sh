#!/usr/bin/env bash
# The Python package: its tests against the built library, then the package
# as `cmake --install` lays it out, loading the library installed beside it.
# Debian's /usr/bin/python3, which has python3-numpy and python3-pytest.
set -euo pipefail
cmake --preset ci
cmake --build --preset ci
lib="$PWD/build/ci/src/libtarvex.so"
TARVEX_LIBRARY="$lib" /usr/bin/python3 -m pytest -q python/tests

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install build/ci --prefix "$prefix" >/dev/null
(cd "$prefix" && env -u TARVEX_LIBRARY PYTHONPATH="$prefix/lib/python3/dist-packages" /usr/bin/python3 -c '
import os, sys, numpy as np, tarvex
here = os.path.dirname(tarvex.__file__)
assert tarvex.default_library().path.startswith(here), tarvex.default_library().path
spectrum, frequency = tarvex.compute_spectrum(np.cos(2 * np.pi * 3 * np.arange(16) / 16), 16.0)
assert abs(spectrum[3] - 1.0) < 1e-12 and frequency[3] == 3.0
print("installed package: ok,", tarvex.default_library().path)
')
