#!/usr/bin/env bash
# The preset's pass against the yardstick, taken together: runs the yardstick's
# probe and velkflame_bench's BM_Preset one right after the other, N times, and
# prints each pair and the medians. The yardstick reports wall time, the
# benchmark's ns/iter counter CPU time; so the benchmark's wall figure (its Time
# column over the 100000 iterations of a pass) is printed beside it, and the
# yardstick's share of a processor during its run (user / wall of the whole
# probe), which turns its figure into an estimate of CPU time. On a busy
# machine the wall figures swing by 2x; the last line takes only the calm pairs,
# those whose yardstick run had at least 85 % of a processor.
#
#   bench/preset_ratio.sh [N [BENCH [YARDSTICK]]]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-7}
bench=${2:-$here/build/bench/velkflame_bench}
yardstick=${3:-/work/shared/yardstick/flame-yardstick}

source "$here/bench/median.sh"
median_of() { printf '%s\n' "$@" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }

yard_wall=() yard_cpu=() eng_wall=() eng_cpu=() calm_yard=() calm_eng=()
for _ in $(seq "$n"); do
    out=$({ /usr/bin/time -f "TIME %U %e" "$yardstick" probe 1920 1080 5; } 2>&1)
    y=$(awk '/^preset/ {for (i = 1; i <= NF; i++) if ($i == "opt") print $(i + 1)}' <<<"$out")
    share=$(awk '/^TIME/ {printf "%.2f", $2 / $3}' <<<"$out")
    line=$("$bench" --benchmark_filter='^BM_Preset$' 2>/dev/null | grep '^BM_Preset')
    wall=$(awk '{printf "%.2f", $2 * 10}' <<<"$line") # ms per pass → ns per iteration
    cpu=$(grep -o 'ns/iter=[0-9.]*' <<<"$line" | cut -d= -f2)
    ycpu=$(awk -v a="$y" -v s="$share" 'BEGIN {printf "%.2f", a * s}')
    yard_wall+=("$y") yard_cpu+=("$ycpu") eng_wall+=("$wall") eng_cpu+=("$cpu")
    if awk -v s="$share" 'BEGIN {exit !(s >= 0.85)}'; then calm_yard+=("$y") calm_eng+=("$wall"); fi
    echo "yardstick $y ns/iter wall (CPU share $share: ~$ycpu)   engine $wall wall, $cpu CPU   load $(cut -d' ' -f1 /proc/loadavg)"
done
yw=$(median_of "${yard_wall[@]}") ew=$(median_of "${eng_wall[@]}")
yc=$(median_of "${yard_cpu[@]}") ec=$(median_of "${eng_cpu[@]}")
echo "medians: wall yardstick $yw engine $ew ratio $(ratio "$ew" "$yw");" \
     "CPU yardstick ~$yc engine $ec ratio $(ratio "$ec" "$yc")"
if [ ${#calm_yard[@]} -gt 0 ]; then
    cy=$(median_of "${calm_yard[@]}") ce=$(median_of "${calm_eng[@]}")
    echo "calm pairs (${#calm_yard[@]}): wall yardstick $cy engine $ce ratio $(ratio "$ce" "$cy")"
else
    echo "calm pairs: none"
fi
