// The compact HUD's notices and the arena feed: times, places, texts (the
// feed's stored modes and sizes are in display/arenaHudSettingsTable.js).

export const noticeTimes = Object.freeze({ lifeMs: 3500, lineLifeMs: 6000, waitMs: 8000, shown: 2, bannerLifeMs: 5000 });
export const NOTICE_TONES = Object.freeze(['good', 'warn', 'bad', 'admin', 'event', '']);
export const noticeRewrites = Object.freeze({
  bountyOnYou: 'Bounty: on you',
  bountyText: 'Bounty on you!',
  prefixes: Object.freeze(['Event: ', 'Arena: ']),
  wildHotbar: /^(Wild Hotbar: re-roll in \d+) death(?:s|\(s\))?/,
  trailingLeft: / left$/,
  sticky: 'Meteor on you',
});

export const feedTimes = Object.freeze({ lifeMs: 6000, fadeMs: 900, placeMs: 500 });
export const feedTexts = Object.freeze({ label: 'Arena feed', times: (n) => ` x${n}` });
// Source tags of lines the feed may leave out.
export const FeedSource = Object.freeze({ HitText: 'hitText', KillBanner: 'killBanner' });

export const feedPlacement = Object.freeze({
  margin: 12,
  gap: 8,
  widthShare: 0.32,
  minWidth: 160,
  keepOut: 110,
  touchWidth: 900,
  touchHeight: 600,
  obstacles: Object.freeze([
    // The page's own names of the top bar, the player list and the key help
    // stand beside the ids.
    '#hud-top', '.hud-top-text', '#hud-players', '.player-list', '#hud-help', '.arena-help', '.arena-buttons', '.arena-buttons .voice-wrap', '.minimap', '.effects', '.game-chat',
    '.bottom-hud', '.match-hud', '.match-banner', '.event-banners', '.pool-meter', '.orb-carry', '.tc-cluster', '.tc-top',
    '.elysium-view', '.ghost-view', '.invuln-badge', '.kill-banner', '.feat-toasts', '.quest-toasts', '.hint-card', '.hud-topcol',
    '.escort-hud', '.escort-edge', '.warfront-hud', '.wf-ring', '.pm-hud', '.ult-callout',
  ]),
});
