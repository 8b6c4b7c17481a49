// The numbers of the marks drawn on the ground: meteors and monster pulses
// before they land, and the areas of ultimates while they last.

export const MARK_TIMES = Object.freeze({
  eventLingerMs: 300,
  ultLingerMs: 200,
  frameMs: 100,
  // The meteor's warning shrinks over its last 1.5 s and shows its impact in
  // the last 0.2 s, a frame every 50 ms.
  shrinkMs: 1500,
  impactMs: 200,
  impactFrameMs: 50,
  // Other ultimates' rings grow to their full radius over 0.7 s.
  growMs: 700,
});

// Rings of flame sprites standing in for the marks' art. `turnMs`: the ring
// turns by now / turnMs radians (negative: the other way).
export const RINGS = Object.freeze({
  pulse: Object.freeze({ count: 16, turnMs: -700, swing: 0.15, swingMs: 120 }),
  meteor: Object.freeze({ count: 14, turnMs: 900 }),
  cataclysm: Object.freeze({ count: 18, turnMs: 700 }),
  seal: Object.freeze({ count: 28, turnMs: 2400 }),
  other: Object.freeze({ count: 20 }),
});

export const MARK_SIZES = Object.freeze({
  minRing: 24,
  // A shrinking ring runs from 0.55 of the radius (at landing) to all of it.
  ringFloor: 0.55,
  // A shrinking decal runs from 0.8 of the diameter to all of it.
  decalFloor: 0.8,
  ultLift: 6,
  glow: 31,
  flameHeight: 24,
});

// The sprites of the rings: the flame is spell 2's "meteor_circle" image;
// a Sealing Circle draws spell 140's image, other ultimates spell 11's.
export const RING_SPELLS = Object.freeze({ flame: 2, seal: 140, other: 11 });
export const FLAME_FIELD = 'meteor_circle';

// The meteor's warning art in the spell-skin packs, and the part a monster's
// pulse art shows on the ground.
export const METEOR_ART = 'meteor';
export const PULSE_PART = 'impact';

// Eye heights a mark's mask is seen from: a pulse mark from the monster's
// eyes, every other mark (ultimates' included) from a body's.
export const MASK_EYES = Object.freeze({ monster: 32, other: 16 });
