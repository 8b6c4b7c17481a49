// The numbers and words of the frame's billboards: the view colours and their
// page properties, the body rules' times and heights, plate texts, the
// status marks and the creature tints.

import { ControlKind } from '../../../../engine/src/spells/ultimateFxTable.js';

// View colours: [key, custom property, default]. Orders 0..3 are `team`.
export const VIEW_COLOURS = Object.freeze([
  ['team0', '--vq-view-team-neutral', '#fff'],
  ['team1', '--vq-view-team-sable', '#fff'],
  ['team2', '--vq-view-team-argent', '#fff'],
  ['team3', '--vq-view-team-vert', '#fff'],
  ['muted', '--vq-view-muted', '#999'],
  ['hurtOutline', '--vq-hurt-outline', '#fff'],
  ['ffaEnemy', '--vq-view-ffa-enemy', '#ffa94d'],
  ['goblin', '--vq-goblin', '#b8ff5a'],
  ['bounty', '--vq-bounty', '#ffd54f'],
  ['laurel', '--vq-laurel-plate', '#ffd36b'],
  ['dev', '--vq-dev-plate', '#ff8a1f'],
  ['nameShadow', '--vq-name-shadow', '#0b1017'],
]);

export const BILLBOARD_TIMES = Object.freeze({
  coloursMs: 2000,
  dyingMs: 1600,
  dyingStepMs: 130,
  walkStepMs: 110,
  bobPeriodMs: 420,
});

export const BODY = Object.freeze({
  // Status bits of a move report.
  crouchBit: 16,
  flyBit: 32,
  height: 64,
  crouchHeight: 32,
  fallbackColor: 15,
  bobBase: 10,
  bobSwing: 4,
  bountyGlow: 31,
});

// Ghosts are blended through this table of the arena's translucency.
export const GHOST_TABLE = 0;

export const POOL_LABEL_RANGE = 1400;

// The first status a body has gives its plate's mark.
export const STATUS_MARKS = Object.freeze([
  Object.freeze({ kind: ControlKind.Fear, name: 'Fear' }),
  Object.freeze({ kind: ControlKind.Stun, name: 'Stun' }),
  Object.freeze({ kind: ControlKind.Root, name: 'Root' }),
  Object.freeze({ kind: ControlKind.KnockUp, name: 'Knock-up' }),
  Object.freeze({ kind: ControlKind.Tether, name: 'Tether' }),
  Object.freeze({ kind: ControlKind.Steadfast, name: 'Steadfast', calm: true, notHeld: true }),
  Object.freeze({ kind: ControlKind.SureFooting, name: 'Sure Footing', calm: true }),
]);
export const HARD_CONTROLS = Object.freeze([ControlKind.Stun, ControlKind.Root, ControlKind.Fear, ControlKind.KnockUp, ControlKind.Swap]);
export const STATUS_COLOURS = Object.freeze({ calm: '#cfe7ff', control: '#e6b3ff' });

// Druid forms drawn from tinted art: the art → its creature tint. The wolf
// is see-through.
export const NPC_TINTS = Object.freeze({
  'spirit-wolf': 'spirit-wolf',
  'spirit-bear': 'spirit-wolf',
  'spirit-stag': 'spirit-wolf',
  'ancient-guardian': 'ancient-guardian',
  'heartwood-colossus': 'ancient-guardian',
});
export const DITHERED_NPC_ART = 'spirit-wolf';
export const GOBLIN_TINT = 'goblin';

// A Druid without its own art wears the Druid look once that has loaded.
export const DRUID_CLASS = 5;
export const DRUID_LOOK = 'druid';

// The Cradle stands in the way of bodies as a cylinder.
export const CRADLE_OBSTACLE = Object.freeze({ r: 40, h: 110 });

export const plateTexts = Object.freeze({
  dev: 'Dev',
  cm: (title) => (title ? `CM · ${title}` : 'CM'),
  bounty: (name) => `★ ${name} ★`,
  goblin: (name, pct) => `${name} ${pct}%`,
  ghost: (name) => `${name} (ghost)`,
  orb: (name, order) => `${name} ● ${order} orb`,
  poolBiased: (order, bias) => `◆ ${order} pool ${bias}%`,
  poolNeutral: '◇ Neutral pool',
});
