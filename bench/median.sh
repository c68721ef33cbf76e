# The median of a benchmark's figures, sourced by the benchmark scripts (as median.h has it).

# The median of the numbers on standard input, one a line: the middle one, or
# the mean of the two middle ones for an even count.
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR) print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
