#!/bin/sh
# The release archive: made by the release target, it holds exactly the module,
# the bench, the install text, the panel picture and the short flight for
# `gaugebench replay`; the module and the bench
# in it are the ones built, and the install text, in CRLF lines as Notepad
# wants them and within 79 columns, says what each file is and what the module
# runs on, and has a panel.cfg line, at the gauge's own size, for every gauge
# the module has, in a titled window that reads back with no finding and that
# the README shows as it is.
# Usage: package_test.sh BUILD_DIR ARCHIVE
set -eu
build=$(cd "$1" && pwd)
archive=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "$build/package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: FAIL: $*"; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

cmake --build "$build" --target release >/dev/null
[ -f "$archive" ] || fail "the release target made no $archive"
names=$(unzip -Z1 "$archive" | sort | tr '\n' ' ')
[ "$names" = "Brenik.gau INSTALL.txt flight.csv gaugebench.exe panel.png " ] || fail "the archive holds: $names"
unzip -q "$archive" -d "$work"
cmp "$work/Brenik.gau" "$build/Brenik.gau" || fail "Brenik.gau in the archive is not the one built"
cmp "$work/gaugebench.exe" "$build/gaugebench.exe" || fail "gaugebench.exe in the archive is not the one built"
cmp "$work/flight.csv" "$source_dir/bench/flight.csv" || fail "flight.csv in the archive is not bench/flight.csv"
[ "$(identify -format '%m' "$work/panel.png")" = PNG ] || fail "panel.png is not a PNG picture"

# Every gauge with its background size, as the bench lists them: "NAME  WxH ...".
"$source_dir/cmake/wine-run.sh" "$build/wineprefix" "$build/gaugebench.exe" list "$build/Brenik.gau" |
    tr -d '\r' | grep -v '^ ' >"$work/gauges"
[ -s "$work/gauges" ] || fail "the bench lists no gauges"
cr=$(printf '\r')
! grep -n -v "$cr\$" "$work/INSTALL.txt" >"$work/bare" || fail "INSTALL.txt has lines without CR: $(head -3 "$work/bare")"
tr -d '\r' <"$work/INSTALL.txt" >"$work/install"
for name in $names; do
    grep -q "^  $name  *[a-z]" "$work/install" || fail "INSTALL.txt does not say what $name is"
done
while read -r name size _; do
    w=${size%x*}
    h=${size#*x}
    grep -Eq "^gauge[0-9]{2}=Brenik!$name, [0-9]+, [0-9]+, $w, $h\$" "$work/install" ||
        fail "INSTALL.txt has no panel.cfg line for $name at $w x $h"
    grep -Eq "^  $name +[^ ]" "$work/install" || fail "INSTALL.txt does not say what $name reads"
done <"$work/gauges"
[ "$(grep -c '^gauge[0-9]' "$work/install")" = "$(wc -l <"$work/gauges")" ] ||
    fail "INSTALL.txt has panel.cfg lines for gauges the module does not have"
# What the bench has to find out by running the module: a source variable, the
# variables a value function reads itself, and the fuel cock's six key events.
for line in "Airspeed +61 \(refreshed by the simulator for its needles\)" "vaskfuel +387, 77 \(read by the gauge itself\)" \
    "fuel_selector +none"; do
    grep -Eq "^  $line" "$work/install" || fail "INSTALL.txt has no line \"$line\""
done
for event in "OFF 65955" "ALL 65956" "MAIN LEFT 65957" "MAIN RIGHT 65958" "NOSE LEFT 65959" "NOSE RIGHT 65960"; do
    label=${event% *} id=${event##* }
    [ "$(grep -Ec "^  fuel_selector +$label +area .*: $id \(0x[0-9A-F]+\) value 0\$" "$work/install")" = 1 ] ||
        fail "INSTALL.txt does not list key event $id once for the fuel cock's $label area"
done
# Every variable by name with its unit, and the lever's start and what it does not follow.
for line in "61 airspeed, knots -> miles per hour" "416 oil temperature, degrees Rankine -> degrees Celsius" \
    "290 MAIN tank capacity, gallons" "fuel_selector shows ALL each time" "does not follow" "version $version" \
    "Windows 95" "486 DX"; do
    grep -q "$line" "$work/install" || fail "INSTALL.txt does not say \"$line\""
done
# Every line fits a console or Notepad window of 80 columns.
awk 'length > 79 { print FNR ": " $0 }' "$work/install" >"$work/long"
[ ! -s "$work/long" ] || fail "INSTALL.txt has lines longer than 79 columns: $(head -3 "$work/long")"
# Its window, from the [Window Titles] line to the end of the [Window00]
# section: the title the simulator lists it by, hidden until opened, its
# ident, and a whole panel window that the bench reads back with no finding.
window() { awk '/^\[Window Titles\]$/ { on = 1 } on { print } /^\[Window00\]$/ { window = on } window && /^$/ { exit }' "$@"; }
window "$work/install" >"$work/panel.cfg"
for key in '^Window00=.' '^\[Window00\]$' '^size_mm=' '^visible=0$' '^ident=[0-9]' '^Background_color=' '^//file=.*\.bmp$'; do
    grep -q "$key" "$work/panel.cfg" || fail "INSTALL.txt's window has no line $key:
$(cat "$work/panel.cfg")"
done
# The README shows the same lines to paste.
sed -n 's/^ \{4,\}//p; /^$/p' "$source_dir/README.md" | window >"$work/readme.cfg"
cmp -s "$work/readme.cfg" "$work/panel.cfg" || fail "README.md's panel.cfg lines differ from INSTALL.txt's:
$(diff "$work/readme.cfg" "$work/panel.cfg")"
checked=$("$source_dir/cmake/wine-run.sh" "$build/wineprefix" "$build/gaugebench.exe" check "$build/Brenik.gau" \
    --cfg "$work/panel.cfg" | tr -d '\r') || fail "check --cfg on INSTALL.txt's window: $checked"
echo "$checked" | grep -q ': 0 errors, 0 warnings; ' || fail "check --cfg on INSTALL.txt's window: $checked"
echo "package_test: $archive holds $names; INSTALL.txt covers $(wc -l <"$work/gauges") gauges"
