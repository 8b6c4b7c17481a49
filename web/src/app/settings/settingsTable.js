// The settings screen's categories, row texts and option lists, and the
// screen's own words and measures.

const option = (id, label, title) => Object.freeze(title ? { id, label, title } : { id, label });
export const onOff = Object.freeze([option('on', 'On'), option('off', 'Off')]);
export const shownHidden = Object.freeze([option('on', 'Shown'), option('off', 'Hidden')]);

export const categories = Object.freeze([
  Object.freeze({ id: 'display', label: 'Display' }),
  Object.freeze({ id: 'audio', label: 'Audio' }),
  Object.freeze({ id: 'controls', label: 'Controls' }),
  Object.freeze({ id: 'access', label: 'Access' }),
]);
export const ROWS_PER_CATEGORY = 8;
export const ACTION_LABEL = 'Open';

export const hudSizeOptions = Object.freeze([1, 1.25, 1.5, 2, 3].map((n) => option(String(n), `${n}x`)));
export const crosshairSizeOptions = Object.freeze([0.5, 1, 1.5, 2].map((n) => option(String(n), `${n}x`)));
export const volumeOptions = Object.freeze(Array.from({ length: 11 }, (_, i) => option(String(i * 10), `${i * 10}%`)));
export const sensitivities = Object.freeze([0.2, 0.4, 0.6, 0.8, 1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4]);
export const sensitivityOptions = Object.freeze(sensitivities.map((n) => option(String(n), `x${n.toFixed(2)}`)));

export const matchInfoOptions = Object.freeze([
  option('full:top', 'Full'), option('compact:top', 'Compact'), option('minimal:top', 'Minimal'),
  option('full:left', 'Full, top left'), option('compact:left', 'Compact, top left'), option('minimal:left', 'Minimal, top left'),
]);
export const arenaFeedOptions = Object.freeze([
  option('off', 'No feed'), option('kills', 'Kills'), option('combat', 'Kills + mine'), option('all', 'Everything'),
]);
export const rendererOptions = Object.freeze([option('auto', 'Auto'), option('gpu', 'GPU'), option('cpu', 'CPU')]);
export const graphicsOptions = Object.freeze([option('enhanced', 'Enhanced'), option('classic', 'Classic'), option('low', 'Low')]);
export const screamOptions = Object.freeze([option('all', 'All'), option('near', 'Mine & nearby'), option('off', 'Off')]);
export const screamLimitOptions = Object.freeze([option('auto', 'Auto'), option('on', 'On'), option('off', 'Off')]);
export const voiceMarkOptions = Object.freeze([
  option('on', 'Shown'), option('no-mark', 'My mark hidden'), option('off', 'Button hidden'), option('none', 'Both hidden'),
]);
// (button shown, mark shown) of each value of the voice part.
export const voiceMarkValues = Object.freeze({
  on: Object.freeze([true, true]),
  'no-mark': Object.freeze([true, false]),
  off: Object.freeze([false, true]),
  none: Object.freeze([false, false]),
});
export const mouseYOptions = Object.freeze([
  option('normal', 'Normal'), option('normal-steep', 'Normal, steep'), option('inverted', 'Inverted'),
  option('inverted-steep', 'Inverted, steep'), option('keys', 'Keys only'),
]);
export const touchOptions = Object.freeze([option('auto', 'Auto'), option('on', 'On'), option('off', 'Off')]);
export const guildNameOptions = Object.freeze([option('none', 'None'), option('tag', 'Tag'), option('full', 'Full')]);
export const featPopupOptions = Object.freeze([
  option('shorter', 'Shorter'), option('default', 'Default'), option('longer', 'Longer'), option('longest', 'Much longer'),
]);
export const combatFeedbackOptions = Object.freeze([
  option('both', 'On'), option('marker', 'Marker only'), option('banners', 'Banners only'), option('off', 'Off'),
]);
// (hit marker, kill banners) of each value.
export const combatFeedbackValues = Object.freeze({
  both: Object.freeze([true, true]),
  marker: Object.freeze([true, false]),
  banners: Object.freeze([false, true]),
  off: Object.freeze([false, false]),
});
export const hitTextOptions = Object.freeze([option('off', 'No text'), option('small', 'Small'), option('medium', 'Medium'), option('large', 'Large')]);
export const ultCalloutOptions = Object.freeze([option('all', 'All'), option('team', 'My team only'), option('mine', 'Only mine')]);
export const teamColourOptions = Object.freeze([option('normal', 'Normal'), option('allies', 'Ally/enemy')]);
export const teamMarkOptions = Object.freeze([option('on', 'Marks'), option('off', 'No marks')]);
export const allyBarOptions = Object.freeze([option('votaries', 'Wardens'), option('always', 'Always'), option('off', 'Off')]);

export const rowTexts = Object.freeze({
  interface: 'Interface',
  hudSize: 'Arena HUD size',
  hudSizeTitle: "How big the arena's HUD is drawn; the window caps it",
  hudStyle: 'Arena HUD panels',
  crosshair: 'Crosshair',
  crosshairColour: 'Crosshair colour',
  crosshairSize: 'Crosshair size',
  fullscreen: 'Fullscreen',
  fullscreenTitle: 'Fill the screen (Esc leaves)',
  matchInfo: 'Match info, arena feed',
  matchInfoMode: 'Match info',
  arenaFeed: 'Arena feed',
  bodyDetail: 'Character detail',
  renderer: 'Renderer, graphics',
  rendererChoice: 'Renderer',
  graphics: 'Graphics',
  master: 'Master volume',
  effects: 'Effects volume',
  music: 'Music volume',
  mute: 'Mute all (M)',
  screams: 'Death screams',
  screamLimit: 'Scream limit',
  featSounds: 'Feat sounds',
  featSoundsTitle: 'The chime of a Feat earned and the fanfare of a level-up',
  hitSound: 'Hit sound, Voice button',
  hitSoundMode: 'Hit sound',
  voiceButton: 'Voice button',
  voiceButtonMark: 'Voice button, my mark',
  sensitivity: 'Mouse sensitivity',
  mouseY: 'Mouse up/down',
  mouseYTitle: 'Normal or Inverted: the mouse looks up and down; steep: as far as the arena allows. Keys only: the mouse turns only (keys aim up/down), on by default in the Classic key layout; Y toggles it in the arena',
  invert: 'Invert mouse',
  keyLayout: 'Key layout',
  touch: 'Touch controls',
  touchTitle: 'Auto: on for a touch-first device',
  keys: 'Keys and gamepad',
  keysTitle: "Rebind the keys and the gamepad buttons, and set the gamepad's dead zones; Key look step and Key look speed are there too",
  guide: 'How to play',
  confirmLeave: 'Confirm leaving an arena',
  confirmLeaveTitle: 'In an arena the browser asks before Ctrl+W, closing or reloading the tab takes you out',
  autocast: 'Hold to keep casting',
  skins: "Others' skins, guild names",
  skinsMode: "Others' spell skins",
  skinsTitle: "Off: other players' projectiles look as they would without a skin (yours still shows to you)",
  guildNames: 'Guild names',
  featPopups: 'Feat pop-ups',
  featPopupsTitle: "How long a Feat's and a level-up's pop-ups stay",
  dmBanner: 'DM banners, cast warnings',
  dmBannerMode: 'DM banners',
  castWarnings: 'Cast warnings',
  dmBannerTitle: 'The banner of a private message (/dm; the chat line always shows). Cast warnings: why a cast did not happen while running, flying forward fast, crouching, recovering or too tired',
  combatFeedback: 'Hit marker, banners, text',
  combatFeedbackMode: 'Hit marker, kill banners',
  hitText: 'Hit text',
  ultCallouts: 'Ultimate call-outs',
  tips: 'Tips',
  tipsTitle: 'Short tips in the arena when they help, each once on this account',
  teamColours: 'Team colours',
  teamColoursMode: 'Team colours',
  teamMarks: 'Team marks',
  allyBars: 'Ally health bars',
});

// The screen.
export const screenTexts = Object.freeze({
  title: 'Settings',
  heading: 'Make the chamber yours',
  unavailable: 'Settings art unavailable',
  hint: ' (click or Right: next, Left: back)',
  inUse: ' (in use)',
  toSwitch: ' (click to switch)',
  inUseLabel: ', in use',
});

export const screenMeasures = Object.freeze({
  heading: Object.freeze({ at: Object.freeze([86, 84]), maxWidth: 300 }),
  labels: Object.freeze({ x: 94, y: 161, step: 30, maxWidth: 262, depth: 40, size: 12, colour: '#292C31' }),
  plateStep: 30,
  partGap: 5,
  firstPart: 0.58,
  partSlice: 6,
  preview: Object.freeze({ gap: 6, width: 34, depth: 45 }),
  choiceGap: 5,
  choiceMinChars: 8,
  choiceFit: 0.7,
  valueSize: 10,
  refreshMs: 1000,
});
