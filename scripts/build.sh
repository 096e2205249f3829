#!/bin/sh
# Builds Brenik.gau and the bench for 32-bit Windows and shows the module working.
# The module lands in build/win32/Brenik.gau.
set -eu
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32
prefix="$PWD/build/win32/wineprefix"
echo
echo "Built build/win32/Brenik.gau ($(stat -c %s build/win32/Brenik.gau) bytes). The bench reads:"
cmake/wine-run.sh "$prefix" build/win32/gaugebench.exe list build/win32/Brenik.gau
