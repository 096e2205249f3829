#!/bin/sh
# Redraws the README's pictures in docs/ with the bench, from the built module
# (run scripts/build.sh first). Commit docs/ afterwards.
set -eu
cd "$(dirname "$0")/.."
prefix="$PWD/build/win32/wineprefix"
module=build/win32/Brenik.gau
bench() { cmake/wine-run.sh "$prefix" build/win32/gaugebench.exe "$@" >/dev/null; }
shot() { name=$1; gauge=$2; shift 2; bench render $module "$gauge" --scale 2 "$@" -o "docs/gallery/$name.png"; }
[ -f $module ] || { echo "gallery: build the module first (scripts/build.sh)" >&2; exit 1; }
mkdir -p docs/gallery

. scripts/flight.sh
# shellcheck disable=SC2086
bench panel $module $flight -o docs/panel.png

shot airspeed-130kn Airspeed --set 61=130
shot airspeed-420kn Airspeed --set 61=420
shot fuel0-full fuel0 --set 290=100 --set 305=100
shot fuel0-quarter fuel0 --set 290=100 --set 305=25
shot fuel1-full fuel1 --set 292=100 --set 304=100 --set 384=100 --set 385=100
shot fuel1-quarter fuel1 --set 292=100 --set 304=25 --set 384=100 --set 385=25
shot fuel2-half fuel2 --set 298=100 --set 303=50
shot vaskfuel-level vaskfuel --set 387=50 --set 77=0
shot vaskfuel-tail-down vaskfuel --set 387=50 --set 77=-12.5
shot fuel_selector-all fuel_selector
shot fuel_selector-off fuel_selector --click 87,152
shot brake-rest brake
shot brake-full brake --set 322=16000 --set 320=32000 --set 321=32000
shot oiltemp-75C oiltemp --set 416=626.67
shot radtemp-90C Radtemp --set 417=653.67
echo "wrote docs/panel.png and docs/gallery/*.png"
