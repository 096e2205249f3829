#!/bin/sh
# Fuzzes the bench's readers: scripts/fuzz.sh TARGET|all [SECONDS]
# TARGET: number, values, timeline, panel_cfg or bmp; SECONDS per target
# (default 60). Builds the fuzz preset (clang, libFuzzer, address and
# undefined-behaviour sanitizers), runs each target from its committed seeds
# (tests/fuzz/seeds/TARGET) and prints its executions. What it learns goes to
# build/fuzz/corpus/TARGET, an input that fails to build/fuzz/crash/TARGET-*:
# fix it, and add it as a case of the unit tests (tests/core) and as a seed.
set -eu
cd "$(dirname "$0")/.."
targets="number values timeline panel_cfg bmp"
which="${1:-all}"
seconds="${2:-60}"
[ "$which" = all ] || targets="$which"
for target in $targets; do
    [ -f "tests/fuzz/${target}_fuzz.cpp" ] || { echo "fuzz.sh: no target $target (give one of: number values timeline panel_cfg bmp, or all)" >&2; exit 2; }
done
scripts/setup-debian.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
status=0
for target in $targets; do
    corpus="build/fuzz/corpus/$target"
    mkdir -p "$corpus" build/fuzz/crash
    log="build/fuzz/$target.log"
    if build/fuzz/tests/fuzz/fuzz_$target "$corpus" "tests/fuzz/seeds/$target" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="build/fuzz/crash/$target-" >"$log" 2>&1; then
        result=clean
    else
        result="FAILED ($log; the input in build/fuzz/crash/)"
        status=1
        grep -a -E "^(==|fuzz:|SUMMARY|    #[0-9] )" "$log" | head -5 >&2 || true
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz $target: ${runs:-?} executions, $result"
done
exit $status
