#!/usr/bin/env bash
# velkflame-render --quality before and after, in one sitting: a run of
# several images (default 4 at 1920x1080, --quality 20, seed 7) on 1 and on 2
# threads, the two binaries in alternating turns. Per binary, medians of:
#  - wall and CPU (user + system) seconds, and wall over CPU;
#  - the main thread's CPU seconds. On one thread it does all the work that
#    cannot overlap, so it bounds the wall time on a machine with a core to
#    spare, and unlike the wall time it barely moves when other work keeps a
#    core busy (the load is printed before and after).
# The main thread is read from /proc every 20 ms, so its last moments are missed.
# Usage: bench/quality_overlap.sh OLD_RENDER NEW_RENDER [ROUNDS [IMAGES [SIZE [QUALITY]]]]
set -euo pipefail
old=$1 new=$2 rounds=${3:-5} images=${4:-4} size=${5:-1920x1080} quality=${6:-20}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quality-overlap-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
ticks=$(getconf CLK_TCK)

# The CPU ticks of process pid's main thread until it ends.
main_thread_ticks() { # pid
    local last=0 now
    while now=$(awk '{ print $14 + $15 }' "/proc/$1/task/$1/stat" 2>/dev/null); do
        last=$now
        sleep 0.02
    done
    echo "$last"
}

# "WALL CPU MAIN" in seconds for one run of render on threads threads.
measure() { # render threads
    /usr/bin/time -f '%e %U %S' -o "$scratch/time" "$1" --seed 7 --size "$size" --images "$images" \
        --quality "$quality" --threads "$2" --out "$scratch/out" 2>/dev/null &
    local timer=$! render=
    while [[ -z $render ]]; do
        render=$(pgrep -P "$timer" || true)
    done
    local main
    main=$(main_thread_ticks "$render")
    wait "$timer"
    rm -rf "$scratch/out"
    awk -v main="$main" -v ticks="$ticks" '{ printf "%.2f %.2f %.2f\n", $1, $2 + $3, main / ticks }' "$scratch/time"
}

source "$(dirname "$0")/median.sh"

# Column column of a build's rounds: "median (each round)".
column() { # file column
    printf '%s (%s)' "$(awk -v c="$2" '{ print $c }' "$1" | median)" \
        "$(awk -v c="$2" '{ print $c }' "$1" | tr '\n' ' ' | sed 's/ $//')"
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
        file=$scratch/$build
        printf -- '--threads %s %-3s: wall %s s, CPU %s s, main thread %s s, wall/CPU %.2f\n' "$threads" "$build" \
            "$(column "$file" 1)" "$(column "$file" 2)" "$(column "$file" 3)" \
            "$(awk '{ print $1 / $2 }' "$file" | median)"
    done
    # Each round's two runs met the same load: their ratios are steadier than the medians'.
    printf -- '--threads %s new / old, median of the rounds: wall %.3f, main thread %.3f\n' "$threads" \
        "$(paste "$scratch/new" "$scratch/old" | awk '{ print $1 / $4 }' | median)" \
        "$(paste "$scratch/new" "$scratch/old" | awk '{ print $3 / $6 }' | median)"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
