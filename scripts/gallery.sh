#!/bin/sh
# Redraws the README's pictures in docs/ with the bench, from the built module
# (run scripts/build.sh first). Commit docs/ afterwards.
# With --list it only prints the files it would write, one a line.
set -eu
cd "$(dirname "$0")/.."
prefix="$PWD/build/win32/wineprefix"
module=build/win32/Brenik.gau
list=false
[ "${1:-}" = --list ] && list=true
bench() { cmake/wine-run.sh "$prefix" build/win32/gaugebench.exe "$@" >/dev/null; }
# writes FILE: true when FILE is to be written; with --list prints it instead.
writes() {
    if $list; then echo "$1"; return 1; fi
}
# shot NAME GAUGE OPTIONS...: docs/gallery/NAME.png, one gauge enlarged twice,
# over the panel's backdrop colour, as a panel shows its see-through parts.
shot() {
    shot_file=docs/gallery/$1.png shot_gauge=$2
    shift 2
    writes "$shot_file" || return 0
    bench render $module "$shot_gauge" --scale 2 --backdrop "$@" -o "$shot_file"
}
numbers=build/native/art/gauge-numbers
if $list; then
    set +u  # the gauges' numbers are not needed to name the files
else
    [ -f $module ] && [ -x $numbers ] || { echo "gallery: build the module first (scripts/build.sh)" >&2; exit 1; }
    # The gauges' tokens, full-scale readings and click points, from their geometry headers.
    eval "$($numbers)"
    rm -rf docs/gallery
    mkdir -p docs/gallery
fi

# The panel at the bench's moment in flight, and the shipped short flight as an
# animation of the gauges that move in it: every third update, so 6 frames a
# second at the flight's own pace, which keeps the file small.
writes docs/panel.png && bench panel $module -o docs/panel.png
writes docs/replay.gif && bench replay $module bench/flight.csv -o docs/replay.gif --every 3 \
    --gauges Airspeed oiltemp Radtemp brake fuel0 vaskfuel

shot airspeed-130kn Airspeed --set $airspeed_token=130
shot airspeed-420kn Airspeed --set $airspeed_token=420
for level in full:100 half:50 quarter:25; do
    name=${level%%:*}; q=${level#*:}
    shot fuel0-$name fuel0 --set $main_capacity=100 --set $main_quantity=$q
    shot fuel1-$name fuel1 --set $left_capacity=100 --set $left_quantity=$q --set $nose_capacity=100 --set $nose_quantity=$q
    shot fuel2-$name fuel2 --set $right_capacity=100 --set $right_quantity=$q
done
shot vaskfuel-level vaskfuel --set $vaskfuel_quantity=50 --set $vaskfuel_attitude=0
shot vaskfuel-tail-down vaskfuel --set $vaskfuel_quantity=50 --set $vaskfuel_attitude=$vaskfuel_tail_down
# The lever as loaded, then after a click on each other label.
shot fuel_selector-0-all fuel_selector
shot fuel_selector-1-nose-right fuel_selector --click $selector_click_1
shot fuel_selector-2-main-right fuel_selector --click $selector_click_2
shot fuel_selector-3-off fuel_selector --click $selector_click_3
shot fuel_selector-4-main-left fuel_selector --click $selector_click_4
shot fuel_selector-5-nose-left fuel_selector --click $selector_click_5
shot brake-rest brake
shot brake-full brake --set $brake_main_token=$brake_main_full --set $brake_port_token=$brake_small_full \
    --set $brake_starb_token=$brake_small_full
shot oiltemp-75C oiltemp --set "$oiltemp_token=75 C"
shot radtemp-90C Radtemp --set "$radtemp_token=90 C"

# A designer's panel.cfg (docs/designer/panel.cfg) over a background bitmap
# drawn here: a 640 x 400 panel plate with screws, a recess and a red line,
# saved as an uncompressed 8-bit BMP as panel backgrounds are.
writes docs/designer/panel.bmp && convert -size 640x400 gradient:'#596157'-'#31372f' \
    -fill none -stroke '#1d211c' -strokewidth 3 -draw "roundrectangle 4,4 635,395 16,16" \
    -stroke '#6e776b' -strokewidth 1 -draw "roundrectangle 8,8 631,391 13,13" \
    -stroke none -fill '#252a24' -draw "roundrectangle 440,8 631,200 10,10" \
    -fill '#2b302a' -draw "rectangle 12,186 430,196" -fill '#8a1f1a' -draw "rectangle 12,190 430,192" \
    -fill '#1b1e1a' -draw "circle 22,22 27,22" -draw "circle 617,22 622,22" -draw "circle 22,377 27,377" \
    -draw "circle 617,377 622,377" \
    -fill '#9aa194' -draw "circle 21,21 24,21" -draw "circle 616,21 619,21" -draw "circle 21,376 24,376" \
    -draw "circle 616,376 619,376" \
    -type Palette -colors 128 -compress None BMP3:docs/designer/panel.bmp
writes docs/designer/preview.png && bench panel $module --cfg docs/designer/panel.cfg -o docs/designer/preview.png
# What check --cfg says of it, findings and all, for the README to link.
writes docs/designer/check.txt &&
    cmake/wine-run.sh "$prefix" build/win32/gaugebench.exe check $module --cfg docs/designer/panel.cfg |
    tr -d '\r' >docs/designer/check.txt
# The live window on it as a designer works with it, on a 1024 x 768 screen:
# the whole panel fitted, fuel2 selected with its finding in the tip, the
# pointer's place in the status bar. Under a virtual X server, with a Wine
# prefix of its own so that its server is the only one stopped.
if writes docs/designer/workbench.png; then
    shot=$(mktemp -d)
    shot_prefix="$PWD/build/win32/wineprefix-shot"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$shot/display" 2>/dev/null &
    shot_xvfb=$!
    while [ ! -s "$shot/display" ]; do sleep 0.1; done
    export DISPLAY=":$(cat "$shot/display")"
    WINEPREFIX="$shot_prefix" wineserver -k 2>/dev/null || true
    cmake/wine-run.sh "$shot_prefix" build/win32/gaugebench.exe view $module --cfg docs/designer/panel.cfg \
        --updates-per-key 1 --state "$shot/state" >/dev/null 2>&1 &
    shot_view=$!
    until grep -q '^inputs' "$shot/state" 2>/dev/null; do sleep 0.2; done
    xdotool windowfocus --sync "$(xdotool search --sync --name "gaugebench view")"
    # A screen point of window units (X, Y).
    at_units() {
        set -- $(sed -n 's/^origin //p; s/^zoom //p; s/^units //p' "$shot/state") "$1" "$2"
        awk -v z=$1 -v ox=$2 -v oy=$3 -v k=$4 -v x=$6 -v y=$7 'BEGIN { printf "%d %d\n", ox + x * k * z, oy + y * k * z }'
    }
    xdotool mousemove $(at_units 560 300) click 1
    until grep -q '^chosen gauge07' "$shot/state"; do sleep 0.2; done
    xdotool mousemove $(at_units 505 340)
    until grep -q '^cursor 50[0-9]' "$shot/state"; do sleep 0.2; done
    set -- $(sed -n 's/^client //p; s/^origin //p' "$shot/state")
    import -window root -crop "$3x$4+$1+$2" +repage -colors 160 "PNG8:docs/designer/workbench.png"
    xdotool key Escape Escape
    wait "$shot_view"
    WINEPREFIX="$shot_prefix" wineserver -k 2>/dev/null || true
    kill "$shot_xvfb"
    rm -rf "$shot"
fi
$list || echo "wrote docs/panel.png, docs/replay.gif, docs/gallery/*.png, docs/designer/preview.png, workbench.png and check.txt"
