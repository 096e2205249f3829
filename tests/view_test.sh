#!/bin/sh
# The live window, under a virtual X server with Wine's X11 driver, in four
# parts that run side by side, each on a display and in a Wine prefix of its
# own:
# live:
# - the window starts from the bench's moment in flight; a value typed for the
#   Airspeed variable moves the needle to where `gaugebench render` draws it
#   for that value, and one typed in another unit is converted;
# - a click on the fuel cock's "OFF" label sends its key event, lists it and
#   shows the lever frame that `render --click` shows;
# - a touched module file is reloaded, keeping the variable values, the needles
#   and the fuel cock where they stood; a broken or malformed one shows the
#   command line's error, and the window recovers once it is fixed;
# - S saves the values as --values reads them; A outlines the mouse areas;
# - Escape closes the window cleanly;
# stuck:
# - a module or gauge that cannot be loaded gives the command line's error;
# - a gauge whose routines never return is stopped, the others run on; a
#   reload whose start-up code never returns ends the window with its error;
# pace:
# - without the test flag the needle gets there too, at 18 updates a second;
# - --replay plays a flight through its last row and holds its values; its
#   keys pause, restart, step and seek it;
# - a dropped panel.cfg opens the window on the panel window it lays out,
#   with every module its lines name that is found, a faulty gauge stopped;
# workbench:
# - on a 1024 x 768 screen an 800 x 600 panel.cfg shows whole; a gauge dragged
#   and saved (Ctrl+S) changes only its line's numbers, the old file kept as
#   .bak; Ctrl+Z undoes, the arrows nudge; a panel.cfg changed on disk is not
#   reloaded over unsaved changes nor written over before a second Ctrl+S;
#   the lint's findings are listed; F1 shows the keys.
# The window makes a fixed number of updates after each input and writes its
# state to a file after each, so every step is waited for, never timed (but for
# the needle's pace, which only checks that it did not arrive too early).
# Usage: view_test.sh BUILD_DIR PART   (the win32 build tree; live, stuck, pace,
# workbench, or all for each in turn)
set -eu
build=$(cd "$1" && pwd)
part=${2:-all}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
case $part in
    all)
        for part in live stuck pace workbench; do sh "$0" "$build" $part; done
        exit 0 ;;
    live | stuck | pace | workbench) ;;
    *) echo "view_test: no part \"$part\" (give live, stuck, pace, workbench or all)"; exit 2 ;;
esac
for tool in Xvfb xdotool import compare convert; do
    command -v $tool >/dev/null || { echo "view_test: $tool is missing; scripts/setup-debian.sh installs it"; exit 1; }
done

work=$(mktemp -d "$build/view-test-$part.XXXXXX")
# A prefix of this part's own, so that its Wine server, started with this
# part's virtual display, is the only one it stops. Each is a copy of one made
# once, in which Wine itself manages the windows: with no window manager on
# the virtual display, each managed window that closes waits for one.
# A copy of a Wine prefix, under a name of its own: the system's DLLs, nine
# tenths of it, which only Wine's own set-up writes, are shared; the rest is
# copied, but for temporary files.
copy_prefix() {
    rm -rf "$2" "$2.copy"
    cp -al "$1" "$2.copy"
    rm -rf "$2.copy"/drive_c/users/*/AppData/Local/Temp/* "$2.copy"/drive_c/users/*/Temp/*
    find "$2.copy" -path "$2.copy/drive_c/windows/system32" -prune -o -type f -print |
        while IFS= read -r file; do cp -p "$file" "$file.own" && mv "$file.own" "$file"; done
    mv "$2.copy" "$2"
}
base="$build/wineprefix-view"
prefix="$base-$part"
(
    flock 9
    if [ ! -e "$base/.unmanaged" ]; then
        # From the build tree's prefix if the bench has made it: quicker than
        # setting one up.
        WINEPREFIX="$base" wineserver -k 2>/dev/null || true
        if [ -e "$build/wineprefix/system.reg" ]; then copy_prefix "$build/wineprefix" "$base"; fi
        "$source_dir/cmake/wine-run.sh" "$base" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
            >/dev/null 2>&1
        # The server writes the registry out as it ends.
        WINEPREFIX="$base" wineserver -k 2>/dev/null || true
        WINEPREFIX="$base" wineserver -w 2>/dev/null || true
        grep -q '"Managed"="N"' "$base/user.reg" || { echo "view_test: could not set up the Wine prefix $base"; exit 1; }
        touch "$base/.unmanaged"
    fi
    if [ ! -e "$prefix/.unmanaged" ]; then
        WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
        copy_prefix "$base" "$prefix"
    fi
) 9>"$base.copying"
xvfb_pid=""
view_pid=""
cleanup() {
    [ -z "$view_pid" ] || kill "$view_pid" 2>/dev/null || true
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# A server left by a run that was killed would still serve a display gone.
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
fail() {
    echo "view_test: FAIL: $*"
    echo "--- window state:"; cat "$work/state" 2>/dev/null || true
    echo "--- window output:"; cat "$work/out" 2>/dev/null || true
    exit 1
}

# Waits until a line of the state file matches the pattern.
wait_for() {
    tries=${2:-300}
    while [ "$tries" -gt 0 ]; do
        grep -q -- "$1" "$work/state" 2>/dev/null && return 0
        kill -0 "$view_pid" 2>/dev/null || fail "the window ended while waiting for \"$1\""
        sleep 0.1
        tries=$((tries - 1))
    done
    fail "no state line matching \"$1\""
}

state() { sed -n "s/^$1 //p" "$work/state"; }

# Waits up to 10 s for the window to end, which must be with status $1; $2
# names it.
window_ends() {
    tries=100
    while kill -0 "$view_pid" 2>/dev/null && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    status=0
    wait "$view_pid" || status=$?
    view_pid=""
    [ $status = "$1" ] || fail "$2 ended with status $status, not $1"
}

# No copy of a module that a window loaded is left; $1 names the window.
no_copies_left() {
    left=$(find "$prefix/drive_c" -name 'gaugebench-view-*' 2>/dev/null)
    [ -z "$left" ] || fail "$1 left the copies of the module it loaded behind: $left"
}

# Escape closes the window, which must end with status 0; $1 names it.
close_window() {
    xdotool key Escape
    status=0
    wait "$view_pid" || status=$?
    view_pid=""
    [ $status = 0 ] || fail "$1 ended with status $status"
}

# The workbench's screen is the one the simulator's users had.
screen=1280x1024
[ $part != workbench ] || screen=1024x768
Xvfb -displayfd 3 -screen 0 ${screen}x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
tries=100
while [ ! -s "$work/display" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
[ -s "$work/display" ] || fail "the $screen Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"

bench() { "$source_dir/cmake/wine-run.sh" "$prefix" "$build/gaugebench.exe" "$@"; }

# Copies a killed window could not delete, so that only this run's count below.
find "$prefix/drive_c" -name 'gaugebench-view-*' -delete 2>/dev/null || true

# The window watches a copy, so that touching it cannot disturb other tests.
module="$work/Brenik.gau"
cp "$build/Brenik.gau" "$module"
zoom=2

# Focuses the window of the bench's that is running; keys typed next reach it.
focus_window() {
    window=$(xdotool search --sync --name "gaugebench view")
    xdotool windowfocus --sync "$window"
    wait_for '^focus on$'
}

# Screen rectangle (WxH+X+Y) of a gauge, at the window's zoom.
rect() {
    set -- $(state origin) $(state gauge | grep "^$1 ")
    echo "$(($6 * zoom))x$(($7 * zoom))+$(($1 + $4 * zoom))+$(($2 + $5 * zoom))"
}
# Clicks or points at gauge pixel (X, Y) of a gauge.
screen_point() {
    set -- $(state origin) $(state gauge | grep "^$1 ") "$2" "$3"
    echo "$(($1 + ($4 + $8) * zoom + zoom / 2)) $(($2 + ($5 + $9) * zoom + zoom / 2))"
}

# Pixels of the gauge on screen that differ from the picture (render's PNG over
# the panel colour, as the window lays it), retried while the display catches up.
differing() {
    convert "$2" -background '#3c423c' -flatten "$work/expected.png"
    tries=${4:-20}
    while :; do
        import -window root "$work/screen.png"
        convert "$work/screen.png" -crop "$(rect "$1")" +repage "$work/shown.png"
        n=$(compare -metric AE -fuzz 1% "$work/shown.png" "$work/expected.png" null: 2>&1 || true)
        [ "$n" = 0 ] || [ $tries -eq 0 ] || [ "${3:-}" = once ] && break
        tries=$((tries - 1))
        sleep 0.2
    done
    echo "$n"
}

part_live() {
    shown="Airspeed"
    has_selector=no
    if bench list "$module" | grep -q '^fuel_selector '; then has_selector=yes; shown="Airspeed fuel_selector"; fi
    bench view "$module" $shown --zoom $zoom --updates-per-key 200 --state "$work/state" --save "$work/saved.values" \
        >"$work/out" 2>&1 &
    view_pid=$!
    wait_for '^inputs' 900
    wait_for '^var 61 130$'  # the moment in flight
    wait_for '^dial Airspeed 149.6 mph$'
    focus_window

    # ---- a typed value moves the needle to where render draws it ---------------
    # The window opens on what render draws, at the same moment in flight.
    bench render "$module" Airspeed --values "$source_dir/bench/flight.values" --scale $zoom -o "$work/airspeed-start.png" >/dev/null
    n=$(differing Airspeed "$work/airspeed-start.png")
    [ "$n" = 0 ] || fail "the window opens on Airspeed $n pixels away from render's picture"
    bench render "$module" Airspeed --set 61=100 --scale $zoom -o "$work/airspeed-100.png" >/dev/null
    before=$(differing Airspeed "$work/airspeed-100.png" once)
    [ "$before" -gt 100 ] || fail "the needle at 0 kn already looks like 100 kn ($before pixels differ)"
    wait_for '^selected 61$'
    xdotool type --delay 30 "100"
    xdotool key Return
    wait_for '^var 61 100$'
    n=$(differing Airspeed "$work/airspeed-100.png")
    [ "$n" = 0 ] || fail "Airspeed at 100 kn: $n pixels differ from render's picture"
    echo "view_test: typed 100 for token 61; the needle stands where render puts it"
    # A value in miles per hour, converted to the simulator's knots.
    xdotool type --delay 30 "150 mph"
    xdotool key Return
    wait_for '^var 61 130.346$'
    wait_for '^dial Airspeed 150.0 mph$'
    xdotool type --delay 30 "100"
    xdotool key Return
    wait_for '^var 61 100$'
    # Right arrow: one more knot.
    xdotool key Right
    wait_for '^var 61 101$'
    # S saves the values; A outlines the mouse areas.
    xdotool type s
    wait_for "^saved $work/saved.values\$"
    grep -q '^61=101 ' "$work/saved.values" || fail "the saved values: $(cat "$work/saved.values")"
    xdotool type a
    wait_for '^outlines on$'
    xdotool type a
    wait_for '^outlines off$'
    echo "view_test: a value in mph converted, the values saved, the areas outlined"

    # ---- the fuel cock's OFF label ----------------------------------------------
    if [ $has_selector = yes ]; then
        bench render "$module" fuel_selector --click 80,150 --scale $zoom -o "$work/selector-off.png" >/dev/null
        grep -q '^frame fuel_selector 0x2700$' "$work/state" || fail "the lever does not start at frame 0x2700"
        before=$(differing fuel_selector "$work/selector-off.png" once)
        [ "$before" -gt 100 ] || fail "the lever at ALL already looks like OFF ($before pixels differ)"
        xdotool mousemove $(screen_point fuel_selector 80 150)
        wait_for '^hover fuel_selector row [0-9]* cursor 5$'
        xdotool click 1
        wait_for '^event fuel_selector OFF: key event 65955 (0x101A3) value 0$'
        wait_for '^frame fuel_selector 0x2703$'
        n=$(differing fuel_selector "$work/selector-off.png")
        [ "$n" = 0 ] || fail "fuel_selector after OFF: $n pixels differ from render --click's picture"
        [ "$(grep -c '^event ' "$work/state")" = 1 ] || fail "one click listed more than one event"
        echo "view_test: OFF clicked; event 65955 listed, lever frame 0x2703 shown"
    else
        echo "view_test: the module has no fuel_selector gauge yet; click not tested"
    fi

    # ---- reloading --------------------------------------------------------------
    needle=$(state needle | grep '^Airspeed ')
    # Only the modification time changes: two seconds on, which even file systems
    # that keep whole seconds tell apart.
    touch -d "@$(($(stat -c %Y "$module") + 2))" "$module"
    wait_for '^loads 2$'
    wait_for '^var 61 101$'
    [ "$(state needle | grep '^Airspeed ')" = "$needle" ] || fail "the reload moved the needle from $needle"
    [ $has_selector = no ] || wait_for '^frame fuel_selector 0x2703$'  # the lever stays at OFF
    echo "view_test: touched module reloaded, values, needle and lever kept"

    printf 'not a module\n' >"$module"
    expected=$(bench list "$module" 2>&1 | tr -d '\r' | sed 's/^gaugebench list: /gaugebench view: /' || true)
    wait_for '^error gaugebench view: '
    [ "$(state error)" = "$expected" ] || fail "the window shows \"$(state error)\", the command line \"$expected\""
    cp "$build/Brenik.gau" "$module"
    wait_for '^loads 3$'
    wait_for '^error $'
    echo "view_test: a broken module shows the command line's error; the window recovers"

    # Malformed modules (tests/fixture_module.cpp): a gauge without a name, an
    # element list holding itself, start-up code that faults. Each shows its error
    # while the last good build stays on show; no crash, no dialog.
    loads=3
    for fault in null_name self_list start_up_fault; do
        cp "$build/fixture_$fault.dll" "$module"
        expected=$(bench list "$module" 2>&1 | tr -d '\r' | sed 's/^gaugebench list: /gaugebench view: /' || true)
        wait_for '^error gaugebench view: '
        [ "$(state error)" = "$expected" ] || fail "$fault: the window shows \"$(state error)\", the command line \"$expected\""
        state needle | grep -q '^Airspeed ' || fail "$fault: the last good gauges are no longer shown"
        cp "$build/Brenik.gau" "$module"
        loads=$((loads + 1))
        wait_for "^loads $loads\$"
        wait_for '^error $'
    done
    echo "view_test: malformed modules show their errors; the window keeps the last good gauges and recovers"

    # ---- Escape closes ------------------------------------------------------------
    xdotool key Escape
    window_ends 0 "the window"
    grep -q 'gaugebench view: closed' "$work/out" || fail "the window did not close cleanly"
    no_copies_left "the window"
    echo "view_test: Escape closed the window"
}

part_stuck() {
    # A module or gauge that cannot be loaded: the command line's error, no window.
    for case in "$work/missing.gau|list $work/missing.gau|" "$module|click $module nonesuch 0 0|nonesuch"; do
        file=${case%%|*}
        rest=${case#*|}
        gauge=${rest#*|}
        expected=$(bench ${rest%%|*} 2>&1 | tr -d '\r' | sed 's/^gaugebench [a-z]*: /gaugebench view: /' || true)
        status=0
        bench view "$file" $gauge >"$work/got" 2>&1 || status=$?
        got=$(tr -d '\r' <"$work/got")
        [ $status = 1 ] || fail "view $file $gauge ended with status $status, not 1"
        [ "$got" = "$expected" ] || fail "view $file $gauge says \"$got\", the command line \"$expected\""
    done
    echo "view_test: a missing module and an unknown gauge give the command line's errors"

    # ---- a gauge whose routines never return ---------------------------------------
    # faulty's value function and mouse handler loop (tests/fixture_module.cpp).
    # Once a call of it is stopped the window calls it no more until a reload: the
    # other gauges keep their pace (20 updates an input, which would take 6 s
    # each if faulty were still called) and take clicks.
    cp "$build/fixture_stuck.dll" "$work/stuck.dll"
    rm -f "$work/state"
    bench view "$work/stuck.dll" --time-limit 0.3 --zoom $zoom --updates-per-key 20 --state "$work/state" >"$work/out" 2>&1 &
    view_pid=$!
    wait_for '^inputs' 300
    stopped="faulty: mouse handler did not return within 0.3 s"  # labelling its areas
    wait_for "^stopped $stopped"
    focus_window
    wait_for '^selected 61$'
    started=$(date +%s%N)
    xdotool type --delay 30 "7"
    xdotool key Return
    wait_for '^var 61 7$'
    took=$((($(date +%s%N) - started) / 1000000))
    [ $took -lt 4000 ] || fail "with faulty stopped, two inputs of 20 updates each took $took ms"
    xdotool mousemove $(screen_point faulty 5 5) click 1
    wait_for '^event faulty: stopped, the click not passed on$'
    xdotool mousemove $(screen_point switch 15 25) click 1
    wait_for '^event switch row 2: key event 16962 (0x4242) value 15025$'
    state error | grep -q "^gaugebench view: $stopped" || fail "after clicks, the window shows \"$(state error)\""
    [ "$(grep -c '^stopped ' "$work/state")" = 1 ] || fail "more than faulty stopped: $(grep '^stopped ' "$work/state")"
    close_window "the window with a stopped gauge"
    echo "view_test: a gauge stuck in its routines is stopped after one call; the others keep their pace ($took ms) and take clicks"

    # ---- a reload whose start-up code never returns -------------------------------
    # The window cannot go on (the system's loader is stuck): it ends with the
    # command line's error, status 1, and leaves no copy behind.
    rm -f "$work/state"
    bench view "$module" Airspeed --time-limit 0.3 --updates-per-key 1 --state "$work/state" >"$work/out" 2>&1 &
    view_pid=$!
    wait_for '^loads 1$' 300
    cp "$build/fixture_stuck_start.dll" "$module"  # a size of its own: a change even within the same second
    window_ends 1 "the window on a stuck start-up"
    expected="gaugebench view: $module: the module's start-up code (DllMain) did not return within 0.3 s"
    grep -q "^error $expected" "$work/state" || fail "the window on a stuck start-up shows \"$(state error)\""
    grep -q "$expected" "$work/out" || fail "the window on a stuck start-up printed \"$(cat "$work/out")\""
    no_copies_left "the window on a stuck start-up"
    cp "$build/Brenik.gau" "$module"
    echo "view_test: a reload stuck in its start-up code ends the window with its error, no copies left"
}

part_pace() {
    # ---- at 18 updates a second -------------------------------------------------
    # 0 to 200 kn turns the needle through about 236 degrees: 40 updates at 6
    # degrees each, over two seconds at 18 a second.
    rm -f "$work/state"
    bench view "$module" Airspeed --zero --zoom $zoom --state "$work/state" >"$work/out" 2>&1 &
    view_pid=$!
    wait_for '^inputs' 300
    focus_window
    bench render "$module" Airspeed --set 61=200 --scale $zoom -o "$work/airspeed-200.png" >/dev/null
    xdotool type --delay 30 "200"
    xdotool key Return
    started=$(date +%s%N)
    wait_for '^var 61 200$'
    n=$(differing Airspeed "$work/airspeed-200.png" "" 100)
    took=$((($(date +%s%N) - started) / 1000000))
    [ "$n" = 0 ] || fail "at 18 updates a second the needle never got to 200 kn ($n pixels differ)"
    [ $took -ge 1500 ] || fail "the needle turned 236 degrees in $took ms: faster than 6 degrees 18 times a second"
    close_window "the live window"
    echo "view_test: at 18 updates a second the needle reached 200 kn after $took ms"

    # ---- a replayed flight --------------------------------------------------------
    # 0 to 100 kn over one second: 19 updates at 18 a second, then it holds.
    printf 't,61\n0,0\n1,100\n' >"$work/flight.csv"
    rm -f "$work/state"
    bench view "$module" Airspeed --replay "$work/flight.csv" --updates-per-key 25 --state "$work/state" >"$work/out" 2>&1 &
    view_pid=$!
    wait_for '^inputs' 300
    wait_for '^replay 19$'
    wait_for '^var 61 100$'
    focus_window
    # Paused (Space), started again (R), stepped (]) and sought (PageDown).
    xdotool key space
    wait_for '^replay-at 1 paused$'
    xdotool key r
    wait_for '^replay-at 0 paused$'
    wait_for '^var 61 0$'
    xdotool key bracketright
    wait_for '^replay-at 0.0555556 paused$'
    xdotool key Next
    wait_for '^replay-at 1 paused$'
    wait_for '^var 61 100$'
    # Without --save, S saves beside the module.
    xdotool key s
    wait_for "^saved $work/view.values\$"
    grep -q '^61=100 ' "$work/view.values" || fail "the values saved beside the module: $(cat "$work/view.values")"
    close_window "the window replaying a flight"
    echo "view_test: a flight replayed to its end, its last value held; paused, started again, stepped and sought"

    # ---- a dropped panel.cfg ----------------------------------------------------
    # gaugebench with a panel.cfg as its one file finds the module beside it (in
    # any case) and shows that window as laid out, over its Background_color, a
    # gauge of a module found nowhere as a box framed for its warning, and the
    # fixture module in the aircraft's folder live: its switch drawn, its faulty
    # gauge stopped while the others run; the fuel cock at half its size takes a
    # click on its OFF label through the scaling; an edit of the panel.cfg is
    # reloaded. Without a module beside it, the error says where it looked.
    lonely="$work/Lonely Aircraft/panel"
    mkdir -p "$lonely"
    printf '[Window00]\nsize_mm=100,100\ngauge00=Nowhere!Clock, 0, 0\n' >"$lonely/panel.cfg"
    status=0
    bench "$lonely/panel.cfg" >"$work/got" 2>&1 || status=$?
    [ $status = 1 ] || fail "a panel.cfg without its module ended with status $status, not 1"
    grep -q "found no gauge module for it: looked for Nowhere.gau or .dll in .*Lonely Aircraft/panel/, " "$work/got" ||
        fail "a panel.cfg without its module says \"$(cat "$work/got")\""

    drop="$work/Some Aircraft/panel"
    mkdir -p "$drop"
    cp "$build/Brenik.gau" "$drop/BRENIK.GAU"
    cp "$build/fixture_gauge.dll" "$drop/.."
    printf '[Window00]\r\nsize_mm=400,300\r\nBackground_color=30,40,50\r\ngauge00=Brenik!fuel_selector, 20, 10, 90\r\ngauge01=Other!Clock, 200, 10, 80, 40\r\n' >"$drop/panel.cfg"
    printf 'gauge02=fixture_gauge!switch, 150, 150, 60\r\ngauge03=fixture_gauge!faulty, 230, 150, 60\r\n' >>"$drop/panel.cfg"
    rm -f "$work/state"
    bench "$drop/panel.cfg" --updates-per-key 1 --state "$work/state" >"$work/out" 2>&1 &
    view_pid=$!
    wait_for '^inputs' 300
    grep -qi 'showing 1 gauge of .*brenik.gau, 2 of fixture_gauge on \[Window00\] of .*panel.cfg' "$work/out" ||
        fail "the dropped panel.cfg: $(cat "$work/out")"
    grep -q '^gauge fuel_selector 20 10 90 92$' "$work/state" || fail "the fuel cock is placed at $(state gauge), not 20 10 90 92"
    grep -q '^gauge switch 150 150 60 60$' "$work/state" || fail "the fixture's switch is not drawn live: $(state gauge)"
    wait_for '^stopped .*faulty'
    focus_window
    set -- $(state origin)
    # The window's own Background_color, and the other module's gauge as a box.
    colour() { convert "$work/screen.png" -format "%[pixel:p{$(($1 + $3)),$(($2 + $4))}]" info:; }
    tries=20
    while :; do
        import -window root "$work/screen.png"
        [ "$(colour "$@" 300 200)" != "srgb(30,40,50)" ] && [ $tries -gt 0 ] || break  # until it is painted
        tries=$((tries - 1))
        sleep 0.2
    done
    [ "$(colour "$@" 300 200)" = "srgb(30,40,50)" ] || fail "the window's background shows $(colour "$@" 300 200)"
    [ "$(colour "$@" 200 10)" = "srgb(255,154,26)" ] || fail "the box of the module found nowhere shows $(colour "$@" 200 10)"
    # OFF's label at (86, 153) of the gauge's own pixels, halved.
    xdotool mousemove $(($1 + 20 + 43)) $(($2 + 10 + 76))
    wait_for '^hover fuel_selector row [0-9]* cursor 5$'
    xdotool click 1
    wait_for '^event fuel_selector OFF: key event 65955 (0x101A3) value 0$'
    wait_for '^frame fuel_selector 0x2703$'
    sed -i 's/20, 10, 90/20, 10, 180/' "$drop/panel.cfg"  # a new size, whatever the clock keeps
    wait_for '^loads 2$'
    wait_for '^gauge fuel_selector 20 10 180 184$'
    close_window "the window on the dropped panel.cfg"
    echo "view_test: a dropped panel.cfg opened its window with both modules; a click on the halved fuel cock reached OFF; an edit reloaded"
}

part_workbench() {
    # ---- the designer's workbench, on the screen the simulator's users had ----------
    desk="$work/Desk Aircraft/panel"
    mkdir -p "$desk"
    cp "$build/Brenik.gau" "$desk/Brenik.gau"
    cfg="$desk/panel.cfg"
    # A byte-order mark, CRLF, comments, tabs, an unknown key, a gauge the module
    # lacks and another module's gauge: all of it must survive a save.
    printf '\357\273\277// the workbench test\r\n[Window00]\r\nsize_mm=800,600 ; units\r\nBackground_color=40,50,45\r\nident=DESK\r\n' >"$cfg"
    printf 'gauge00=Brenik!Airspeed,\t20,\t20\r\ngauge01=Brenik!fuel_selector, 400, 20, 180 // the cock\r\n' >>"$cfg"
    printf 'gauge02=Brenik!fuel2, 600, 300, 150, 120\r\ngauge03=Brenik!Airspeeed, 20, 300, 100, 100\r\ngauge04=Other!Clock, 300, 400, 100, 100\r\n' >>"$cfg"
    cp "$cfg" "$work/original.cfg"
    rm -f "$work/state"
    bench view "$desk/Brenik.gau" --cfg "$cfg" --updates-per-key 1 --state "$work/state" >"$work/out" 2>&1 &
    view_pid=$!
    wait_for '^inputs' 300
    focus_window

    # The whole panel in view, the window within the screen.
    set -- $(state client) $(state viewport) $(state zoom) $(state origin)
    awk -v cw=$1 -v ch=$2 -v vw=$3 -v vh=$4 -v z=$5 -v ox=$6 -v oy=$7 'BEGIN {
        exit !(ox >= 0 && oy >= 0 && ox + cw <= 1024 && oy + ch <= 768 && 800 * z <= vw + 0.5 && 600 * z <= vh + 0.5 && z < 1) }' ||
        fail "the 800 x 600 panel is not whole in the window on 1024 x 768: client $1 x $2 at ($6, $7), gauges $3 x $4, zoom $5"
    grep -q '^fit on$' "$work/state" || fail "the zoom does not fit the window"
    zoom=$5
    # The lint's findings, on their lines.
    grep -q '^finding gauge02 8 warning gauge02 (fuel2) is drawn 25 % wider' "$work/state" || fail "fuel2's warning is not listed"
    grep -q '^finding gauge03 9 error gauge03: Brenik has no gauge "Airspeeed"; did you mean Airspeed?' "$work/state" ||
        fail "the unknown gauge's error is not listed"
    echo "view_test: an 800 x 600 panel.cfg shows whole on 1024 x 768 (zoom $zoom); its findings are listed"

    # Client point of window units (X, Y), on the screen.
    at_units() {
        set -- $(state origin) $(state zoom) $(state pan) "$1" "$2"
        awk -v ox=$1 -v oy=$2 -v z=$3 -v px=$4 -v py=$5 -v x=$6 -v y=$7 'BEGIN {
            printf "%d %d\n", ox + x * z - px + 0.5, oy + y * z - py + 0.5 }'
    }

    # The fuel cock's OFF label still takes a click, through the fitted zoom.
    xdotool mousemove $(at_units 480 170)
    wait_for '^hover fuel_selector row [0-9]* cursor 5$'
    wait_for '^cursor 4[78][0-9][.0-9]* 1[67][0-9][.0-9]* 4[78][0-9] 1[67][0-9]$'
    xdotool click 1
    wait_for '^event fuel_selector OFF: key event 65955 (0x101A3) value 0$'
    grep -q '^chosen' "$work/state" && fail "a click on a mouse area selected its gauge"

    # fuel2 dragged by 100 x 50 units: only its line's numbers change.
    xdotool mousemove $(at_units 675 360)
    wait_for '^cursor 67[0-9]'
    xdotool mousedown 1
    wait_for '^chosen gauge02$'
    xdotool mousemove $(at_units 725 385)
    xdotool mousemove $(at_units 775 410)
    wait_for '^line gauge02 8 7[0-9][0-9] [34][0-9][0-9] 150 120$'
    xdotool mouseup 1
    wait_for '^undo 1$'
    set -- $(state line | grep '^gauge02 ')
    moved="$3, $4"
    [ "$(state unsaved)" = 1 ] || fail "one dragged gauge leaves $(state unsaved) lines unsaved"
    cmp -s "$cfg" "$work/original.cfg" || fail "the panel.cfg changed before Ctrl+S"
    xdotool key ctrl+s
    wait_for '^message Saved 1 changed gauge line'
    sed "s/^gauge02=Brenik!fuel2, 600, 300, 150, 120/gauge02=Brenik!fuel2, $moved, 150, 120/" "$work/original.cfg" >"$work/expected.cfg"
    cmp "$cfg" "$work/expected.cfg" >/dev/null || fail "the saved panel.cfg differs from the original but for gauge02's numbers ($moved): $(diff "$work/expected.cfg" "$cfg" | cat -A)"
    cmp -s "$cfg.bak" "$work/original.cfg" || fail "panel.cfg.bak is not the file as it was"
    grep -q '^loads 1$' "$work/state" || fail "the window reloaded the panel.cfg it wrote itself"
    echo "view_test: fuel2 dragged to $moved and saved; only its numbers changed, the old file kept as .bak"

    # Ctrl+Z puts it back; saved, the file is the original again, byte for byte.
    xdotool key ctrl+z
    wait_for '^line gauge02 8 600 300 150 120$'
    wait_for '^unsaved 1$'
    xdotool key ctrl+s
    wait_for '^unsaved 0$'
    cmp -s "$cfg" "$work/original.cfg" || fail "undone and saved, the panel.cfg is not the original"
    # The arrows nudge the gauge selected: 1 unit, 10 with Shift.
    xdotool key Right shift+Down
    wait_for '^line gauge02 8 601 310 150 120$'
    echo "view_test: Ctrl+Z put fuel2 back, saved byte for byte as it was; the arrows nudged it"

    # Changed on disk: not reloaded over the unsaved nudge, not written over by the
    # first Ctrl+S; the second writes the window's lines, keeping the other as .bak.
    cp "$cfg" "$work/before-edit.cfg"
    printf '// edited elsewhere\r\n' >>"$cfg"
    cp "$cfg" "$work/edited.cfg"
    wait_for '^message .*panel.cfg changed on disk; the window keeps your 1 changed gauge line'
    grep -q '^loads 1$' "$work/state" || fail "the window reloaded a panel.cfg changed on disk over unsaved changes"
    xdotool key ctrl+s
    wait_for '^message .*panel.cfg changed on disk since the window read it. Ctrl+S again'
    cmp -s "$cfg" "$work/edited.cfg" || fail "the first Ctrl+S wrote over a panel.cfg changed on disk"
    xdotool key ctrl+s
    wait_for '^message Saved 1 changed gauge line'
    cmp -s "$cfg.bak" "$work/edited.cfg" || fail "writing over a changed panel.cfg did not keep it as .bak"
    sed "s/^gauge02=Brenik!fuel2, 600, 300, 150, 120/gauge02=Brenik!fuel2, 601, 310, 150, 120/" "$work/before-edit.cfg" >"$work/expected.cfg"
    cmp -s "$cfg" "$work/expected.cfg" || fail "the confirmed save wrote: $(diff "$work/expected.cfg" "$cfg" | cat -A)"
    echo "view_test: a panel.cfg changed on disk was neither reloaded over the nudge nor written over before a second Ctrl+S"

    # F1 shows the keys; F turns 1:1 and back; Escape hides the keys, drops the
    # selection, then closes.
    xdotool key F1
    wait_for '^help on$'
    xdotool key Escape
    wait_for '^help off$'
    xdotool key f
    wait_for '^zoom 1$'
    wait_for '^fit off$'
    xdotool key f
    wait_for '^fit on$'
    xdotool key Escape F1
    wait_for '^help on$'
    grep -q '^chosen' "$work/state" && fail "Escape kept the gauge selected"
    xdotool key Escape
    wait_for '^help off$'
    close_window "the workbench"
    echo "view_test: F1 showed the keys; F turned 1:1 and back; Escape closed"
}

part_$part
