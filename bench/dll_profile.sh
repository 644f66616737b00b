#!/usr/bin/env bash
# Where one length's call goes in the 32-bit DLL under Wine and in the Linux
# x64 library, function by function, side by side: perf samples of each
# side's timing host (bench/timing), the DLL's mapped to its own symbols (perf
# sees the DLL's code as anonymous memory), each function's share of the
# samples, its time a call (share times the call's time) and the DLL's over
# the .so's.
#
#   bench/dll_profile.sh [--cpu N] [--mode 0|1] [--top K] N
#
# It profiles the builds of bench/dll_speed.sh (build/speed-linux,
# build/speed-windows): run that first, with --quick if nothing else.
# Shares count every sample of the process, Wine's start-up included, so
# the parts sum to less than the call; 2 s of calls keep that to a few
# percent. Needs perf, python3 and i686-w64-mingw32-objdump.
set -euo pipefail
cd "$(dirname "$0")/.."

pin=()
mode=0
top=12
n=""
while [ $# -gt 0 ]; do
  case "$1" in
    --cpu) pin=(taskset -c "$2"); shift ;;
    --mode) mode=$2; shift ;;
    --top) top=$2; shift ;;
    [0-9]*) n=$1 ;;
    *) echo "usage: $0 [--cpu N] [--mode 0|1] [--top K] N" >&2; exit 2 ;;
  esac
  shift
done
case "$n" in *[!0-9]* | "") echo "$0: give one length N" >&2; exit 2 ;; esac
case "$mode" in 0 | 1) ;; *) echo "$0: --mode takes 0 or 1" >&2; exit 2 ;; esac
case "$top" in *[!0-9]* | "") echo "$0: --top takes a count" >&2; exit 2 ;; esac

so=build/speed-linux/src/libtarvex.so
dll=build/speed-windows/bin/tarvex.dll
for f in "$so" "$dll" build/speed-linux/bench/timing/tarvex_timing \
  build/speed-windows/bin/tarvex_timing.exe; do
  [ -e "$f" ] || { echo "$0: no $f: run bench/dll_speed.sh --quick first" >&2; exit 1; }
done

work=$(mktemp -d)
. scripts/wine-server.sh "$PWD/build/speed-windows/wineprefix"
trap 'wineserver --kill || true; rm -rf "$work"' EXIT

host=(--batches 20 --batch-ms 100 --mode "$mode" --sizes "$n")
linux_us=$("${pin[@]}" perf record -q -o "$work/so.data" \
  build/speed-linux/bench/timing/tarvex_timing "${host[@]}" "$so" | awk '{print $2}')
dll_us=$("${pin[@]}" perf record -q -o "$work/dll.data" "${wine[@]}" \
  build/speed-windows/bin/tarvex_timing.exe "${host[@]}" tarvex.dll | tr -d '\r' | awk '{print $2}')

# Each sample's share and symbol (or, for the DLL's code, its address).
report() { perf report -i "$1" --no-children --sort sym 2>/dev/null | grep -v '^#' | grep . || true; }
report "$work/so.data" >"$work/so.txt"
report "$work/dll.data" >"$work/dll.txt"
# The DLL's function starts, mangled names without the leading underscore of
# 32-bit Windows, demangled without their parameters as perf shows the .so's.
i686-w64-mingw32-objdump -d --no-show-raw-insn "$dll" |
  sed -n 's/^\([0-9a-f]*\) <_\?\(.*\)>:$/\1 \2/p' >"$work/starts.txt"
cut -d' ' -f2 "$work/starts.txt" | c++filt -p >"$work/names.txt"

python3 - "$work" "$linux_us" "$dll_us" "$top" "$n" <<'EOF'
import bisect, re, sys
work, linux_us, dll_us, top, n = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), sys.argv[5]

def short(name):
    # A return type ("void ", "double* ") goes: the .so's names have none.
    i = name.find("tarvex::")
    if i > 0 and not any(c in name[:i] for c in "<("):
        name = name[i:]
    return name.replace("tarvex::(anonymous namespace)::", "")

starts = []
with open(f"{work}/starts.txt") as a, open(f"{work}/names.txt") as b:
    for line, name in zip(a, b):
        starts.append((int(line.split()[0], 16), short(name.strip())))
starts.sort()
addresses = [s[0] for s in starts]

def shares(path, dll):
    out = {}
    for line in open(path):
        m = re.match(r"\s*([\d.]+)%\s+\[[^\]]*\]\s+(.*)$", line)
        if not m:
            continue
        share, sym = float(m.group(1)), m.group(2).strip()
        if dll and sym.startswith("0x"):
            i = bisect.bisect_right(addresses, int(sym, 16)) - 1
            sym = starts[i][1] if i >= 0 else "?"
        elif dll:
            sym = "(Wine, kernel) " + sym
        out[short(sym)] = out.get(short(sym), 0.0) + share
    return out

so, dll = shares(f"{work}/so.txt", False), shares(f"{work}/dll.txt", True)
print(f"N={n}: .so {linux_us:.3f} us a call, DLL {dll_us:.3f} us, DLL/.so {dll_us / linux_us:.2f}")
print(f"{'.so %':>6} {'.so us':>9} {'DLL %':>6} {'DLL us':>9} {'ratio':>6}  function")
names = sorted(set(so) | set(dll), key=lambda k: -max(so.get(k, 0) * linux_us, dll.get(k, 0) * dll_us))
for name in names[:top]:
    a, b = so.get(name, 0.0), dll.get(name, 0.0)
    ta, tb = a * linux_us / 100, b * dll_us / 100
    ratio = f"{tb / ta:6.2f}" if ta > 0 and tb > 0 else f"{'-':>6}"
    print(f"{a:6.1f} {ta:9.3f} {b:6.1f} {tb:9.3f} {ratio}  {name[:110]}")
EOF
