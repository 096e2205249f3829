#!/bin/sh
# Runs one GoogleTest program for ctest and passes only a run that ended well:
# exit status 0, no fault reported by Wine, and every case started finished and
# written to the program's XML report. A program that faults, hangs, or ends
# before its last case (even with status 0) fails, with its output shown.
# Usage: run-test.sh [--timeout SECONDS] [EMULATOR...] PROGRAM [ARGS...]
#   e.g. run-test.sh cmake/wine-run.sh PREFIX prog.exe ARGS   (Windows)
#        run-test.sh prog ARGS                                 (native)
# The report goes to a folder of the run's own under the working directory,
# given as a relative path, which Wine's programs read as a native one does.
set -u
limit=600  # seconds; a hung program is stopped after this
if [ "${1-}" = --timeout ]; then
    limit=$2
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: run-test.sh [--timeout SECONDS] [EMULATOR...] PROGRAM [ARGS...]" >&2; exit 2; }
work=$(mktemp -d ./run-test.XXXXXX) || exit 2
trap 'rm -rf "$work"' EXIT
work=${work#./}
report="$work/report.xml"

# The program's output and errors are shown as they come and kept for the
# checks below; its exit status is kept in a file, since the pipe hides it.
{
    timeout -k 10 "$limit" "$@" "--gtest_output=xml:$report" 2>&1
    echo $? >"$work/status"
} | tee "$work/output"
tr -d '\r' <"$work/output" >"$work/log"

faults=""
fail() { faults="$faults
  - $1"; }

status=$(cat "$work/status" 2>/dev/null)
case "$status" in
    0) ;;
    124) fail "did not finish within $limit s (stopped)" ;;
    "") fail "no exit status" ;;
    *) if [ "$status" -gt 128 ]; then
           fail "exit status $status (128 + signal $((status - 128)), for a native program)"
       else
           fail "exit status $status"
       fi ;;
esac

# Wine's report of an unhandled exception: "wine: Unhandled page fault ...",
# then its debugger's "Unhandled exception: ...", registers and backtrace.
wine_lines=$(grep -E '^wine: |Unhandled exception|Unhandled page fault|page fault on|^Backtrace:' "$work/log")
[ -z "$wine_lines" ] || fail "Wine reported a fault:
$(printf '%s\n' "$wine_lines" | sed 's/^/      /')"

# Cases announced, started and finished, as the output says.
announced=$(sed -n 's/^\[==========\] Running \([0-9][0-9]*\) tests\{0,1\} from.*/\1/p' "$work/log" | head -n 1)
started=$(grep -c '^\[ RUN      \] ' "$work/log")
finished=$(grep -c -E '^\[ +(OK|FAILED|SKIPPED) +\] .* \([0-9]+ ms\)$' "$work/log")
if [ -z "$announced" ]; then
    fail "ran no GoogleTest cases (no \"Running N tests\" line)"
elif [ "$started" -ne "$announced" ] || [ "$finished" -ne "$started" ]; then
    fail "of $announced cases announced, $started started and $finished finished"
fi

# The report is written once every case has run; it lists each case run as
# completed (or skipped).
if [ ! -s "$report" ]; then
    fail "wrote no XML report: it ended before its last case"
else
    total=$(sed -n 's/^<testsuites tests="\([0-9]*\)".*/\1/p' "$report")
    listed=$(grep -c '<testcase ' "$report")
    ran=$(grep -c '<testcase .*status="run" result="\(completed\|skipped\)"' "$report")
    [ "$total" = "$listed" ] || fail "its report counts ${total:-no} cases but lists $listed"
    [ "$ran" -eq "$started" ] || fail "its report has $ran cases run, its output $started"
fi

[ -z "$faults" ] && exit 0
echo "run-test.sh: FAILED: $*:$faults" >&2
exit 1
