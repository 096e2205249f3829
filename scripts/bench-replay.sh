#!/bin/sh
# Times `gaugebench replay` of the shipped flight, every frame of the whole
# panel, against the flight's own duration: the replay is to take at most a
# tenth of it. Prints the replay's own line (with its frames a second) and the
# ratio, the time measured around the whole program, Wine's start included.
# Usage: scripts/bench-replay.sh [OUTPUT]
#   OUTPUT: what -o gets, a folder or FILE.gif / FILE.png (default: numbered
#   frames in a temporary folder, removed afterwards). Build first (scripts/build.sh).
set -eu
cd "$(dirname "$0")/.."
prefix="$PWD/build/win32/wineprefix"
bench=build/win32/gaugebench.exe
[ -f $bench ] && [ -f build/win32/Brenik.gau ] || { echo "bench-replay: build first (scripts/build.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
output=${1:-$work/frames}
# Wine's server and prefix up before the clock starts, as they are for any later run.
cmake/wine-run.sh "$prefix" $bench --help >/dev/null
now() { date +%s.%N; }
start=$(now)
line=$(cmake/wine-run.sh "$prefix" $bench replay build/win32/Brenik.gau bench/flight.csv -o "$output" 2>/dev/null | tr -d '\r')
end=$(now)
echo "$line"
flight=$(echo "$line" | sed -n 's/^.*: \([0-9.]*\) s, [0-9]* updates .*/\1/p')
awk -v flight="$flight" -v start="$start" -v end="$end" -v cores="$(nproc)" 'BEGIN {
    took = end - start
    printf "replay of the %.1f s flight: %.2f s on %d cores, %.1f times faster than the flight (goal: 10 or more)\n",
        flight, took, cores, flight / took
}'
