#!/bin/sh
# Makes the release archive build/Brenik-VERSION.zip: Brenik.gau, gaugebench.exe,
# INSTALL.txt (what each file is and what the module runs on; then where the
# file goes, a panel.cfg window of every gauge, the variables each gauge reads
# and the key events the fuel cock sends, all read out of the built module by
# the bench), panel.png, the bench's picture of every gauge, and flight.csv, the
# short flight for replay.
set -eu
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target release
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win32/CMakeCache.txt)
cp "build/win32/Brenik-$version.zip" build/
echo
unzip -l "build/Brenik-$version.zip"
echo "The release archive, to install from (its INSTALL.txt says how):"
echo "  build/Brenik-$version.zip"
