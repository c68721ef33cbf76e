#!/bin/bash
# The shell's figures on Xvfb at 1920 × 1080 and 3840 × 2160: a pass with its
# copies against one without, one copy against a bare window-surface update,
# start to first flame pixel (from outside, and inside the process), and peak
# memory; then the same for the hosted platform, drawing in a screen-sized
# window named in XSCREENSAVER_WINDOW.
#   bench/shell_copy.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
for tool in "$build/velkflame" "$build/bench/shell_copy" "$build/bench/shell_start" "$build/bench/shell_host_copy" \
            "$build/bench/shell_first_copy"; do
  [[ -x $tool ]] || { echo "missing $tool: build the targets velkflame shell_copy shell_start shell_host_copy shell_first_copy" >&2; exit 1; }
done

# Starts Xvfb on a free display; sets server and DISPLAY.
start_xvfb() {
  local fifo number
  fifo=$(mktemp -u) && mkfifo "$fifo"
  Xvfb -displayfd 3 -noreset -nolisten tcp -br -screen 0 "$1x24" 3>"$fifo" >/dev/null 2>&1 &
  server=$!
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=:$number
}

for size in 1920x1080 3840x2160; do
  echo "== $size"
  start_xvfb "$size"
  "$build/bench/shell_copy"
  "$build/bench/shell_start" "$build/velkflame"
  echo "start-up inside the process, 5 runs:"
  for run in 1 2 3 4 5; do "$build/bench/shell_first_copy"; done
  "$build/bench/shell_host_copy"
  echo "hosted:"
  "$build/bench/shell_start" --hosted "$build/velkflame"
  echo "hosted start-up inside the process, 5 runs:"
  for run in 1 2 3 4 5; do "$build/bench/shell_first_copy" --hosted; done
  IFS=x read -r width height <<<"$size"
  echo "back buffer: $((width * height * 4 / 1024)) kB; goal for peak memory: $((width * height * 4 / 1024 + 16384)) kB"
  kill "$server"
  wait "$server" 2>/dev/null || true
done
