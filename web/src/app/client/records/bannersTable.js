// The staff's banners as the page reads and draws them: the reading limits,
// the allowed words, the storage keys, the polling times and the texts.

export const BANNERS_MAX = 40;
export const BANNER_ID = /^[a-z0-9-]{1,32}$/;
export const LINK_MAX = 300;

// Text fields and their longest kept length.
export const BANNER_TEXT_LIMITS = Object.freeze({
  lead: 120, name: 40, tail: 140, linkText: 40, link2Lead: 24, link2Text: 32, chip: 32,
});

export const BANNER_STYLES = Object.freeze(['info', 'promo', 'event', 'warning']);
export const BANNER_SHAPES = Object.freeze(['strip', 'pill']);
export const BANNER_DISMISS = Object.freeze(['none', 'fold', 'close']);
export const BANNER_PLACES = Object.freeze(['tavern', 'login']);
export const BANNER_AUDIENCES = Object.freeze(['all', 'modern', 'classic']);

// The settings-store key of a banner's dismissal ("vq.banner.<id>").
export const bannerKey = (id) => `banner.${id}`;

export const BANNERS_URL = '/api/banners';
export const FETCH_TIMEOUT_MS = 4000;
export const POLL_AFTER_MS = 1500;
export const POLL_MIN_MS = 1000;
export const POLL_MAX_MS = 5 * 60_000;
export const LOGIN_NOTICES_MAX = 4;

// A tail beginning with one of these joins the name without a blank.
export const JOINING_MARKS = /^[,.;:!?]/;

export const bannerTexts = Object.freeze({
  notices: 'Notices',
  arrow: '↗',
  dot: '·',
  close: '×',
  mainTitle: (line) => `${line} - opens in a new tab`,
  linkTitle: (line, words) => `${line} - opens ${words} in a new tab`,
  link2Title: (lead, words) => `${lead} ${words} (a new tab)`.trim(),
  chipTitle: (line) => `${line} - show the banner`,
  chipLabel: (what) => `Show the ${what} banner`,
  loginTitle: (lead, name) => `${[lead, name].filter(Boolean).join(' ')} - opens in a new tab`,
  foldLabel: (what) => `Fold the ${what} banner`,
  foldTitle: 'Fold to a small chip',
  closeLabel: (what) => `Close the ${what} banner`,
  closeTitle: 'Hide this (it shows again if it changes)',
  noticeChipLabel: (what) => `Show the ${what} notice`,
  noticeChipTitle: (line) => `${line} - show it`,
});

// The plain tavern's experience-event banner.
export const xpBannerTitles = Object.freeze({
  running: 'Every experience award in the event\'s arenas is multiplied while it lasts (Quests and Feats as usual).',
  next: 'The next scheduled experience event: every experience award in its arenas will be multiplied while it runs.',
});

// The bonus tag of a tavern card.
export const xpTagTexts = Object.freeze({
  tag: (m) => `${m} XP`,
  title: (m) => `Experience event: ${m} - Bonus XP ${m} in this arena`,
});
