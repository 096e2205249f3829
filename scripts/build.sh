#!/bin/sh
# Builds Brenik.gau and the bench for 32-bit Windows and shows the module working.
# The module lands in build/win32/Brenik.gau; a 4x contact sheet of every
# picture, for review, in build/native/contact-sheet.png.
set -eu
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32
cmake --preset native >/dev/null
cmake --build --preset native
build/native/resources/brenik-art --sheet build/native/contact-sheet.png --scale 4
prefix="$PWD/build/win32/wineprefix"
echo
echo "Contact sheet of the pictures: build/native/contact-sheet.png"
echo "Built build/win32/Brenik.gau ($(stat -c %s build/win32/Brenik.gau) bytes). The bench reads:"
cmake/wine-run.sh "$prefix" build/win32/gaugebench.exe list build/win32/Brenik.gau
