#!/bin/sh
# Builds everything with warnings as errors and runs every test: the host-side
# tests (artwork), the Windows tests under Wine, and a short fuzz of the
# bench's readers (scripts/fuzz.sh runs it longer).
set -eu
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
prefix="$PWD/build/win32/wineprefix"
status=0
cmake --preset native -DBRENIK_WERROR=ON >/dev/null
cmake --build --preset native
cmake --preset win32 -DBRENIK_WERROR=ON >/dev/null
cmake --build --preset win32
# Twice as many tests as cores at a time: the window tests spend most of their
# time waiting for the window.
jobs=$(($(nproc) * 2))
ctest --preset native -j $jobs || status=1
ctest --preset win32 -j $jobs || status=1
scripts/fuzz.sh all 4 || status=1
# Stop this build tree's own Wine server, and only that one.
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
exit $status
