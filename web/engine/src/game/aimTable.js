// Numbers of the aiming rules, kill memory and arena spots.

// Raiser ids that stand for no player: the shrine (254), the server (255)
// and none (0).
export const NO_PLAYER_RAISERS = Object.freeze([0, 254, 255]);
// A raise whose raiser and kind are both this is the server's echo of a
// body's state, not a raise.
export const ECHO_RAISE = 255;

// Status bit of a body that a healer sees as needing help.
export const NEEDS_HEALING_BIT = 64;
// Classes that see it: the Warden and the Arch Magus.
export const HEALER_CLASSES = Object.freeze([3, 4]);

// The friendly-heal cone when the arena's rule gives none.
export const DEFAULT_HEAL_CONE_DEG = 3;

// Sample points per axis over a body's box when measuring how far off the
// view it stands; ties within this are equal.
export const BOX_SAMPLES = 7;
export const ANGLE_EPSILON = 1e-9;
// The sight line to a body aims at its centre or this far below its top.
export const BELOW_TOP = 4;
// A full turn in the game's direction units.
export const FULL_TURN = 4096;

// The class whose hostile targeted spells the wall rule governs.
export const MIND_WALL_CLASS = 2;
// The rule value → wall mode; missing or any other value as noted there.
export const wallModes = Object.freeze({ 0: 'solid', 1: 'solid', 2: 'opaque', 3: 'none' });
export const OTHER_WALL_MODE = 'opaque';

// Mood spots: a pool's spots stand at least this far apart.
export const POOL_SPOT_SPACING = 128;
// Seed = gridId × GRID + width × WIDTH + height.
export const SEED_GRID = 7919;
export const SEED_WIDTH = 31;

// The translucency table of a sign drawn in its caster's order's colours, by
// order 0..3.
export const ORDER_TRANSLUCENCY = Object.freeze([0, 2, 4, 3]);

export const ADMIN_COMMAND = '/admin';
export const MOD_COMMAND = '/mod';
