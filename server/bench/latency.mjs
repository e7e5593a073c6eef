// Latencies as a histogram that load generators fill and the parent merges: 0.1 ms buckets below
// one second, 10 ms buckets up to a minute, and a last bucket for anything slower or never
// delivered.
const FINE_BUCKETS = 10000;
export const BUCKETS = FINE_BUCKETS + 5900 + 1;
const NEVER = BUCKETS - 1;

export function bucketOf(ms) {
  if (ms < 1000) return Math.max(0, Math.floor(ms * 10));
  return Math.min(NEVER, FINE_BUCKETS + Math.floor((ms - 1000) / 10));
}

// The upper edge of a bucket, in ms.
function ceilingOf(bucket) {
  if (bucket >= NEVER) return Infinity;
  return bucket < FINE_BUCKETS ? (bucket + 1) / 10 : 1000 + (bucket - FINE_BUCKETS + 1) * 10;
}

// The generators' sparse histograms ([bucket, count] pairs) and the deliveries owed but never
// seen → { p99, count, missing }.
export function percentile99(sparseHistograms, missing) {
  const { value, count } = percentile(sparseHistograms, missing, 0.99);
  return { p99: value, count, missing };
}

// The same for any share q (0.5 for the median) → { value, count }.
export function percentile(sparseHistograms, missing, q) {
  const counts = new Float64Array(BUCKETS);
  for (const sparse of sparseHistograms) for (const [bucket, count] of sparse) counts[bucket] += count;
  counts[NEVER] += Math.max(0, missing);
  const total = counts.reduce((sum, c) => sum + c, 0);
  if (total === 0) return { value: NaN, count: 0 };
  const rank = Math.ceil(total * q);
  let seen = 0;
  for (let b = 0; b < BUCKETS; b++) {
    seen += counts[b];
    if (seen >= rank) return { value: ceilingOf(b), count: total };
  }
  return { value: Infinity, count: total };
}
