#!/bin/sh
# Packs the release archive from a win32 build tree: the module, the bench, the
# short flight, the install text (what the archive holds and what the module
# runs on, then what the bench reads out of that very module: gaugebench notes)
# and the panel picture the bench draws of it (gaugebench panel, from its moment
# in flight).
# Usage: release.sh BUILD_DIR ARCHIVE
set -eu
build=$(cd "$1" && pwd)
archive=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
stage="$build/release"
rm -rf "$stage" "$archive"
mkdir -p "$stage"
cp "$build/Brenik.gau" "$build/gaugebench.exe" "$source_dir/bench/flight.csv" "$stage/"
cd "$stage"
bench() { "$source_dir/cmake/wine-run.sh" "$build/wineprefix" ./gaugebench.exe "$@"; }
# INSTALL.txt: the notes' title line, then what the archive holds and what the
# module runs on (docs/install-head.txt), then the rest of the notes; in CRLF
# lines, as the notes are.
bench notes Brenik.gau >notes.txt
{
    sed -n 1,2p notes.txt
    sed 's/$/\r/' "$source_dir/docs/install-head.txt"
    sed 1,2d notes.txt
} >INSTALL.txt
rm notes.txt
bench panel Brenik.gau -o panel.png >/dev/null
zip -q -X "$archive" Brenik.gau gaugebench.exe INSTALL.txt panel.png flight.csv
