#!/bin/sh
# Builds Brenik.gau and the bench for 32-bit Windows and shows the module working.
# The module lands in build/win32/Brenik.gau; a 4x contact sheet of every
# picture, for review, in build/native/contact-sheet.png; the bench's pictures
# of the gauges as the simulator would show them in build/win32/pictures/:
# panel.png with every gauge, and one GAUGE.png per gauge, enlarged twice.
set -eu
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
. scripts/in-turn.sh
prefix="$PWD/build/win32/wineprefix"
bench() { cmake/wine-run.sh "$prefix" build/win32/gaugebench.exe "$@"; }
module=build/win32/Brenik.gau
# Only what this shows: the module, the bench, the artwork program and the
# gauges' numbers for scripts/gallery.sh (scripts/test.sh builds the tests),
# with warnings as errors as scripts/test.sh builds them, so that it has
# nothing of these to build again. Side by side, each shown in turn: Wine sets
# up the build tree's prefix and the host tree builds while the Windows tree
# does, giving way to it (nice); then the release archive is made, the pictures
# drawn and the needles checked while the artwork program draws the contact
# sheet. Each build runs as many compilers at once as there are cores: more
# only costs more (ninja's default is two more).
in_turn prefix cmake/wine-run.sh "$prefix"
cmake --preset win32 -DBRENIK_WERROR=ON >/dev/null
cmake --preset native -DBRENIK_WERROR=ON >/dev/null
in_turn host nice -n 19 cmake --build --preset native -j "$(nproc)" --target brenik-art gauge-numbers
cmake --build --preset win32 -j "$(nproc)" --target Brenik gaugebench
in_turn list bench list $module
in_turn package scripts/package.sh
shown host
in_turn sheet build/native/art/brenik-art --sheet build/native/contact-sheet.png --scale 4
if shown list >/dev/null 2>&1; then
    mkdir -p build/win32/pictures
    gauges=$(shown list 2>/dev/null | tr -d '\r' | grep -v '^ ' | cut -d' ' -f1)
    in_turn panel bench panel $module -o build/win32/pictures/panel.png
    for gauge in $gauges; do
        in_turn "gauge-$gauge" bench render $module "$gauge" --values bench/flight.values --scale 2 -o "build/win32/pictures/$gauge.png"
    done
    in_turn check bench check $module
fi
shown sheet
echo
echo "Contact sheet of the pictures: build/native/contact-sheet.png"
echo "Built $module ($(stat -c %s $module) bytes). The bench reads:"
shown list

echo
shown panel
for gauge in $gauges; do
    shown "gauge-$gauge" | grep '^wrote'
done
echo
echo "Every needle against its face (gaugebench check):"
shown check | tail -n 1

# Last, the release archive the gauges are installed from, and where it is.
echo
shown package
