#!/usr/bin/env bash
# The Python package as pip installs it: `pip install ./python` in a fresh
# virtual environment, offline (--no-index, --no-build-isolation: Debian's
# setuptools and wheel build it, numpy comes from Debian through
# --system-site-packages), then the package's tests against what was
# installed, run from outside the source tree with no TARVEX_LIBRARY. Debian's
# /usr/bin/python3, whatever python3 comes first on PATH. The
# wheel must be tagged for the platform, since it carries the library.
set -euo pipefail
repo=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
py="$work/venv/bin/python"
"$py" -m pip install -q --no-index --no-build-isolation "$repo/python"

wheel=$("$py" -c 'import importlib.metadata as m; print(m.distribution("tarvex").read_text("WHEEL"))')
echo "$wheel" | grep -Eq '^Tag: py3-none-linux_' || { echo "not a platform wheel:"; echo "$wheel"; exit 1; }
echo "$wheel" | grep -q '^Root-Is-Purelib: false' || { echo "wheel installs as pure"; exit 1; }

cd "$work"
env -u TARVEX_LIBRARY TARVEX_TEST_INSTALLED=1 "$py" -m pytest -q -p no:cacheprovider "$repo/python/tests"
"$py" -c '
import os, tarvex
here = os.path.dirname(tarvex.__file__)
assert tarvex.default_library().path.startswith(here + os.sep), tarvex.default_library().path
assert "site-packages" in here, here
print("pip-installed package: ok,", tarvex.default_library().path)
'
