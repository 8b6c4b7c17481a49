// The private-message banners' limits and words.

export const DM_BANNER_LIMITS = Object.freeze({
  chars: 80,
  // A cut text ends at its last blank when that blank has more than this
  // share of the limit before it.
  blankShare: 0.6,
  lifeMs: 6000,
  shown: 2,
});
export const dmBannerWords = Object.freeze({ from: 'DM from ', ellipsis: '…' });
