#!/usr/bin/env bash
# The screen saver inside the real screen-saver host: xscreensaver on Xvfb,
# run by an unprivileged user (xscreensaver launches no saver as root).
#   tests/host/xscreensaver_e2e.sh BINARY [--smooth]
# BINARY is the velkflame to test (built or installed); with --smooth the
# programs: line asks for smooth flames, which must then show in the window. Palette 0 comes from
# velkflame-render: $VELKFLAME_RENDER, else the one beside BINARY, else the
# one on PATH. Exit status: 0 passed, 1 failed, 77 skipped (not root, or
# xscreensaver or the X tools missing).
set -euo pipefail

readonly USER_NAME=velkflame-e2e
readonly SKIP=77

fail() { echo "xscreensaver e2e: FAILED: $*" >&2; exit 1; }
skip() { echo "xscreensaver e2e: skipped: $*" >&2; exit "$SKIP"; }

[[ ($# -eq 1 || ($# -eq 2 && $2 == --smooth)) && -x $1 ]] ||
  { echo "usage: $0 BINARY [--smooth] (BINARY an executable velkflame)" >&2; exit 2; }
binary=$(readlink -f "$1")
mode=${2:-}
[[ $(id -u) -eq 0 ]] || skip "needs root (to run xscreensaver as a user of its own)"
for tool in Xvfb xscreensaver xscreensaver-command xdotool xwininfo xwd convert python3 runuser useradd; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done

find_render() {
  local candidate
  for candidate in "${VELKFLAME_RENDER:-}" "$(dirname "$binary")/velkflame-render" \
                   "$(dirname "$binary")/src/tools/velkflame-render" "$(command -v velkflame-render || true)"; do
    [[ -n $candidate && -x $candidate ]] && { echo "$candidate"; return; }
  done
  fail "no velkflame-render to take palette 0 from (set VELKFLAME_RENDER)"
}
render=$(find_render)

id -u "$USER_NAME" >/dev/null 2>&1 || useradd -m "$USER_NAME"
home=$(getent passwd "$USER_NAME" | cut -d: -f6)
work=$(mktemp -d)
server=""
host=""
cleanup() {
  if [[ -n $host ]]; then
    as_user xscreensaver-command -exit >/dev/null 2>&1 || true
    wait "$host" 2>/dev/null || true
  fi
  [[ -n $server ]] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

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
xhost "+si:localuser:$USER_NAME" >/dev/null 2>&1 || true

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
chown "$USER_NAME:" "$home/.xscreensaver"

as_user() { runuser -u "$USER_NAME" -- env HOME="$home" DISPLAY="$DISPLAY" "$@"; }
as_user xscreensaver -no-splash >"$work/xscreensaver.log" 2>&1 &
host=$!

wait_until() { # SECONDS COMMAND...: until COMMAND succeeds
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
wait_until 10 as_user xscreensaver-command -time >/dev/null 2>&1 || fail "xscreensaver does not answer: $(cat "$work/xscreensaver.log")"

# Ended: gone, or a zombie that the host's helper, itself gone, left unreaped.
ended() { local state; state=$(ps -o stat= -p "$pid" || true); [[ -z $state || $state == Z* ]]; }
saver_pid() { pgrep -u "$USER_NAME" -f "^$work/velkflame" | head -n 1; }
as_user xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate"
wait_until 5 saver_pid >/dev/null || fail "xscreensaver did not start velkflame: $(cat "$work/xscreensaver.log")"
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
wait_until 15 flame_in_window || fail "no flame pixels of palette 0${mode:+, smooth,} in the host's window $window"
if xdotool search --class VelkWindow >/dev/null 2>&1; then fail "a window of class VelkWindow exists"; fi

# Input belongs to the host: it may end the saver itself, but ours must not end on its own.
for input in "key a" "key Escape" "mousemove 10 10" "mousemove 400 300" "click 1"; do
  # shellcheck disable=SC2086
  xdotool $input >/dev/null 2>&1 || true
done
sleep 1
if ended; then
  as_user xscreensaver-command -time 2>/dev/null | grep -q "screen blanked" &&
    fail "velkflame ended on input while the screen stayed blanked"
  as_user xscreensaver-command -activate >/dev/null
  wait_until 5 saver_pid >/dev/null || fail "xscreensaver did not start velkflame again"
  pid=$(saver_pid)
fi

as_user xscreensaver-command -deactivate >/dev/null || fail "xscreensaver-command -deactivate"
# Smooth flames see the signal after the growth step under way, which on a
# busy two-core machine can take a few seconds.
if [[ $mode == --smooth ]]; then limit=15; else limit=1; fi
wait_until "$limit" ended || fail "velkflame still runs $limit s after -deactivate"
echo "xscreensaver e2e: passed"
