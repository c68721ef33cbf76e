#!/bin/bash
# The --quality render's samples per second per core, this build against
# another (e.g. a build of an earlier commit), side by side in turns: each
# flame is rendered at --quality Q and at --quality 1 on one thread, and the
# difference in CPU time (user + system) is the cost of the extra samples, so
# the plain passes, filter and PNG that both runs share cancel out.
#   bench/quality_speed.sh NEW_RENDER OLD_RENDER [Q [SIZE]]
# (default Q 20, SIZE 1920x1080; seeds 7 and 13, images 1 to 4: 8 flames)
set -euo pipefail
new=$1 old=$2 quality=${3:-20} size=${4:-1920x1080}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pixels=$(( ${size%x*} * ${size#*x} ))

# CPU seconds of one render of image K of seed S at quality Q.
cpu() { # render seed image quality
    /usr/bin/time -f '%U %S' -o "$out/time" "$1" --seed "$2" --size "$size" --images $(( $3 + 1 )) --first "$3" \
        --quality "$4" --supersample 3 --threads 1 --out "$out" 2>/dev/null
    awk '{ print $1 + $2 }' "$out/time"
}

printf '%-5s %-5s %12s %12s %7s\n' seed image "new ns/smp" "old ns/smp" ratio
total_new=0 total_old=0
for seed in 7 13; do
    for image in 1 2 3 4; do
        declare -A ns
        for build in new old; do
            render=${!build}
            full=$(cpu "$render" $seed $image "$quality")
            base=$(cpu "$render" $seed $image 1)
            ns[$build]=$(awk -v f="$full" -v b="$base" -v n=$(( (quality - 1) * pixels )) 'BEGIN { printf "%.1f", (f - b) * 1e9 / n }')
        done
        printf '%-5s %-5s %12s %12s %6.2fx\n' $seed $image "${ns[new]}" "${ns[old]}" \
            "$(awk -v a="${ns[new]}" -v b="${ns[old]}" 'BEGIN { print b / a }')"
        total_new=$(awk -v t=$total_new -v a="${ns[new]}" 'BEGIN { print t + a }')
        total_old=$(awk -v t=$total_old -v a="${ns[old]}" 'BEGIN { print t + a }')
    done
done
printf '%-11s %12.1f %12.1f %6.2fx  (mean ns per sample, one core, %s, --quality %s)\n' mean \
    "$(awk -v t=$total_new 'BEGIN { print t / 8 }')" "$(awk -v t=$total_old 'BEGIN { print t / 8 }')" \
    "$(awk -v a=$total_new -v b=$total_old 'BEGIN { print b / a }')" "$size" "$quality"
