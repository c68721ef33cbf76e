// The median of a benchmark's figures for the page's benchmarks, as bench/median.h has it.

// The middle value, or the mean of the two middle ones for an even count.
export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const half = sorted.length >> 1;
  return sorted.length % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
};
