#!/bin/bash
# 3840x2160 --quality wallpapers on two threads and on one: wall time, CPU
# (user + system, and system alone: fresh pages) and peak RSS per flame, and the two threads' speed-up, for
# one build or for two side by side in turns. With ROUNDS above 1 every figure is the median of
# that many rounds, and the speed-up the median of each round's own (its two runs follow each
# other, so a drift in the shared machine's speed moves both).
#   bench/wallpaper_speed.sh RENDER [OLD_RENDER] [Q [SIZE [ROUNDS]]]
# (default Q 100, SIZE 3840x2160, ROUNDS 1; image 1 of seed 7, 3 of 13, 2 of 11, 5 of 32;
#  OLD_RENDER "" for one build alone)
set -euo pipefail
new=$1 old=${2:-} quality=${3:-100} size=${4:-3840x2160} rounds=${5:-1}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# "wall cpu sys rss_mib" of one render of image K of seed S on T threads.
run() { # render seed image threads
    sleep 10 # the last run's pages go back to the system first: a run straight after gets them warm
    /usr/bin/time -f '%e %U %S %M' -o "$out/time" "$1" --seed "$2" --size "$size" --images $(( $3 + 1 )) \
        --first "$3" --quality "$quality" --threads "$4" --out "$out/png" 2>/dev/null
    awk '{ printf "%.2f %.2f %.2f %.0f", $1, $2 + $3, $3, $4 / 1024 }' "$out/time"
}

source "$(dirname "$0")/median.sh"

builds=(new)
[[ -n $old ]] && builds+=(old)
printf '%-5s %-5s %-5s %9s %9s %9s %9s %9s %9s %9s %8s\n' build seed image "2t wall" "2t cpu" "2t sys" "1t wall" "1t cpu" \
    "1t sys" "peak MiB" speed-up
for flame in "7 1" "13 3" "11 2" "32 5"; do
    read -r seed image <<<"$flame"
    for build in "${builds[@]}"; do : >"$out/$build"; done
    for (( round = 0; round < rounds; round++ )); do
        for build in "${builds[@]}"; do
            render=${!build}
            read -r wall2 cpu2 sys2 rss2 <<<"$(run "$render" "$seed" "$image" 2)"
            read -r wall1 cpu1 sys1 _ <<<"$(run "$render" "$seed" "$image" 1)"
            echo "$wall2 $cpu2 $sys2 $wall1 $cpu1 $sys1 $rss2 $(awk -v a="$wall1" -v b="$wall2" 'BEGIN { print a / b }')" \
                >>"$out/$build"
        done
    done
    for build in "${builds[@]}"; do
        printf '%-5s %-5s %-5s' "$build" "$seed" "$image"
        for column in 1 2 3 4 5 6; do
            printf ' %9.2f' "$(awk -v c=$column '{ print $c }' "$out/$build" | median)"
        done
        printf ' %9.0f' "$(awk '{ print $7 }' "$out/$build" | median)"
        printf ' %7.2fx\n' "$(awk '{ print $8 }' "$out/$build" | median)"
    done
done
