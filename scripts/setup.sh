#!/usr/bin/env bash
# Installs the Debian packages that a fresh machine lacks.
#   scripts/setup.sh base   what the library and the example need
#   scripts/setup.sh all    that, plus what every test lane needs
# Installs nothing when every package is already there.
set -euo pipefail

base=(cmake ninja-build g++ libgtest-dev pkg-config libsndfile1-dev libcli11-dev libpng-dev)
all=("${base[@]}" binutils libfftw3-dev python3-numpy python3-pytest librsvg2-bin fonts-dejavu-core)
all+=(python3-venv python3-setuptools python3-wheel)  # the pip lane: an offline pip install
all+=(g++-mingw-w64-i686 wine wine32:i386)  # the Windows lanes: cross compilers, Wine
all+=(g++-mingw-w64-x86-64 wine64)
all+=(g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user)  # the aarch64 lane, under qemu
all+=(valgrind clang-14 libclang-rt-14-dev clang-format-14)  # sanitizer, valgrind, fuzz, lint lanes

case "${1:-all}" in
  base) want=("${base[@]}") ;;
  all) want=("${all[@]}") ;;
  *) echo "usage: $0 [base|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
for p in "${missing[@]}"; do
  case "$p" in *:i386) $sudo dpkg --add-architecture i386 ;; esac
done
echo "setup: installing ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
