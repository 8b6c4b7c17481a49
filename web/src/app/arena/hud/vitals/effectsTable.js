// The server's control statuses as the effect list shows them, and the
// lines the effect list writes to the log.

export const StatusKind = Object.freeze({
  Stun: 1, Root: 2, Fear: 3, KnockUp: 4, Pull: 5, Swap: 6, Tether: 7, Steadfast: 8, SureFooting: 9, Silenced: 10, Resist: 11,
});
export const StatusFlag = Object.freeze({ End: 1, Snap: 2, Cleansed: 4 });

export const HARD_CONTROLS = Object.freeze([StatusKind.Stun, StatusKind.Root, StatusKind.Fear, StatusKind.KnockUp, StatusKind.Swap]);
export const CAST_STOPPING = Object.freeze([StatusKind.Stun, StatusKind.Fear, StatusKind.Silenced]);
// Never listed as rows of their own.
export const UNLISTED_STATUSES = Object.freeze([StatusKind.Pull, StatusKind.Swap]);

const kind = (name, help, icon, bodyClass) => Object.freeze({ name, help, icon, bodyClass });

export const statusKinds = Object.freeze({
  [StatusKind.Stun]: kind('Stunned', "You can't move or cast.", 'stunned', 'cc-stunned'),
  [StatusKind.Root]: kind('Rooted', 'You can turn and cast, but not walk.', 'rooted', 'cc-rooted'),
  [StatusKind.Fear]: kind('Feared!', "You run in a panic and can't cast.", 'feared', 'cc-feared'),
  [StatusKind.KnockUp]: kind('Knocked up', 'Thrown into the air.', 'cc-knockup', 'cc-knockup'),
  [StatusKind.Pull]: kind('Pulled', undefined, undefined, undefined),
  [StatusKind.Swap]: kind('Swapped', undefined, undefined, undefined),
  [StatusKind.Tether]: kind('Tethered', 'Leashed: stray too far and it snaps for damage and a slow.', 'tethered', undefined),
  [StatusKind.Steadfast]: kind('Steadfast', 'Immune to stun, root, fear, knock-up and being swapped.', 'steadfast', 'cc-steadfast'),
  [StatusKind.SureFooting]: kind('Sure Footing', "A Druid's Upheaval or Stampede can't throw you up again yet (its damage and slow still land).", 'steadfast', undefined),
  [StatusKind.Silenced]: kind('Silenced', 'Hushed: you can\'t cast spells for a moment (your ultimate still fires).', undefined, undefined),
  [StatusKind.Resist]: kind('Resisted', "You shrugged it off: a Bard's or a Druid's slow, root or silence can't take hold again yet (its damage still lands).", undefined, undefined),
});

// Spells whose effect is a status: their rows are left to the status rows.
export const statusSpells = Object.freeze({
  414: Object.freeze({ kind: StatusKind.Stun, ms: 1000 }),
  398: Object.freeze({ kind: StatusKind.Root, ms: 1200 }),
  402: Object.freeze({ kind: StatusKind.Fear, ms: 1000 }),
  415: Object.freeze({ kind: StatusKind.KnockUp, ms: 1000 }),
  404: Object.freeze({ kind: StatusKind.Tether, ms: 5000 }),
  395: Object.freeze({ kind: StatusKind.Pull }),
  411: Object.freeze({ kind: StatusKind.Swap }),
  393: Object.freeze({ kind: StatusKind.Steadfast, ms: 2000, cleanse: true }),
  406: Object.freeze({ kind: StatusKind.Steadfast, ms: 5000 }),
  400: Object.freeze({ aegis: true, ms: 8000, cut: 0.2 }),
  430: Object.freeze({ kind: StatusKind.Root, root: 'snare', ms: 1500 }),
  449: Object.freeze({ kind: StatusKind.Root, root: 'entangle', ms: 2000 }),
  489: Object.freeze({ kind: StatusKind.Root, root: 'bind', ms: 3000 }),
  509: Object.freeze({ kind: StatusKind.Root, root: 'worldroot', ms: 2500 }),
  513: Object.freeze({ kind: StatusKind.Root, root: 'colossus', ms: 1000 }),
  514: Object.freeze({ kind: StatusKind.Root, root: 'wildwood', ms: 2000 }),
});

// An effect that ends on its own after this long while alive is told.
export const WEARS_OFF_MIN_MS = 5000;
export const INSTANT_MIN_MS = 1000;

export const effectTexts = Object.freeze({
  wearsOff: (spell) => `${spell} wears off.`,
  levitate: (spell, jump, crouch, level, forward) => `${spell}: you levitate - ${jump} rises, ${crouch} sinks (up to ${level} a second); ${forward} pushes off and ends it.`,
  fly: (spell, jump, crouch) => `${spell}: you fly - ${jump} rises, ${crouch} sinks.`,
  leaping: (spell) => `${spell}: your next jump is a leap.`,
  light: (spell, torch) => `${spell}: the light you carry burns bright and far (${torch} carries a light).`,
  empowered: 'Empowered',
  dawnWard: (n) => `Dawn Ward shield (${n})`,
  leyAegis: (n) => `Ley Aegis (${n})`,
  silenced: 'Silenced',
  confused: 'Confused (left / right swapped)',
});

// A spell's name loses a trailing " Effect…" in the list.
export const EFFECT_SUFFIX = / Effect.*$/;
