#!/bin/sh
# Times the full-panel frame against the backgrounds alone with `gaugebench
# bench` (each run the medians of frames timed in turns), RUNS times, 3
# unless given, and prints each run's ratio and their median.
# Usage: scripts/bench-frame.sh [RUNS]   (after scripts/build.sh)
set -eu
cd "$(dirname "$0")/.."
runs=${1:-3}
ratios=""
for run in $(seq "$runs"); do
    ratio=$(cmake/wine-run.sh build/win32/wineprefix build/win32/gaugebench.exe bench build/win32/Brenik.gau |
        tr -d '\r' | sed -n 's|^full frame / backgrounds: \([0-9.]*\).*|\1|p')
    echo "run $run: full frame / backgrounds $ratio"
    ratios="$ratios $ratio"
done
echo "median of $runs runs: $(printf '%s\n' $ratios | sort -n | sed -n "$(((runs + 1) / 2))p")"
