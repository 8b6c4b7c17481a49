// Collision shapes of standing objects by the lower-cased base name of their
// sprite, and the per-grid objects that are never made solid.

// r: radius, h: height, spells: whether it also stops spells, floatGap: the
// largest gap between foot and floor at which it still counts as standing.
export const PROP_SHAPES = new Map(
  [
    ["tree", 9, 120, true, 8],
    ["tree0", 6, 128, true, 8],
    ["tree1", 7, 256, true, 8],
    ["coltmpl0", 23, 256, true, 8],
    ["shrine", 18, 62, true, 32],
    ["barrel", 14, 40, false, 8],
    ["barrel2", 14, 40, false, 8],
    ["urn0", 13, 64, false, 8],
    ["urn2", 13, 64, false, 8],
    ["brazier2", 8, 63, false, 8],
  ].map(([base, r, h, blocksProjectiles, floatGap]) => [base, Object.freeze({ r, h, blocksProjectiles, floatGap })]),
);

// By grid number: objects whose shapes would shut a way (an alcove, the way
// out of a pool). A fix applies only when slot, type and position all match.
export const PROP_SAFETY_FIXES = new Map([
  [
    4,
    Object.freeze([
      Object.freeze({ slot: 320, type: 13, x: 2849, y: 3705 }),
      Object.freeze({ slot: 92, type: 14, x: 4192, y: 4134 }),
    ]),
  ],
]);

// How far beyond its radius a prop is listed in the cells around it.
export const PROP_REACH = 24;
