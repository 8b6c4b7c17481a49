// The words, numbers and colours of the objective HUDs: the Escort bar, the
// Warfront scores, plaques, ring and rise picker, the orbs and the shrine
// tracker. (The pool meter's and the shrines panel's are the HUD's.)

import { orderShortNames } from '../../../../engine/src/game/matches/ordersTable.js';

export const shortOrder = (team) => orderShortNames[team] ?? orderShortNames[0];

// Style-sheet colours of the orders for drawing (orders 1..3), with the
// colour for everyone else or when a property is unset.
export const ORDER_COLOUR_PROPS = Object.freeze([undefined, '--vq-team-sable', '--vq-team-argent', '--vq-team-vert']);
export const OTHER_COLOUR = '#9aa3ad';

export const EscortPhase = Object.freeze({ Pushing: 1, Contested: 2, RollingBack: 3, Arrived: 4 });
export const OrbEvent = Object.freeze({ PickedUp: 1, Dropped: 2, Returned: 3, ReturnedAlone: 4, Captured: 5 });

export const ORB = Object.freeze({ image: 206, sound: 93, ambient: 94, range: 800, stepMs: 90, rise: 4, glow: 16, fallbackColour: 15 });
// The orb's translucency table by order 0..3.
export const ORB_TABLES = Object.freeze([0, 2, 4, 3]);

export const ESCORT = Object.freeze({ urgentS: 30, cellUnits: 64 });
export const WARFRONT = Object.freeze({
  urgentS: 60, ringHeight: 160, mapWidth: 280, mapHeight: 180, mapMargin: 900, planUnits: 64 / 3, planAlpha: 0.85,
  mateHalf: 3, markRadius: 9, risingRadius: 11, frame: 'rgba(10,12,18,0.9)', markFill: 'rgba(10,12,18,0.85)',
  glyphSize: 64, mapGlyph: 32, font: 11, smallMap: 160, smallFactor: 0.75, paintedAlpha: 0.6, closedAlpha: 0.4,
  boxWidth: 240,
});

export const escortTexts = Object.freeze({
  attack: 'Attack',
  defend: 'Defend',
  theyAttack: (order) => `${order} attack`,
  stateLine: (role, state) => `${role} · ${state}`,
  near: (a, d) => `${a} : ${d}`,
  nearTitle: (a, d) => `${a} at the Cradle : ${d} at the Cradle`,
  overtime: 'OVERTIME',
  setup: (clock) => `Setup ${clock}`,
  rounds: (round, max, first, a, other, b) => `Round ${round} of ${max} · ${first} ${a} - ${other} ${b}`,
  checkpoint: (letter) => `Checkpoint ${letter}`,
  goal: (order) => `The goal: the ${order} shrine`,
  goalMark: '⌂',
  cradle: 'The Keystone Cradle',
  cradleMark: '◆',
  edge: (cells) => `Cradle ${cells} cells`,
  right: '▶',
  left: '◀',
});

export const warfrontTexts = Object.freeze({
  fallen: 'FALLEN',
  scoreTitle: (name, score, limit, out) => `${name}: ${score} of ${limit}${out ? ' (eliminated)' : ''}`,
  baseTitle: (name) => `The ${name} base`,
  baseMark: '⌂',
  upMark: '▲',
  stoneTitle: (name, status) => `${name}: ${status}`,
  ringText: (name, status) => `${name} · ${status}`,
  pickTitle: 'Choose where to rise',
  pickHint: 'Keys 1-5 or click. A waystone spawn waits 4 s longer.',
  noGround: 'No ground: retake a waystone or relight your shrine',
  rising: (place, auto) => `Rising at ${place}${auto ? ' (automatic)' : ''}`,
  yourBase: 'Your base',
  optTitle: (place, why) => (why ? `${place}: ${why}` : place),
  autoTitle: 'The held stone nearest where you fell, else your base',
  autoKey: 'A',
  autoName: 'Automatic',
  unknownStone: '?',
  mapFailed: (key) => `[warfront] the painted spawn map ${key} did not load: the minimap stands in`,
});

export const BASE_STATE_WORDS = Object.freeze(['standing', 'fallen', 'relighting', 'closed']);

// Painted spawn maps of the Warfront's custom maps: custom map number → key.
export const PAINTED_MAPS = Object.freeze({ 7: 'sundered-marches', 9: 'kingsfall-citadel' });
export const PAINTED_WORLD = Object.freeze({ x0: 0, y0: 0, x1: 8192, y1: 8192 });
export const SPAWN_MAPS_PATH = '/art/spawnmaps.json';
export const PAINTED_PLAN_COLOURS = Object.freeze({ floor: [70, 78, 86], edge: [150, 160, 170] });

export const orbTexts = Object.freeze({
  pickedUp: { mine: (o) => `You have picked up the ${o} orb!`, theirs: (o) => `%s has picked up the ${o} orb!` },
  dropped: { mine: (o) => `You have dropped the ${o} orb!`, theirs: (o) => `The ${o} orb has been dropped by %s.` },
  returned: { mine: (o) => `The ${o} orb has been returned to its shrine.`, theirs: (o) => `The ${o} orb has been returned to its shrine.` },
  captured: { mine: (o) => `You have captured the ${o} orb!`, theirs: (o) => `%s has captured the ${o} orb!` },
  home: 'at its shrine',
  carried: (name) => `carried by ${name}`,
  ground: (s) => `dropped (${s} s)`,
  none: 'none',
});

export const estimateTexts = Object.freeze({
  minutes: (m) => `~${m} min for you`,
  seconds: (s) => `~${s} s for you`,
  title: (s, what, pace) => `About ${s} s alone ${what}, ${pace}; teammates beside you add theirs.`,
  below: (average) => ` Your level is below the arena's average (${average}): slower.`,
  poolOwn: 'to bias it fully',
  poolEnemy: 'to drain it and bias it fully',
  shrineOwn: 'to restore it',
  shrineEnemy: 'to bring it down',
  classPace: "at your class's pace",
  arenaPace: "at the arena's pace",
});
export const ESTIMATE = Object.freeze({ maxTicks: 10000, minutesFrom: 120, epsilon: 1e-9 });

export const trackerTexts = Object.freeze({
  ctfOwn: 'Capture the flag: bring an enemy orb here',
  ctfEnemy: 'Capture the flag: stand here to take their orb',
  noShrines: 'Shrines cannot be biased in this arena',
  closed: 'Closed',
  indestructible: 'Indestructible',
  ghosts: 'Ghosts cannot bias shrines',
  protectedFor: (clock) => `Protected for ${clock}`,
  failed: 'Your bias attempt failed.',
  destroyedToast: (order) => `You destroy the ${order} shrine!`,
  fullToast: 'Your shrine is fully restored',
  fallenToast: 'Your shrine has fallen!',
  otherFallen: (order) => `The ${order} shrine has fallen`,
  underAttack: 'Your shrine is under attack!',
  carrying: (order) => `Carrying the ${order} Orb`,
  orbLine: (order, words) => `${order} Orb: ${words}`,
  pickedMine: (order) => `You have the ${order} orb!`,
  tookYours: (name) => `${name} took your orb!`,
  took: (name, order) => `${name} took the ${order} orb`,
  droppedMine: (order) => `You dropped the ${order} orb`,
  dropped: (order) => `The ${order} orb was dropped`,
  capturedMine: (order) => `You captured the ${order} orb!`,
  capturedYours: 'Your orb was captured!',
  captured: (by, order) => `${by} captured the ${order} orb`,
});

export const TRACKER = Object.freeze({
  range: 56, meterExtra: 96, ownLineGapMs: 10000, alertGapMs: 12000, biasSound: 9, shrineSound: 86, cell: 64,
});

export const POOL_FEED = Object.freeze({ above: 96, near: 96, ruleNoPools: 8, ruleNoShrines: 16});
