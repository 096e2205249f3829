#!/bin/sh
# Installs the Debian 12 packages the build and the tests need, when missing.
# Runs apt-get as root, or through sudo for another user.
set -eu

packages="cmake ninja-build g++ pkg-config
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  wine wine32:i386 fonts-wine fonts-liberation googletest libgtest-dev
  libcairo2-dev libstb-dev libcli11-dev libcapstone-dev fonts-dejavu-core
  xvfb xdotool imagemagick zip unzip
  clang-14 libclang-rt-14-dev llvm-14"

missing=""
for package in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $package" ;;
    esac
done
[ -z "$missing" ] && exit 0

as_root=""
[ "$(id -u)" -eq 0 ] || as_root="sudo"
echo "Installing:$missing"
case " $(dpkg --print-foreign-architectures | tr '\n' ' ') " in
    *" i386 "*) ;;
    *) $as_root dpkg --add-architecture i386 ;;
esac
$as_root apt-get update -q
# Without the packages' recommends, which would double what is unpacked. The
# three of them that matter are in the list: fonts-wine and fonts-liberation,
# the fonts of the live window's text (docs/designer/workbench.png), and
# llvm-14, whose llvm-symbolizer names the functions and lines in the
# sanitizers' reports of a fuzz crash.
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
