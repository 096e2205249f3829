#!/bin/sh
# Wall-clock time of the README's two commands, scripts/build.sh then
# scripts/test.sh, on a fresh clone of this checkout's last commit (no build
# trees, no Wine prefixes), with every core or, given CPUS, on those alone
# (taskset -c CPUS; 0,1 is a machine of CI's size). Then the slowest steps of
# each build tree, from its .ninja_log.
# Usage: scripts/bench-build.sh [CPUS]   (the Debian packages installed)
set -eu
cd "$(dirname "$0")/.."
work=$(mktemp -d)
clone="$work/clone"
trap 'WINEPREFIX="$clone/build/win32/wineprefix" wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
git clone -q . "$clone"
cd "$clone"
on=""
[ -z "${1-}" ] || on="taskset -c $1"
echo "$(git log -1 --format='%h %s' | cut -c1-70), on ${1:-every core ($(nproc))}:"
for command in build test; do
    start=$(date +%s%N)
    if ! $on "scripts/$command.sh" >"$work/$command.log" 2>&1; then
        tail -n 30 "$work/$command.log"
        echo "scripts/$command.sh failed"
        exit 1
    fi
    echo "scripts/$command.sh: $(( ($(date +%s%N) - start) / 100000000 ))" | sed 's/\(.\)$/.\1 s/'
done
for tree in win32 native fuzz; do
    echo "slowest steps of build/$tree (s):"
    awk 'NR > 1 { printf "%6.1f %s\n", ($2 - $1) / 1000, $4 }' "build/$tree/.ninja_log" | sort -rn | head -n 5
done
