// The display preferences' storage keys (under the shell's "vq." prefix),
// their choices and the texts of their settings rows.

const option = (id, label, title) => Object.freeze(title ? { id, label, title } : { id, label });

export const HUD_STYLE_KEY = 'hudStyle';
export const hudStyles = Object.freeze([
  option('glass', 'Dark glass', 'See-through dark panels with light words: more of the arena shows'),
  option('parchment', 'Parchment', 'The painted vellum panels'),
]);
export const DEFAULT_HUD_STYLE = 'glass';
export const hudStyleClass = (style) => `hud-${style}`;

export const OTHERS_SKINS_KEY = 'skins.others';
export const othersSkinsTexts = Object.freeze({
  label: "Show other players' spell skins",
  title: "Spell skins are season rewards that change how a player's projectiles look for everyone. Off: other players' projectiles look as they would without one (your own skin still shows to you).",
});

export const SPELL_ART_KEY = 'art.spells';
export const HD_ART_KEY = 'art.hd';
export const artTexts = Object.freeze({
  spells: 'Spell effect art',
  spellsTitle: 'The painted spell effects (on by default). Off: their art is not downloaded and spells show no effects - for a very slow connection.',
  hd: 'HD arena art',
  hdTitle: "The arenas' HD textures, sky and props (on by default). Off: the plain walls, sky and props are drawn and the HD art is not downloaded.",
});

export const DM_BANNER_KEY = 'dm.banner';
export const dmBannerTexts = Object.freeze({
  label: 'DM banners',
  title: 'A small banner for a few seconds when a player sends you a private message (/dm Name message). The purple chat line always shows.',
});

export const castWarningTexts = Object.freeze({
  label: 'Show cast-blocked messages',
  title: 'Show why a cast did not happen when you are running, flying forward fast, crouching, still recovering or too tired (on by default). Off: the cast just does not happen. Spell points, places and targets always say why.',
});

// Each capture flag: its key, and the body class it sets while true.
export const captureKeys = Object.freeze({
  hideTestBanner: Object.freeze({ key: 'capture.hideTestBanner', bodyClass: 'cap-no-testbanner' }),
  hidePrivatePill: Object.freeze({ key: 'capture.hidePrivatePill', bodyClass: 'cap-no-privatepill' }),
  hidePromo: Object.freeze({ key: 'capture.hidePromo', bodyClass: 'cap-no-promo' }),
  hideSoundHint: Object.freeze({ key: 'capture.hideSoundHint', bodyClass: 'cap-no-soundhint' }),
});
export const CAPTURE_ON_WORDS = Object.freeze(['1', 'on', 'true', 'yes', '']);
export const CAPTURE_OFF_WORDS = Object.freeze(['0', 'off', 'false', 'no']);

export const captureTexts = Object.freeze({
  heading: 'Recording / capture',
  on: 'On',
  off: 'Off',
});

// The capture rows: `shows` tells whether the row reads "On" for the flags;
// `choose` gives the flag changes of choosing "On" (true) or "Off" (false).
export const captureRows = Object.freeze([
  Object.freeze({
    id: 'cfg-capture-mode',
    label: 'Capture mode',
    title: 'Recording a trailer: hides the test-character banner, the private-match pill, the notices and the sound prompt in this browser (or ?capture=1 in the address)',
    // The whole mode: all four flags at once.
    mode: true,
  }),
  Object.freeze({
    id: 'cfg-god-banner',
    label: 'Show the test-character banner (Arch Magus / God testing)',
    title: 'The box at the top centre while a test character is in the arena; the match status stays',
    shows: (f) => !f.hideTestBanner,
    choose: (on) => ({ hideTestBanner: !on }),
  }),
  Object.freeze({
    id: 'cfg-private-pill',
    label: 'Show private-match timer pill',
    title: 'The small "Private · time left" pill at the top of a private match',
    shows: (f) => !f.hidePrivatePill,
    choose: (on) => ({ hidePrivatePill: !on }),
  }),
  Object.freeze({
    id: 'cfg-hide-promo',
    label: 'Hide cross-promotion',
    title: 'Hides the notices on the sign-in screen and in the tavern, the cross-promotion among them',
    shows: (f) => f.hidePromo,
    choose: (on) => ({ hidePromo: on }),
  }),
  Object.freeze({
    id: 'cfg-hide-sound-hint',
    label: 'Hide sound prompt toast',
    title: 'Hides "Click anywhere to enable sound"',
    shows: (f) => f.hideSoundHint,
    choose: (on) => ({ hideSoundHint: on }),
  }),
]);

export const HUD_HIDDEN_CLASS = 'cap-hud-off';
export const hudHiddenTexts = Object.freeze({
  hint: "HUD hidden in this browser: open the chat (Enter; the Classic key layout: ' or /) and type /hud to show it again (leaving the arena shows it too).",
  shown: 'HUD shown again.',
  help: '/hud - hide or show the whole HUD in this browser for screenshots (again to bring it back; nothing changes for anyone else).',
});

export const CONTROL_ID_PREFIX = 'cfg-';
export const CONTROL_ID_LENGTH = 48;
