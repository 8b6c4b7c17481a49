// The numbers and words of the arena art prefetch and of the background
// prefetcher of the large optional packs.

// The art parts in the order they start; the first three hold the entry.
export const ART_PARTS = Object.freeze(['arena', 'shrine', 'bodies', 'spells', 'icons']);
export const CRITICAL_PARTS = Object.freeze(['arena', 'shrine', 'bodies']);

export const ART_PREFETCH_TIMES = Object.freeze({
  retryDelayMs: 500,
  laterAfterMs: 4000,
  // How long the entry waits for the critical art, and then for the rest.
  criticalMs: 20000,
  criticalResumeMs: 12000,
  graceMs: 1500,
});

// A part still loading counts this much of its share by the bytes so far:
// the last bit is the decode.
export const LOADING_WEIGHT = 0.95;

export const PACK_PREFETCH_TIMES = Object.freeze({ delayMs: 1500, pollMs: 500 });

export const artPrefetchTexts = Object.freeze({
  shrineFailed: 'shrine pack failed',
  bodiesFailed: (list) => `body packs failed: ${list}`,
  iconsFailed: 'buff icon manifest failed',
});
