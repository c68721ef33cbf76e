#!/usr/bin/env bash
# End-to-end tests of the Windows screen saver under wine64, each on its own
# Xvfb screen: full screen, palette colours, the input that ends it (and the
# input that does not), the error box on a 16-bit screen, ignored arguments.
#
#   tests/win32/e2e.sh [velkflame.scr [TEST]...]
#
# The default program is build-win64/src/shell/win32/velkflame.scr; naming
# tests runs only those.
#
# Needs wine64, Xvfb, xdotool, xwininfo, xwd (x11-apps), ImageMagick and g++.
# Prints one line per test and a last line 'N passed, N failed'; exits non-zero
# if any test failed.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
scr=$(realpath "${1:-$root/build-win64/src/shell/win32/velkflame.scr}")
convert=/usr/bin/convert
title="Velk Flame ScreenSaver"
width=1920
height=1080

work=$(mktemp -d /tmp/velk-e2e.XXXXXX)
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
unset WAYLAND_DISPLAY

passed=0
failed=0
xvfb_pid=
display=

log() { printf "%s\n" "$*"; }

# --- the X screen --------------------------------------------------------

# start_x DEPTH: a fresh screen of width × height at DEPTH bits per pixel, on a
# display number that Xvfb picks itself and writes to fd 3 once it is ready.
start_x()
{
    local number=
    rm -f "$work/displayfd"
    Xvfb -displayfd 3 -screen 0 ${width}x${height}x$1 -noreset -nolisten tcp \
        3>"$work/displayfd" >>"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        read -r number <"$work/displayfd" 2>/dev/null && [ -n "$number" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        number=
        sleep 0.1
    done
    [ -n "$number" ] || { log "Xvfb did not start: $(tail -3 "$work/xvfb.log")"; return 1; }
    display=:$number
    export DISPLAY=$display
}

stop_x()
{
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    xvfb_pid=
}

milliseconds() { echo $((${EPOCHREALTIME/./} / 1000)); }

# lit_pixels FILE: how many pixels of the image are not black.
lit_pixels()
{
    "$convert" "$1" -format %c histogram:info:- |
        awk '!/#000000/ {sub(":", "", $1); n += $1} END {print n + 0}'
}

# held_screen FILE: waits for the hold after an image, that is a screen with
# flame pixels that has not changed for `still` milliseconds (a pass brings
# new pixels to the screen far more often), and writes that screen to FILE.
# A screen already returned does not count again: on a loaded machine the
# pixels of a copy to the window can stall on their way to the X screen.
readonly still=1500
held_screen()
{
    local last=$work/shot.a.xwd next=$work/shot.b.xwd since deadline lit
    xwd -root -silent -display "$display" >"$last"
    since=$(milliseconds)
    deadline=$((since + 40000))
    while [ "$(milliseconds)" -lt "$deadline" ]; do
        sleep 0.1
        xwd -root -silent -display "$display" >"$next"
        if ! cmp -s "$last" "$next"; then
            mv "$next" "$last"
            since=$(milliseconds)
        elif [ $(($(milliseconds) - since)) -ge "$still" ] && ! cmp -s "$last" "$work/held.xwd"; then
            "$convert" xwd:"$last" png:"$1"
            lit=$(lit_pixels "$1")
            [ "$lit" -gt 20000 ] && { cp "$last" "$work/held.xwd"; return 0; }
            since=$(milliseconds) # still, but no flame yet
        fi
    done
    log "  the screen never held a new flame for $still ms"
    return 1
}

# --- the program ---------------------------------------------------------

# launch [ARG]...: starts the screen saver with the pointer next to where the
# image cycle parks it: its first report ends nothing, and the parking shows.
launch()
{
    rm -f "$work/rc"
    xdotool mousemove 11 11
    launched=$(date +%s)
    ( wine "$scr" "$@" >"$work/wine.log" 2>&1; echo $? >"$work/rc" ) &
}

running() { [ ! -e "$work/rc" ]; }

# wait_exit SECONDS: the exit code, or 'running' if it did not end in time.
wait_exit()
{
    for _ in $(seq $(($1 * 10))); do
        if ! running; then cat "$work/rc"; return; fi
        sleep 0.1
    done
    echo running
}

wait_window() # NAME SECONDS
{
    for _ in $(seq $(($2 * 10))); do
        xwininfo -display "$display" -name "$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# started: the main window is up and the first idle step has parked the
# pointer, so the input dropped at start-up is behind us.
started()
{
    wait_window "$title" 30 || { log "  no window \"$title\""; return 1; }
    for _ in $(seq 100); do
        [ "$(pointer)" = "x:10 y:10" ] && break
        sleep 0.1
    done
    [ "$(pointer)" = "x:10 y:10" ] || { log "  pointer at $(pointer), never parked at 10,10"; return 1; }
    parked=$(date +%s)
    sleep 0.5
    running || { log "  ended by itself with code $(cat "$work/rc")"; return 1; }
}

# ends_with_zero SECONDS: the program ends within SECONDS, with exit code 0.
ends_with_zero()
{
    local rc
    rc=$(wait_exit "$1")
    [ "$rc" = 0 ] && return 0
    log "  expected exit code 0, got: $rc"
    return 1
}

stays_running() # SECONDS
{
    sleep "$1"
    running && return 0
    log "  ended with code $(cat "$work/rc")"
    return 1
}

# An image is up to 25 passes and a 5 s hold: input waits that long at most,
# and input that ends nothing has surely been handled after settle seconds.
readonly ending=20
readonly settle=7

# --- checks ----------------------------------------------------------------

covers_screen()
{
    local geometry
    geometry=$(xwininfo -display "$display" -name "$title" |
        awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
             /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}')
    [ "$geometry" = "${width}x${height}+0+0" ] && return 0
    log "  window is $geometry, not ${width}x${height}+0+0"
    return 1
}

pointer() { xdotool getmouselocation | awk '{print $1, $2}'; }

# engine_tool NAME: builds tests/win32/NAME.cpp against the engine, for this
# machine. The tools are built before any test starts the program, so that no
# compiler competes with it for the processor while its images are timed.
engine_tool()
{
    g++ -std=c++17 -O2 -ffp-contract=off -I"$root/src/engine" -o "$work/$1" "$here/$1.cpp" "$root"/src/engine/*.cpp
}

# colours_of_one_palette SHOT: "palette K" if every colour of the screen shot
# is an entry of the engine's palette K, else what comes closest.
colours_of_one_palette()
{
    [ -s "$work/palettes.txt" ] || { echo "none: cannot read the engine's palettes"; return; }
    "$convert" "$1" -format %c histogram:info:- | grep -o '#[0-9A-F]\{6\}' | tr -d '#' |
        sort -u >"$work/screen_colours.txt"
    awk 'NR == FNR {has[$1 " " $2] = 1; next}
         {colours[++n] = $1}
         END {for (k = 0; k < 12; k++) {
                  bad = 0
                  for (i = 1; i <= n; i++) if (!((k " " colours[i]) in has)) bad++
                  if (bad == 0) {print "palette " k; exit}
                  if (best == "" || bad < best) {best = bad; where = k}
              }
              print "none: " best " of " n " colours are not in palette " where}' \
        "$work/palettes.txt" "$work/screen_colours.txt"
}

# held_image_matches SHOT: the shot, taken while the first image is held,
# shows the engine's own picture of the preset to the pixel, for one of the
# seconds the generator can have been seeded with. Wine brings a window's
# pixels to the X screen at times of its own (when the program handles
# messages, or a copy to the window comes long enough after the last one), so
# the held screen may lack the last pass or part of it: any copy to the window
# in the last three passes is accepted, within a few pixels.
held_image_matches()
{
    [ -x "$work/preset_match" ] || { log "  preset_match was not built"; return 1; }
    local found apart
    found=$("$convert" "$1" -depth 8 ppm:- | "$work/preset_match" "$launched" "$parked" 3) ||
        { log "  preset_match failed"; return 1; }
    apart=${found##*: }
    apart=${apart%% *}
    if [ "$apart" -le 100 ]; then
        log "  held image: the engine's preset at $found"
        return 0
    fi
    log "  held image is not the engine's preset: at best $found"
    return 1
}

# preset_colours SHOT: every colour on the screen is an entry of palette 0,
# the preset's.
preset_colours()
{
    local verdict
    verdict=$(colours_of_one_palette "$1")
    [ "$verdict" = "palette 0" ] || { log "  screen colours are not palette 0's ($verdict)"; return 1; }
    log "  $(lit_pixels "$1") flame pixels, $(wc -l <"$work/screen_colours.txt") colours, all of palette 0"
}

# --- the tests -------------------------------------------------------------

# The first image is the preset; then it is held 5 s, the screen unchanged.
test_full_screen_preset()
{
    launch
    started && covers_screen || return 1
    rm -f "$work/held.xwd"
    local try
    for try in 1 2 3; do
        held_screen "$work/held.png" || return 1
        preset_colours "$work/held.png" && held_image_matches "$work/held.png" && break
        [ "$try" -lt 3 ] || return 1
        log "  that still screen was not the hold: waiting for the next"
    done
    xdotool key a
    ends_with_zero $ending
}

test_enter_and_system_keys_leave_it_running()
{
    launch
    started || return 1
    local key
    for key in Return KP_Enter alt+a F10 alt; do
        xdotool key "$key"
        sleep 0.2
    done
    stays_running $settle || return 1
    xdotool key a
    ends_with_zero $ending
}

# ends_on KEY|click N|move X Y: one start, one input, a normal end.
ends_on()
{
    launch
    started || return 1
    case $1 in
        click) xdotool click "$2" ;;
        move) xdotool mousemove "$2" "$3" ;;
        *) xdotool key "$1" ;;
    esac
    ends_with_zero $ending
}

test_keys_and_buttons_end_it()
{
    local input
    for input in a Escape "click 1" "click 2" "click 3"; do
        # shellcheck disable=SC2086
        ends_on $input || { log "  on $input"; return 1; }
    done
}

# Queued moves merge into the last one: each gets the time to be handled.
test_mouse_within_five_pixels_does_not_end_it()
{
    launch
    started || return 1
    local at
    for at in "15 15" "5 5"; do
        # shellcheck disable=SC2086
        xdotool mousemove $at
        stays_running $settle || { log "  after a move to $at"; return 1; }
    done
    xdotool mousemove 16 10
    ends_with_zero $ending
}

test_mouse_beyond_five_pixels_ends_it()
{
    ends_on move 10 4 || { log "  on a move to 10,4"; return 1; }
    ends_on move 4 10 || { log "  on a move to 4,10"; return 1; }
}

# The box's text is read from Wine's window trace: the box draws it itself.
test_16_bit_screen_gives_the_error_box()
{
    rm -f "$work/rc"
    xdotool mousemove 11 11
    ( WINEDEBUG=-all,trace+win wine "$scr" >"$work/wine16.log" 2>&1; echo $? >"$work/rc" ) &
    wait_window Error 30 || { log "  no \"Error\" box"; return 1; }
    stays_running 2 || return 1
    grep -a -q "set_window_text L\"Couldn't initialize graphics.\"" "$work/wine16.log" ||
        { log "  the box does not say \"Couldn't initialize graphics.\""; return 1; }
    xwininfo -display "$display" -name "$title" >/dev/null 2>&1 ||
        { log "  the main window is not on the screen behind the box"; return 1; }
    xdotool key Return
    ends_with_zero 10
}

test_arguments_change_nothing()
{
    local args
    for args in "/s" "/p 1234"; do
        # shellcheck disable=SC2086
        launch $args
        { started && covers_screen && { xdotool key a; ends_with_zero $ending; }; } ||
            { log "  with arguments $args"; return 1; }
    done
}

# --- the run -------------------------------------------------------------

run() # TEST DEPTH
{
    start_x "$2" || { failed=$((failed + 1)); log "FAIL $1 (no X screen)"; return; }
    if "$1"; then
        passed=$((passed + 1)); log "ok   $1"
    else
        failed=$((failed + 1)); log "FAIL $1"
    fi
    stop_x
}

cleanup()
{
    stop_x
    rm -rf "$work"
}
trap cleanup EXIT

if [ ! -f "$scr" ]; then
    log "no screen saver at $scr"
    log "0 passed, 1 failed"
    exit 1
fi

log "velkflame.scr: $scr"
engine_tool palette_dump && "$work/palette_dump" >"$work/palettes.txt" && engine_tool preset_match ||
    log "cannot build the engine's tools: the preset test will fail"
start_x 24 && { wineboot -i >"$work/wineboot.log" 2>&1; stop_x; }

declare -A depth=([test_16_bit_screen_gives_the_error_box]=16)
all=(test_full_screen_preset test_enter_and_system_keys_leave_it_running
     test_keys_and_buttons_end_it test_mouse_within_five_pixels_does_not_end_it
     test_mouse_beyond_five_pixels_ends_it test_16_bit_screen_gives_the_error_box
     test_arguments_change_nothing)
chosen=("${@:2}")
[ ${#chosen[@]} -gt 0 ] || chosen=("${all[@]}")
for t in "${chosen[@]}"; do
    run "$t" "${depth[$t]:-24}"
done

log "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
