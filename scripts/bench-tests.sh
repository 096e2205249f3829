#!/bin/sh
# Warm wall-clock time of each preset's whole ctest run, the median of RUNS
# runs (3 unless given), with every core and with two (taskset -c 0,1, as a
# machine of CI's size has), each with twice as many tests at once as cores,
# as scripts/test.sh runs them.
# Usage: scripts/bench-tests.sh [RUNS]   (after scripts/test.sh built both trees)
set -eu
cd "$(dirname "$0")/.."
runs=${1:-3}
seconds() { echo "$1" | awk '{printf "%.1f", $1 / 1e9}'; }
for cores in all 2; do
    for preset in native win32; do
        times=""
        for run in $(seq "$runs"); do
            start=$(date +%s%N)
            if [ $cores = all ]; then
                ctest --preset $preset -j $(($(nproc) * 2)) >/dev/null || echo "ctest --preset $preset failed" >&2
            else
                taskset -c 0,1 ctest --preset $preset -j 4 >/dev/null || echo "ctest --preset $preset failed" >&2
            fi
            times="$times $(seconds $(($(date +%s%N) - start)))"
        done
        median=$(printf '%s\n' $times | sort -n | sed -n "$(((runs + 1) / 2))p")
        echo "$preset ctest, $([ $cores = all ] && nproc || echo 2) cores: $median s (runs:$times)"
    done
done
WINEPREFIX="$PWD/build/win32/wineprefix" wineserver -k 2>/dev/null || true
