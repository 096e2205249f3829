#!/bin/sh
# Builds everything with warnings as errors and runs every test: the host-side
# tests (artwork), the Windows tests under Wine, and a short fuzz of the
# bench's readers (scripts/fuzz.sh runs it longer).
set -eu
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
. scripts/in-turn.sh
prefix="$PWD/build/win32/wineprefix"
status=0
# Side by side, each shown in turn: Wine sets up the build tree's prefix
# while the trees build, the Windows tree first, whose tests take longest;
# then they run while the host tree's build ends, its tests run and the fuzz
# tree builds and fuzzes. The host and fuzz trees give way (nice), so that the
# Windows tree builds as if alone and its tests' timings hold, and each build
# runs as many compilers at once as there are cores: more only costs more.
in_turn prefix cmake/wine-run.sh "$prefix"
cmake --preset native -DBRENIK_WERROR=ON >/dev/null
cmake --preset win32 -DBRENIK_WERROR=ON >/dev/null
in_turn native nice -n 19 cmake --build --preset native -j "$(nproc)"
cmake --build --preset win32 -j "$(nproc)"
# Twice as many tests as cores at a time: the window tests spend most of their
# time waiting for the window.
tests=$(($(nproc) * 2))
in_turn win32-tests ctest --preset win32 -j $tests
shown native
in_turn fuzz nice -n 10 scripts/fuzz.sh all 4
ctest --preset native -j $tests || status=1
shown win32-tests || status=1
shown fuzz || status=1
# Stop this build tree's own Wine server, and only that one.
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
exit $status
