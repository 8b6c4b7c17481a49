// Times, sizes and texts of the fight's feedback: the damage vignette, the
// hit marker, the hit text, the kill banner, the event banners and the lava
// keeper (the stored feedback settings are in
// display/arenaHudSettingsTable.js).

export const vignette = Object.freeze({
  share: 0.25,
  base: 0.25,
  span: 0.6,
  reducedPeak: 0.4,
  reducedRise: 150,
  reducedFade: 1200,
  fadeBase: 500,
  fadeSpan: 500,
  carryCap: 0.85,
  reducedCarryCap: 0.4,
  ease: 'cubic-bezier(.3,.6,.5,1)',
  reducedEase: 'ease-in-out',
});

export const markerMs = Object.freeze({ hit: 150, kill: 220, heal: 140 });
export const MARKER_TAIL_MS = 30;

export const hitFeed = Object.freeze({ lifeMs: 1200, solidMs: 900, keep: 2, nameMax: 16 });
export const hitFeedTexts = Object.freeze({
  times: (n) => ` ×${n}`,
  for: (n) => ` for ${n}`,
  hurt: ' hit you',
  heal: 'You healed ',
  hit: 'You hit ',
  ellipsis: '…',
});

export const CONFIRM_MS = 400;
export const killBannerTexts = Object.freeze({
  slew: (name) => `You slew ${name}`,
  slain: 'Slain by ',
  teammate: 'your teammate ',
  streaks: Object.freeze({
    2: 'Double kill', 3: 'Triple kill', 4: 'Quad kill', 5: 'Penta kill', 6: 'Hexa kill', 7: 'Septa kill', 8: 'Octa kill',
    9: 'Nona kill', 10: 'Deca kill',
  }),
  streak: (n) => `${n} kills in a row`,
  toastSlain: (name) => `Slain by ${name}`,
  toastTeammate: 'Your teammate ',
  toastKilledYou: ' killed you',
  toastDied: 'You died',
});
export const KILL_LIFE_MS = 2000;
export const SLAIN_LIFE_MS = 2200;
export const BIG_STREAK = 5;

export const bannerTimes = Object.freeze({ lifeMs: 5000, adminLifeMs: 12000, keep: 3, fadeMs: 600, syncMs: 250 });
export const bannerTexts = Object.freeze({
  ownFallen: (order) => `Your ${order} shrine has fallen`,
  fallen: (order) => `${order} shrine has fallen`,
  ownRestored: (order) => `Your ${order} shrine is restored`,
  restored: (order) => `${order} shrine restored`,
  ownOrb: (order) => `Your ${order} orb was captured`,
  ownOrbBy: (order) => ` by ${order}`,
  orb: (capturer, order) => `${capturer} captured the ${order} orb`,
  someone: 'Someone',
  admin: (text) => `[Admin] ${text}`,
  neutral: 'Neutral',
});
export const BANNER_OBSTACLES = Object.freeze([
  '.arena-buttons', '.match-banner', '.match-hud', '.escort-hud', '.warfront-hud', '.hint-card', '.invuln-badge', '.orb-carry',
]);
export const BANNER_CENTRE_REACH = 160;
export const BANNER_TOP_REACH = 240;
export const ORB_CAPTURED = 1;

export const lava = Object.freeze({
  hintKey: 'mw.hint.lava',
  hint: 'Lava burns! Climb out at the cinder steps.',
  sizzle: 26,
  sizzleVolume: 0.55,
  sizzleEveryMs: 700,
  swallowMs: 120,
});

export const questToastTimes = Object.freeze({ shown: 3, tickMs: 250, gap: 6 });
export const questToastTexts = Object.freeze({ rankIcon: '★', doneIcon: '✓' });
