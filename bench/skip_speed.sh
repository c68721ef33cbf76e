#!/usr/bin/env bash
# velkflame-render before and after: a run that skips 20 images with --first
# and writes the 21st, at three sizes, plain and with --quality 1; each run 3
# times, the two binaries alternating; medians of the CPU time (user + system,
# steadier than wall time on a shared machine) and of the wall time.
# Usage: bench/skip_speed.sh BEFORE AFTER [SCRATCH_DIR]
set -euo pipefail
before=$1 after=$2
scratch=$(mktemp -d "${3:-${TMPDIR:-/tmp}}/skip-speed-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# "CPU WALL" in seconds for one run.
measure() {
    /usr/bin/time -f '%U %S %e' -o "$scratch/time" "$@" --out "$scratch/out" 2>/dev/null
    rm -rf "$scratch/out"
    awk '{ printf "%.2f %.2f\n", $1 + $2, $3 }' "$scratch/time"
}

source "$(dirname "$0")/median.sh"

# The medians of "CPU WALL" lines: "CPU WALL".
medians() {
    echo "$(printf '%s\n' "$@" | awk '{ print $1 }' | median) $(printf '%s\n' "$@" | awk '{ print $2 }' | median)"
}

echo "== 21 images, 20 skipped: CPU s, wall s; load: $(cut -d' ' -f1-3 /proc/loadavg)"
for mode in plain quality; do
    extra=()
    [[ $mode == quality ]] && extra=(--quality 1 --max-memory 100000)
    for size in 1x1 1920x1080 3840x2160; do
        b=() a=()
        for round in 1 2 3; do
            b+=("$(measure "$before" --seed 7 --size "$size" --images 21 --first 20 "${extra[@]}")")
            a+=("$(measure "$after" --seed 7 --size "$size" --images 21 --first 20 "${extra[@]}")")
        done
        printf '%-8s %-10s before %s   after %s\n' "$mode" "$size" "$(medians "${b[@]}")" "$(medians "${a[@]}")"
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
