// The HUD appearance settings: their storage keys (under the shell's "vq."
// prefix), values, defaults, and the labels and titles of their rows.

const option = (id, label) => Object.freeze({ id, label });

export const teamColoursDef = Object.freeze({
  key: 'teamColours',
  label: 'Team colours',
  title: 'Allies & enemies: your order blue, every other order orange - nameplates, chat, the map, the scoreboard, the shrine and pool bars, Warfront (for colour-blind players)',
  options: Object.freeze([option('normal', 'Normal'), option('allies', 'Allies & enemies')]),
  fallback: 'normal',
});

export const teamMarksDef = Object.freeze({
  key: 'teamMarks',
  label: 'Team marks',
  title: "The order's emblem before each name over the arena, and the crosshair a ring over a teammate",
  options: Object.freeze([option('on', 'On'), option('off', 'Off')]),
  // Stored "0" is off; anything else, nothing included, is on.
  offText: '0',
});

export const allyBarsDef = Object.freeze({
  key: 'allyBars',
  label: 'Ally health bars',
  title: "A thin health bar under each teammate's name: for Wardens (the default), always, or never",
  options: Object.freeze([option('votaries', 'Wardens'), option('always', 'Always'), option('off', 'Off')]),
  fallback: 'votaries',
});

export const expNumbersDef = Object.freeze({
  key: 'hud.expNumbers',
  label: 'Experience numbers',
  title: "The experience bar's numbers (this level's experience and the next level's): shown always, or only under the pointer (tap the bars). On hover by default.",
  options: Object.freeze([option('hover', 'On hover'), option('always', 'Always')]),
  fallback: 'hover',
});

export const rosterDef = Object.freeze({
  key: 'hud.roster',
  label: 'Player list',
  title: (keyLabel) => (keyLabel ? `The player list at the top right (${keyLabel} cycles it)` : 'The player list at the top right'),
  options: Object.freeze([
    option('auto', 'Auto (compact over 24)'), option('full', 'Full'), option('compact', 'Compact'),
    option('dead', 'Dead only'), option('hidden', 'Hidden'),
  ]),
  fallback: 'auto',
});

export const reduceDarkDef = Object.freeze({
  key: 'view.reduceDark',
  label: 'Reduce darkness effects',
  title: 'Night arenas and the Halloween blackout get at most half as dark, never below a brighter floor, and without the flicker',
  // Stored "1" is on; anything else is off.
  onText: '1',
});

// On/off settings are stored as these.
export const ON_TEXT = '1';
export const OFF_TEXT = '0';

// The classes that see teammates' health bars under the default setting:
// the Warden and the Arch Magus.
export const WARDEN_CLASSES = Object.freeze([3, 4]);

// The letter before a name over the arena, by order.
export const teamMarkLetters = Object.freeze({ 1: 'C', 2: 'V', 3: 'R' });

export const EMBLEM_COLOUR = '#0b1017';
export const emblemPath = (key) => `/mw/orders/${key}-motif-mono-24.png`;

export const REDUCED_MOTION_QUERY = '(prefers-reduced-motion: reduce)';
