#!/bin/sh
# Test emulator: runs a Windows program under Wine in the build tree's own prefix.
# Usage: wine-run.sh PREFIX PROGRAM [ARGS...]
#        wine-run.sh PREFIX   (sets the prefix up and starts its server, ahead
#                              of the programs, which wait for it)
# A persistent wineserver for the prefix keeps each run fast; stop it with
#   WINEPREFIX=PREFIX wineserver -k
set -e
prefix=$1
shift
case "$prefix" in
    /*) ;;
    *) prefix="$PWD/$prefix" ;;  # Wine wants an absolute prefix
esac
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
(
    flock 9
    # Start the server and the prefix's services detached from our output, so
    # that they never hold the caller's pipes open.
    wineserver -p </dev/null >/dev/null 2>&1 9>&- || true
    wineboot </dev/null >/dev/null 2>&1 9>&- || true
    # A program that crashes in this prefix never waits behind a crash dialog.
    if [ ! -e "$prefix/.no-crash-dialog" ]; then
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
            </dev/null >/dev/null 2>&1 9>&- && touch "$prefix/.no-crash-dialog" || true
    fi
) 9>"$prefix.lock"
[ $# -gt 0 ] || exit 0
exec wine "$@"
