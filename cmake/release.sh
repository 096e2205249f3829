#!/bin/sh
# Packs the release archive from a win32 build tree: the module, the bench, the
# install text the bench reads out of that very module (gaugebench notes) and
# the panel picture it draws of it (gaugebench panel, from the bench's moment in
# flight).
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
bench notes Brenik.gau >INSTALL.txt
bench panel Brenik.gau -o panel.png >/dev/null
zip -q -X "$archive" Brenik.gau gaugebench.exe INSTALL.txt panel.png flight.csv
