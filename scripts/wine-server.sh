# Sourced by the scripts that run Windows programs under Wine:
#   . scripts/wine-server.sh PREFIX
# exports WINEPREFIX=PREFIX, sets the array wine to run a program there
# headless (cmake/wine-run.sh), and starts one server with Wine's background
# services for the rest of the calling script, which stops it on exit. Run
# from the repository root.
export WINEPREFIX="$1"
wine=(cmake/wine-run.sh "$WINEPREFIX")
# A server still running for this prefix (an earlier run, interrupted) would
# keep a persistent one from starting.
wineserver --kill 2>/dev/null || true
# The first start creates the prefix, which takes a few seconds; doing it here
# keeps it out of the programs' time-outs. One server and Wine's background
# services for the whole run, so that no program starts them (they would hold
# its output pipe open until they end).
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "${wine[@]}" wineboot --init
  wineserver --wait
fi
wineserver --persistent
"${wine[@]}" wineboot >/dev/null 2>&1
trap 'wineserver --kill || true' EXIT
