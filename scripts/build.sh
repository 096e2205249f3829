#!/bin/sh
# Builds Brenik.gau and the bench for 32-bit Windows and shows the module working.
# The module lands in build/win32/Brenik.gau; a 4x contact sheet of every
# picture, for review, in build/native/contact-sheet.png; the bench's pictures
# of the gauges as the simulator would show them in build/win32/pictures/:
# panel.png with every gauge, and one GAUGE.png per gauge, enlarged twice.
set -eu
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32
cmake --preset native >/dev/null
cmake --build --preset native
build/native/art/brenik-art --sheet build/native/contact-sheet.png --scale 4
prefix="$PWD/build/win32/wineprefix"
bench() { cmake/wine-run.sh "$prefix" build/win32/gaugebench.exe "$@"; }
module=build/win32/Brenik.gau
echo
echo "Contact sheet of the pictures: build/native/contact-sheet.png"
echo "Built $module ($(stat -c %s $module) bytes). The bench reads:"
bench list $module

mkdir -p build/win32/pictures
echo
bench panel $module -o build/win32/pictures/panel.png
for gauge in $(bench list $module | tr -d '\r' | grep -v '^ ' | cut -d' ' -f1); do
    bench render $module "$gauge" --values bench/flight.values --scale 2 -o "build/win32/pictures/$gauge.png" | grep '^wrote'
done
echo
echo "Every needle against its face (gaugebench check):"
bench check $module | tail -n 1

# Last, the release archive the gauges are installed from, and where it is.
echo
scripts/package.sh
