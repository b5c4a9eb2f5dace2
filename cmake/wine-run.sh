#!/bin/sh
# Runs a Windows program through wine: wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# Quiet, no mono/gecko install prompts, in the given prefix (created on first use).
export WINEPREFIX="$1"
shift
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
# A wine server that outlives each program by 30 s: the next program then starts in
# milliseconds instead of seconds. A new server gets the prefix's background services started
# right away, away from the caller's output: they live as long as the server and would
# otherwise keep the first caller's pipes open (ctest waits for those to close).
if wineserver -p30 </dev/null >/dev/null 2>&1; then
  wine wineboot </dev/null >/dev/null 2>&1
fi
exec wine "$@"
