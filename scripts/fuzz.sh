#!/bin/sh
# Fuzzes the bench's readers: scripts/fuzz.sh TARGET|all [SECONDS]
# TARGET: number, values, timeline, panel_cfg, bmp, pe or records; SECONDS per target
# (default 60). Builds the fuzz preset (clang, libFuzzer, address and
# undefined-behaviour sanitizers), runs each target from its committed seeds
# (tests/fuzz/seeds/TARGET) and prints its executions. What it learns goes to
# build/fuzz/corpus/TARGET, an input that fails to build/fuzz/crash/TARGET-*:
# fix it, and add it as a case of the unit tests (tests/core) and as a seed.
set -eu
cd "$(dirname "$0")/.."
targets="number values timeline panel_cfg bmp pe records"
which="${1:-all}"
seconds="${2:-60}"
[ "$which" = all ] || targets="$which"
for target in $targets; do
    [ -f "tests/fuzz/${target}_fuzz.cpp" ] || { echo "fuzz.sh: no target $target (give one of: number values timeline panel_cfg bmp pe records, or all)" >&2; exit 2; }
done
scripts/setup-debian.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null
# The targets run side by side, each on one core.
for target in $targets; do
    corpus="build/fuzz/corpus/$target"
    mkdir -p "$corpus" build/fuzz/crash
    rm -f "build/fuzz/$target.failed"
    ( build/fuzz/tests/fuzz/fuzz_$target "$corpus" "tests/fuzz/seeds/$target" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="build/fuzz/crash/$target-" >"build/fuzz/$target.log" 2>&1 ||
        touch "build/fuzz/$target.failed" ) &
done
wait
status=0
for target in $targets; do
    log="build/fuzz/$target.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ -f "build/fuzz/$target.failed" ]; then
        echo "fuzz $target: FAILED after ${runs:-?} executions ($log; the input in build/fuzz/crash/)"
        grep -a -E "^(==[0-9]+==|fuzz:|SUMMARY|    #[0-9] )|runtime error" "$log" | head -8 >&2 || true
        status=1
    else
        echo "fuzz $target: ${runs:-?} executions in $seconds s, clean"
    fi
done
exit $status
