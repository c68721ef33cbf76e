#!/usr/bin/env bash
# The screen saver inside the real screen-saver host: xscreensaver on Xvfb,
# run by an unprivileged user (xscreensaver launches no saver as root).
#   tests/host/xscreensaver_e2e.sh BINARY [--smooth]
# BINARY is the velkflame to test (built or installed); with --smooth the
# programs: line asks for smooth flames, which must then show in the window. Palette 0 comes from
# velkflame-render: $VELKFLAME_RENDER, else the one beside BINARY, else the
# one on PATH. Making that user takes root: run by anyone else, the script runs
# itself again through sudo, and skips (exit status 77, saying why) only when
# sudo would ask for a password. The user, its home and every file the test
# made are removed at the end; nothing is written where the script is started.
# Exit status: 0 passed, 1 failed (a missing tool fails too), 77 skipped.
set -euo pipefail

readonly SKIP=77

fail() { echo "xscreensaver e2e: FAILED: $*" >&2; exit 1; }
skip() { echo "xscreensaver e2e: skipped: $*" >&2; exit "$SKIP"; }

[[ ($# -eq 1 || ($# -eq 2 && $2 == --smooth)) && -x $1 ]] ||
  { echo "usage: $0 BINARY [--smooth] (BINARY an executable velkflame)" >&2; exit 2; }
binary=$(readlink -f "$1")
mode=${2:-}
if [[ $(id -u) -ne 0 ]]; then
  sudo -n true 2>/dev/null ||
    skip "needs root to make a user of its own, and sudo asks for a password (run it as root, or through scripts/test.sh, which asks sudo first)"
  exec sudo -n -- env VELKFLAME_RENDER="${VELKFLAME_RENDER:-}" bash "$(readlink -f "$0")" "$binary" $mode
fi
for tool in Xvfb xscreensaver xscreensaver-command xdotool xwininfo xwd xhost convert python3 ps pgrep pkill \
            runuser useradd userdel; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/deps.sh installs it)"
done

find_render() {
  local candidate
  for candidate in "${VELKFLAME_RENDER:-}" "$(dirname "$binary")/velkflame-render" \
                   "$(dirname "$binary")/src/tools/velkflame-render" "$(command -v velkflame-render || true)"; do
    [[ -n $candidate && -x $candidate ]] && { echo "$candidate"; return; }
  done
  fail "no velkflame-render to take palette 0 from (set VELKFLAME_RENDER)"
}
render=$(readlink -f "$(find_render)")

work=$(mktemp -d)
cd "$work"
# A user of this run's own, so that runs side by side do not share one.
user_name=""
server=""
host=""
cleanup() {
  if [[ -n $host ]]; then
    as_user xscreensaver-command -exit >/dev/null 2>&1 || true
    wait "$host" 2>/dev/null || true
  fi
  [[ -n $server ]] && kill "$server" 2>/dev/null
  if [[ -n $user_name ]]; then
    # Whatever the host left running as the user, then the user and its home.
    pkill -KILL -u "$user_name" 2>/dev/null || true
    wait_until 30 no_process_of_user || echo "xscreensaver e2e: processes of $user_name outlive the test" >&2
    userdel --remove "$user_name" 2>/dev/null || echo "xscreensaver e2e: could not remove the user $user_name" >&2
  fi
  cd /
  rm -rf "$work"
}
trap cleanup EXIT
no_process_of_user() { ! pgrep -u "$user_name" >/dev/null; }

wait_until() { # SECONDS COMMAND...: until COMMAND succeeds, SECONDS at most
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
not() { ! "$@"; }

user_name=velkflame-e2e-$$
useradd --create-home "$user_name" || { user_name=""; fail "useradd"; }
home=$(getent passwd "$user_name" | cut -d: -f6)

# The binary where the user can run it (a build tree under root's home may be closed to others).
install -m 755 "$binary" "$work/velkflame"
chmod 755 "$work"
"$render" --palettes "$work/palettes.png" 2>/dev/null || fail "velkflame-render --palettes"

fifo="$work/displayfd"
mkfifo "$fifo"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 800x600x24 3>"$fifo" >/dev/null 2>&1 &
server=$!
read -r -t 20 number <"$fifo" || fail "Xvfb did not start"
export DISPLAY=:$number
xhost "+si:localuser:$user_name" >/dev/null 2>&1 || true

cat >"$home/.xscreensaver" <<SETTINGS
mode:		one
selected:	0
lock:		False
fade:		False
unfade:		False
splash:		False
timeout:	1:00:00
programs:	"Velk Flame" $work/velkflame --root $mode \n
SETTINGS
# xscreensaver runs its savers at nice 10; smooth flames are all computing, and
# on a test machine busy with other work that would leave them next to no CPU.
[[ $mode == --smooth ]] && printf 'nice:\t\t0\n' >>"$home/.xscreensaver"
chown "$user_name:" "$home/.xscreensaver"

as_user() { runuser -u "$user_name" -- env HOME="$home" DISPLAY="$DISPLAY" "$@"; }
as_user xscreensaver -no-splash >"$work/xscreensaver.log" 2>&1 &
host=$!

wait_until 30 as_user xscreensaver-command -time >/dev/null 2>&1 || fail "xscreensaver does not answer: $(cat "$work/xscreensaver.log")"

# Ended: gone, or a zombie that the host's helper, itself gone, left unreaped.
ended() { local state; state=$(ps -o stat= -p "$pid" || true); [[ -z $state || $state == Z* ]]; }
saver_pid() { pgrep -u "$user_name" -f "^$work/velkflame" | head -n 1; }
as_user xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate"
wait_until 30 saver_pid >/dev/null || fail "xscreensaver did not start velkflame: $(cat "$work/xscreensaver.log")"
pid=$(saver_pid)
window=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
[[ -n $window ]] || fail "velkflame runs without XSCREENSAVER_WINDOW"

# Flame pixels of palette 0 in the host's window, and nothing else but black.
flame_in_window() {
  xwd -silent -id "$window" | convert xwd:- -depth 8 "$work/window.ppm" &&
    convert "$work/palettes.png" -crop 256x1+0+0 +repage -depth 8 "$work/palette0.ppm" &&
    python3 - "$work/window.ppm" "$work/palette0.ppm" "$mode" <<'PY'
import sys
def ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace(): at += 1
        if data[at:at + 1] == b"#":  # a comment: the window's name
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace(): end += 1
        fields.append(data[at:end]); at = end
    return {data[i:i + 3] for i in range(at + 1, len(data) - 2, 3)}, data[at + 1:]
shown, pixels = ppm(sys.argv[1])
palette, _ = ppm(sys.argv[2])
lit = sum(1 for i in range(0, len(pixels), 3) if pixels[i:i + 3] != b"\0\0\0")
strangers = shown - palette - {b"\0\0\0"}
if sys.argv[3] == "--smooth":  # the preset smooth: shades between and beyond the palette's
    sys.exit(0 if lit >= 100 and len(strangers) > 1000 else 1)
if strangers:
    sys.exit(f"colours outside palette 0: {sorted(s.hex() for s in strangers)[:5]}")
sys.exit(0 if lit >= 100 else 1)
PY
}
wait_until 30 flame_in_window || fail "no flame pixels of palette 0${mode:+, smooth,} in the host's window $window"
if xdotool search --class VelkWindow >/dev/null 2>&1; then fail "a window of class VelkWindow exists"; fi

# Input belongs to the host: on a key, a click or a move it unblanks the
# screen and ends the saver. (That velkflame ignores input in a host's window
# is the hosted end-to-end cases' to show: here the host acts on it at once.)
# Input that comes just as the host blanks may go unnoticed, so it is sent
# again until the host answers.
blanked() { as_user xscreensaver-command -time 2>/dev/null | grep -q "screen blanked"; }
input_unblanks() {
  local input
  for input in "key a" "key Escape" "mousemove 10 10" "mousemove 400 300" "click 1"; do
    # shellcheck disable=SC2086
    xdotool $input >/dev/null 2>&1 || true
  done
  wait_until 2 not blanked
}
wait_until 30 input_unblanks || fail "xscreensaver kept the screen blanked through input: $(tail -5 "$work/xscreensaver.log")"
wait_until 30 ended || fail "velkflame still runs after xscreensaver unblanked the screen"

as_user xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate"
wait_until 30 saver_pid >/dev/null || fail "xscreensaver did not start velkflame again"
pid=$(saver_pid)
as_user xscreensaver-command -deactivate >/dev/null || fail "xscreensaver-command -deactivate"
wait_until 30 ended || fail "velkflame still runs after -deactivate"
echo "xscreensaver e2e: passed"
