#!/bin/sh
# The README's pictures: every picture it shows is in the repository, and
# scripts/gallery.sh writes exactly the pictures (PNG, GIF) under docs/ that it shows,
# so that redrawing them leaves no link without a picture and no picture unused.
# Its parts come in the order a reader needs them: installing the gauges
# first, then the bench, then building and testing, then the internals.
# Usage: readme_test.sh SOURCE_DIR
set -eu
cd "$1"
fail() { echo "readme_test: FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Image links: ![text](path)
grep -o '!\[[^]]*\]([^)]*)' README.md | sed 's/.*](\(.*\))/\1/' | sort -u >"$work/linked"
[ -s "$work/linked" ] || fail "README.md shows no pictures"
while read -r path; do
    [ -f "$path" ] || fail "README.md shows $path, which is not in the repository"
done <"$work/linked"

grep '^docs/' "$work/linked" >"$work/linked-docs" || true
sh scripts/gallery.sh --list | grep -E '\.(png|gif)$' | sort >"$work/written"
sort -u "$work/written" | cmp -s - "$work/written" || fail "scripts/gallery.sh writes a picture twice: $(uniq -d "$work/written")"
if ! cmp -s "$work/linked-docs" "$work/written"; then
    fail "scripts/gallery.sh writes other pictures than README.md shows from docs/:
$(diff "$work/linked-docs" "$work/written")"
fi
find docs -type f \( -name '*.png' -o -name '*.gif' \) | sort >"$work/present"
cmp -s "$work/present" "$work/written" || fail "docs/ holds pictures the gallery does not write:
$(diff "$work/written" "$work/present")"

grep -n '^## ' README.md >"$work/sections"
last=0
for part in "Installing the gauges" "The bench: gaugebench" "Building and testing" "Internals"; do
    at=$(grep -m1 ":## $part\$" "$work/sections" | cut -d: -f1)
    [ -n "$at" ] || fail "README.md has no part \"## $part\""
    [ "$at" -gt "$last" ] || fail "README.md's part \"## $part\" comes too early; the parts go: installing the gauges, the bench, building and testing, internals"
    last=$at
done
echo "readme_test: $(wc -l <"$work/linked") pictures shown, all present and all written by scripts/gallery.sh; its parts in order"
