// The vocabulary of the server's spell-object rows and the numbers the page's
// copy of walls and signs lives by: how fresh a row must be to play its
// animations, how long ended objects linger, the Bastion's tagging window,
// the looks of signs, and the box of a launching rune.

import { EffectKind } from '../game/spells/spellBookTable.js';
import { ULTIMATE_SPELL_BASE, UltimateId } from '../game/spells/ultimatesTable.js';

export const SpellObjectKind = Object.freeze({ Wall: 1, Sign: 2 });

// There is no state 1.
export const SpellObjectState = Object.freeze({ Placed: 0, Destroyed: 2, Dispelled: 3, Triggered: 4, Removed: 5 });

// A row older than this, or received longer ago, plays no placement, ending
// or trigger animation: it is history, not news.
export const FRESH_MS = 1000;
// Walls and signs are dropped this long after their end, whatever the
// server says meanwhile.
export const LINGER_MS = 2000;
export const FLASH_KEEP_MS = 10000;

// A Bastion firing tags the walls of its ring raised within this window of
// it, whose centres lie this close to the ring.
export const BASTION_WINDOW_MS = 2000;
export const BASTION_RING_SLACK = 64;
// The drawing id a Bastion-tagged wall is drawn under.
export const BASTION_WALL_ID = ULTIMATE_SPELL_BASE + UltimateId.Bastion;
export const BASTION_ART = 'bastion-wall';
// The part of an ultimate's or a wall skin's art that a wall is drawn from.
export const WALL_PART = 'wall';
// Wall spells draw their texture number less this.
export const WALL_TEXTURE_BASE = 900;

// The Dread Glyph: drawn on the floor from its own art, dimmer than full.
export const DREAD_GLYPH = 401;
export const dreadGlyph = Object.freeze({
  art: 'dread-glyph',
  size: 128,
  look: Object.freeze({ scale: 1, brightness: 0.9, noEmit: true }),
});

// A sign's legacy image.
export const signImage = Object.freeze({ minTimer: 30, defaultTimer: 80, fallbackColour: 15 });

// A sign whose triggered effect is one of these helps whoever sets it off.
export const helpingEffects = Object.freeze(new Set([
  EffectKind.Expulse, EffectKind.Speed, EffectKind.Leaping, EffectKind.Levitate, EffectKind.Fly, EffectKind.Healing,
]));

// Launching runes: the half-width of a body, the longest move that can set
// one off on its way (a longer one is a teleport or a correction), and how
// far the rune's box is shrunk on every side before the test.
export const runeBox = Object.freeze({ bodyHalf: 22, maxMove: 192, inset: 1 });
