#!/usr/bin/env bash
# velkflame-render before and after, in one sitting:
#  1. images per second at 1920x1080 over 50 images (hyperfine, one run of
#     each binary per round, rounds alternating, medians);
#  2. wall time against CPU time per 320x240 image over 500 images, with the
#     disk idle and while a direct-I/O writer keeps the same disk busy.
# Usage: bench/render_speed.sh BEFORE AFTER [ROUNDS] [SCRATCH_DIR]
set -euo pipefail
before=$1 after=$2 rounds=${3:-5}
scratch=$(mktemp -d "${4:-${TMPDIR:-/tmp}}/render-speed-XXXXXX")
writer=
cleanup() {
    [[ -n $writer ]] && kill "$writer" 2>/dev/null && wait "$writer" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

echo "== 1920x1080, 50 images, $rounds alternating rounds; load: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
    hyperfine --runs 1 --style none --export-json "$scratch/round$round.json" \
        "$before --seed 7 --size 1920x1080 --images 50 --out $scratch/before" \
        "$after --seed 7 --size 1920x1080 --images 50 --out $scratch/after" >/dev/null 2>&1
    rm -rf "$scratch/before" "$scratch/after"
done
python3 - "$scratch" "$rounds" <<'PY'
import json, statistics, sys
scratch, rounds = sys.argv[1], int(sys.argv[2])
times = [[], []]
for r in range(1, rounds + 1):
    for i, result in enumerate(json.load(open(f"{scratch}/round{r}.json"))["results"]):
        times[i].append(result["mean"])
b, a = statistics.median(times[0]), statistics.median(times[1])
print("before: " + " ".join(f"{t:.2f}" for t in times[0]) + f" s, median {b:.2f} s = {50 / b:.2f} images/s")
print("after:  " + " ".join(f"{t:.2f}" for t in times[1]) + f" s, median {a:.2f} s = {50 / a:.2f} images/s")
print(f"speed-up: {b / a:.2f}x")
PY
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Wall and CPU seconds per image of 500 at 320x240.
per_image() {
    local out=$scratch/small
    /usr/bin/time -f "%e %U %S" -o "$scratch/time" "$1" --seed 7 --size 320x240 --images 500 --out "$out" 2>/dev/null
    rm -rf "$out"
    read -r wall user sys <"$scratch/time"
    python3 -c "w, c = $wall / 500, ($user + $sys) / 500; print(f'{w * 1000:.1f} ms wall, {c * 1000:.1f} ms CPU per image, wall/CPU {w / c:.2f}')"
}

echo "== 320x240, 500 images, disk idle"
echo "before: $(per_image "$before")"
echo "after:  $(per_image "$after")"
echo "== 320x240, 500 images, while dd if=/dev/zero of=$scratch/disk bs=1M count=4000 oflag=direct runs in a loop"
(
    trap 'kill $dd; exit' TERM
    while :; do
        dd if=/dev/zero of="$scratch/disk" bs=1M count=4000 oflag=direct status=none &
        dd=$!
        wait $dd
    done
) &
writer=$!
sleep 2
echo "before: $(per_image "$before")"
echo "after:  $(per_image "$after")"
