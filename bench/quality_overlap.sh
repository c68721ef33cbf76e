#!/usr/bin/env bash
# velkflame-render --quality before and after, in one sitting: a run of
# several images (default 4 at 1920x1080, --quality 20, seed 7) on 1 and on 2
# threads, the two binaries in alternating turns; per binary the median wall
# and CPU (user + system) seconds, and wall over CPU: how much of the run's
# work waited on one core while the other was idle. The figures mean little
# while other work keeps a core busy: the load is printed before and after.
# Usage: bench/quality_overlap.sh OLD_RENDER NEW_RENDER [ROUNDS [IMAGES [SIZE [QUALITY]]]]
set -euo pipefail
old=$1 new=$2 rounds=${3:-5} images=${4:-4} size=${5:-1920x1080} quality=${6:-20}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quality-overlap-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# "WALL CPU" in seconds for one run of render on threads threads.
measure() { # render threads
    /usr/bin/time -f '%e %U %S' -o "$scratch/time" "$1" --seed 7 --size "$size" --images "$images" \
        --quality "$quality" --threads "$2" --out "$scratch/out" 2>/dev/null
    rm -rf "$scratch/out"
    awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$scratch/time"
}

# The median of the numbers on standard input.
median() {
    sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "== --seed 7 --size $size --images $images --quality $quality, $rounds alternating rounds;" \
     "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for threads in 1 2; do
    : >"$scratch/old" && : >"$scratch/new"
    for round in $(seq "$rounds"); do
        measure "$old" "$threads" >>"$scratch/old"
        measure "$new" "$threads" >>"$scratch/new"
    done
    for build in old new; do
        wall=$(awk '{ print $1 }' "$scratch/$build" | median)
        cpu=$(awk '{ print $2 }' "$scratch/$build" | median)
        printf -- '--threads %s %-3s: wall %s s (%s), CPU %s s, wall/CPU %.2f\n' "$threads" "$build" "$wall" \
            "$(awk '{ print $1 }' "$scratch/$build" | tr '\n' ' ' | sed 's/ $//')" "$cpu" \
            "$(awk -v w="$wall" -v c="$cpu" 'BEGIN { print w / c }')"
    done
    # Each round's two runs met the same load: their ratio is steadier than the medians'.
    ratio=$(paste "$scratch/new" "$scratch/old" | awk '{ print $1 / $3 }' | median)
    printf -- '--threads %s: new wall / old wall, median of the rounds %.3f\n' "$threads" "$ratio"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
