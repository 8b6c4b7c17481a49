// The HUD appearance settings: their storage keys (under the shell's "vq."
// prefix), values, defaults, and the labels and titles of their rows.

// On/off settings are stored as these.
export const ON_TEXT = '1';
export const OFF_TEXT = '0';

// A setting with options, given as [id, label] pairs; the first is the
// default, which an unknown stored value reads as.
const choices = ({ options, ...def }) => Object.freeze({
  ...def,
  options: Object.freeze(options.map(([id, label]) => Object.freeze({ id, label }))),
  fallback: options[0][0],
});

export const teamColoursDef = choices({
  key: 'teamColours',
  label: 'Team colours',
  title: 'Allies & enemies: your order blue, every other order orange - nameplates, chat, the map, the scoreboard, the shrine and pool bars, Warfront (for colour-blind players)',
  options: [['normal', 'Normal'], ['allies', 'Allies & enemies']],
});

export const teamMarksDef = choices({
  key: 'teamMarks',
  label: 'Team marks',
  title: "The order's emblem before each name over the arena, and the crosshair a ring over a teammate",
  options: [['on', 'On'], ['off', 'Off']],
  // Stored "0" is off; anything else, nothing included, is on.
  offText: OFF_TEXT,
});

export const allyBarsDef = choices({
  key: 'allyBars',
  label: 'Ally health bars',
  title: "A thin health bar under each teammate's name: for Wardens (the default), always, or never",
  options: [['votaries', 'Wardens'], ['always', 'Always'], ['off', 'Off']],
});

export const expNumbersDef = choices({
  key: 'hud.expNumbers',
  label: 'Experience numbers',
  title: "The experience bar's numbers (this level's experience and the next level's): shown always, or only under the pointer (tap the bars). On hover by default.",
  options: [['hover', 'On hover'], ['always', 'Always']],
});

export const rosterDef = choices({
  key: 'hud.roster',
  label: 'Player list',
  title: (keyLabel) => (keyLabel ? `The player list at the top right (${keyLabel} cycles it)` : 'The player list at the top right'),
  options: [['auto', 'Auto (compact over 24)'], ['full', 'Full'], ['compact', 'Compact'], ['dead', 'Dead only'], ['hidden', 'Hidden']],
});

export const reduceDarkDef = Object.freeze({
  key: 'view.reduceDark',
  label: 'Reduce darkness effects',
  title: 'Night arenas and the Halloween blackout get at most half as dark, never below a brighter floor, and without the flicker',
  // Stored "1" is on; anything else is off.
  onText: ON_TEXT,
});

// The classes that see teammates' health bars under the default setting:
// the Warden and the Arch Magus.
export const WARDEN_CLASSES = Object.freeze([3, 4]);

// The letter before a name over the arena, by order.
export const teamMarkLetters = Object.freeze({ 1: 'C', 2: 'V', 3: 'R' });

export const EMBLEM_COLOUR = '#0b1017';
export const emblemPath = (key) => `/mw/orders/${key}-motif-mono-24.png`;

export const REDUCED_MOTION_QUERY = '(prefers-reduced-motion: reduce)';
