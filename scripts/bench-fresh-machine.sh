#!/bin/sh
# Times the README's commands on a fresh Debian 12 machine. The machine is a
# bookworm root made by debootstrap with only what a fresh machine of ours
# has (git, ca-certificates, Debian's apt sources); the repository is cloned
# into it, and in a chroot, as root, each is timed on its own:
# scripts/setup-debian.sh (the packages: apt-get's update, download and
# install timed apart, and the install's unpacking, setting up and triggers
# from dpkg's log), scripts/build.sh, scripts/test.sh.
# The debootstrapped root is kept as a tarball in the cache folder, so that
# every later run starts from the same fresh root without debootstrap (delete
# it to make it again). Each run's logs, the packages fetched and installed
# with their sizes, and the build's module, pictures and archive land in a
# folder of its own in the cache's logs/. The host gets only debootstrap, when
# it has none; the root, its mounts and what runs in it go when the run ends.
# Exits 1 when a phase failed.
# Usage: scripts/bench-fresh-machine.sh [--cores N] [--cache DIR] [REPO]
#   --cores N    runs it all on cores 0 to N-1 (taskset), as an N-core machine;
#                or on a list of cores, such as 12-13, away from others' runs
#   --cache DIR  where the fresh root and the logs are kept (/var/tmp/brenik-fresh)
#   REPO         the repository to clone, at its commit checked out (this one)
set -eu
mirror=http://deb.debian.org/debian
cores=""
cache=/var/tmp/brenik-fresh
repo=$(cd "$(dirname "$0")/.." && pwd)
while [ $# -gt 0 ]; do
    case $1 in
        --cores) cores=${2:?--cores needs a number of cores}; shift 2 ;;
        --cache) cache=${2:?--cache needs a folder}; shift 2 ;;
        -*) echo "$0: unknown option $1; usage: $0 [--cores N] [--cache DIR] [REPO]" >&2; exit 2 ;;
        *) repo=$1; shift ;;
    esac
done
[ "$(id -u)" -eq 0 ] || { echo "$0: run it as root: it uses debootstrap, mount and chroot" >&2; exit 2; }
pin=""
list=""
if [ -n "$cores" ]; then
    case $cores in
        *[!0-9]*) list=$cores ;;
        *) [ "$cores" -gt "$(nproc)" ] || list=0-$((cores - 1)) ;;
    esac
    [ -n "$list" ] && taskset -c "$list" true 2>/dev/null ||
        { echo "$0: --cores $cores: give a number of cores or a list of this machine's (0-$(($(nproc) - 1)))" >&2; exit 2; }
    pin="taskset -c $list"
    cores="$(taskset -c "$list" nproc) ($list)"
fi
command -v debootstrap >/dev/null ||
    { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap; }
mkdir -p "$cache"
cache=$(cd "$cache" && pwd -P)
logs=$cache/logs/$(date +%Y%m%d-%H%M%S)-cores-${list:-all}
mkdir -p "$logs"
pristine=$cache/bookworm-root.tar
dir=$cache/root.$$

# cleanup: ends what still runs in the root (its Wine servers, Xvfb), by
# process id, unmounts everything under it, deepest first, and removes it.
cleanup() {
    pids=$(for link in /proc/[0-9]*/root; do
        [ "$(readlink "$link" 2>/dev/null)" = "$dir" ] && basename "${link%/root}"
    done || true)
    [ -z "$pids" ] || { kill $pids 2>/dev/null; sleep 1; kill -9 $pids 2>/dev/null; } || true
    grep -o " $dir/[^ ]*" /proc/mounts | sort -r | while read -r mount; do
        umount "$mount" || umount -l "$mount"
    done
    if grep -q " $dir/" /proc/mounts; then
        echo "$0: $dir still has mounts; left as it is" >&2
    else
        rm -rf --one-file-system "$dir"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The fresh machine, once: a minimal bookworm with git and ca-certificates,
# Debian's three suites, and no package lists yet.
if [ ! -e "$pristine" ]; then
    echo "Making the fresh root with debootstrap (log: $logs/debootstrap.log)"
    debootstrap --variant=minbase --include=git,ca-certificates bookworm "$dir" "$mirror" \
        >"$logs/debootstrap.log" 2>&1 || { tail -n 5 "$logs/debootstrap.log" >&2; exit 1; }
    rm -f "$dir/etc/apt/sources.list" "$dir"/var/cache/apt/archives/*.deb
    rm -rf "$dir"/var/lib/apt/lists/*
    cat >"$dir/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    tar -C "$dir" --numeric-owner -cf "$pristine.part" . && mv "$pristine.part" "$pristine"
    cleanup
fi

mkdir "$dir"
tar -C "$dir" --numeric-owner -xpf "$pristine"
cp /etc/resolv.conf /etc/hosts "$dir/etc/"
git -c advice.detachedHead=false clone -q --no-hardlinks "$repo" "$dir/root/brenik"
mount -t proc proc "$dir/proc"
mount -t sysfs sysfs "$dir/sys"
mount --bind /dev "$dir/dev" && mount --make-private "$dir/dev"
mount --bind /dev/pts "$dir/dev/pts" && mount --make-private "$dir/dev/pts"
mount -t tmpfs -o mode=1777 shm "$dir/dev/shm"
mount -t tmpfs -o mode=1777 tmp "$dir/tmp"

# An apt-get ahead of the real one on the packages' PATH, which lists what
# an install fetches and times the update, the download and the install.
mkdir "$dir/tmp/bench"
cat >"$dir/tmp/bench/apt-get" <<'EOF'
#!/bin/sh
now() { date +%s%N; }
start=$(now)
case " $* " in
    *" install "*)
        /usr/bin/apt-get --print-uris -qq "$@" | grep "^'" >/tmp/bench/uris || true
        /usr/bin/apt-get --download-only "$@" || exit
        echo "download $start $(now)" >>/tmp/bench/apt-times
        start=$(now) ;;
esac
status=0
/usr/bin/apt-get "$@" || status=$?
case " $* " in
    *" install "*) echo "install $start $(now)" >>/tmp/bench/apt-times ;;
    *" update "*) echo "update $start $(now)" >>/tmp/bench/apt-times ;;
esac
exit $status
EOF
chmod +x "$dir/tmp/bench/apt-get"

# phase NAME PATH COMMAND: runs COMMAND in the clone, in the root, with PATH;
# its output goes to logs/NAME.log and its time to the table.
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
table=""
total=0
failed=0
seconds() { awk "BEGIN { printf \"%.1f\", $1 / 1e9 }"; }
phase() {
    start=$(date +%s%N)
    status=ok
    $pin chroot "$dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb PATH="$2" \
        sh -c "cd /root/brenik && $3" >"$logs/$1.log" 2>&1 || { status="failed ($?), see $logs/$1.log"; failed=1; }
    took=$(($(date +%s%N) - start))
    total=$((total + took))
    table="$table$(printf '%-10s %7s s  %s' "$1" "$(seconds $took)" "$status")
"
}
echo "Fresh Debian 12 root in $dir, $(git -C "$dir/root/brenik" log -1 --format='%h %s' | cut -c1-60)"
echo "on ${cores:-$(nproc)} cores, load average $(cut -d' ' -f1-3 /proc/loadavg); logs in $logs"
fresh_lines=$(wc -l <"$dir/var/log/dpkg.log")
phase packages "/tmp/bench:$path" scripts/setup-debian.sh
phase build.sh "$path" scripts/build.sh
phase test.sh "$path" scripts/test.sh
chroot "$dir" /usr/bin/env -i PATH="$path" WINEPREFIX=/root/brenik/build/win32/wineprefix \
    wineserver -k 2>/dev/null || true
cp "$dir/tmp/bench/uris" "$dir/tmp/bench/apt-times" "$logs/" 2>/dev/null || true
tail -n +$((fresh_lines + 1)) "$dir/var/log/dpkg.log" >"$logs/dpkg.log"
mkdir "$logs/outputs"
cp -r "$dir"/root/brenik/build/Brenik-*.zip "$dir"/root/brenik/build/win32/Brenik.gau \
    "$dir"/root/brenik/build/win32/pictures "$dir"/root/brenik/build/native/contact-sheet.png \
    "$logs/outputs/" 2>/dev/null || true
chroot "$dir" dpkg-query -W -f '${Installed-Size} ${binary:Package}\n' | sort -rn >"$logs/installed"

echo
printf '%s' "$table"
printf '%-10s %7s s   (load average then: %s)\n' total "$(seconds $total)" "$(cut -d' ' -f1-3 /proc/loadavg)"
[ ! -s "$logs/apt-times" ] || awk '{ printf "  apt-get %s: %.1f s\n", $1, ($3 - $2) / 1e9 }' "$logs/apt-times"
# dpkg's log, to the second: each line's time goes to what dpkg was doing
# since the line before (unpacking, setting up, running triggers).
[ ! -s "$logs/dpkg.log" ] || awk '{
        split($2, hms, ":"); t = hms[1] * 3600 + hms[2] * 60 + hms[3]
        if (doing != "") spent[doing] += t - before
        before = t
        if ($3 == "startup") doing = $5
        else if ($3 == "install" || $3 == "upgrade") doing = "unpack"
        else if ($3 != "status") doing = $3
    } END { printf "    dpkg: unpack %d s, configure %d s, triggers %d s\n",
        spent["unpack"], spent["configure"], spent["trigproc"] }' "$logs/dpkg.log"
[ ! -s "$logs/uris" ] || awk '{ n++; bytes += $3 } END {
    printf "  %d packages fetched, %.1f MB; the largest (uris):\n", n, bytes / 1e6 }' "$logs/uris"
[ ! -s "$logs/uris" ] || sort -k3 -rn "$logs/uris" | head -n 12 |
    awk '{ printf "    %7.1f MB  %s\n", $3 / 1e6, $2 }'
awk '{ kib += $1 } END { printf "  %.0f MB installed in all (installed)\n", kib * 1024 / 1e6 }' "$logs/installed"
exit $failed
