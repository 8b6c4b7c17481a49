// Small summaries of frame times that the governors and the sampler share.

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0;
}

// The mean of the lowest 90 %: the top tenth (rounded down) is dropped.
export function trimmedMean(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const keep = sorted.length - Math.floor(sorted.length / 10);
  let sum = 0;
  for (let i = 0; i < keep; i++) sum += sorted[i];
  return keep > 0 ? sum / keep : 0;
}

export function share(values, test) {
  let n = 0;
  for (const v of values) if (test(v)) n++;
  return values.length ? n / values.length : 0;
}

export function clamp(value, lo, hi) {
  return Math.min(hi, Math.max(lo, value));
}
