#!/bin/sh
# Runs a Windows program under Wine, headless, with its prefix where the
# caller says (the build folder), so that nothing depends on or lands in the
# home directory:
#   wine-run.sh PREFIX PROGRAM [ARG ...]
# Wine never offers to install its .NET or HTML components here, and writes no
# desktop menu entries.
set -e
WINEPREFIX=$1
shift
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
exec wine "$@"
