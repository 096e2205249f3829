#!/bin/sh
# Runs crasher.cpp's suites through the test runner: the sound one passes; the
# one that faults, the one that ends with status 0 before its last case and the
# one that hangs each fail, naming why, and the crash is shown.
# Usage: runner_test.sh RUNNER CRASH_TEXT [EMULATOR...] CRASHER
set -u
runner=$1
crash_text=$2
shift 2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failures=0

# check SUITE STATUS TEXTS COMMAND...: runs the suite through the runner and
# checks its exit status and that its output holds each of TEXTS (one a line).
check() {
    suite=$1 want=$2 texts=$3
    shift 3
    if [ "$suite" = Hangs ]; then
        sh "$runner" --timeout 3 "$@" "--gtest_filter=$suite.*" >"$out" 2>&1
    else
        sh "$runner" "$@" "--gtest_filter=$suite.*" >"$out" 2>&1
    fi
    got=$?
    fault=""
    [ "$got" -eq "$want" ] || fault="the runner exited $got, expected $want"
    while IFS= read -r text; do
        grep -F -q -- "$text" "$out" || fault="$fault${fault:+; }its output lacks \"$text\""
    done <<TEXTS
$texts
TEXTS
    if [ -n "$fault" ]; then
        echo "runner_test: $suite: $fault. Its output:"
        sed 's/^/    /' "$out"
        failures=$((failures + 1))
    else
        echo "runner_test: $suite: exit $got, as expected"
    fi
}

unfinished="run-test.sh: FAILED
of 3 cases announced, 2 started and 1 finished
wrote no XML report"
check Passes 0 "[  PASSED  ] 2 tests." "$@"
check BadPointer 1 "$unfinished
$crash_text" "$@"
check ExitsEarly 1 "$unfinished" "$@"
check Hangs 1 "run-test.sh: FAILED
did not finish within 3 s" "$@"
[ "$failures" -eq 0 ]
