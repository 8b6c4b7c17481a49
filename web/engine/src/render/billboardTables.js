// Fixed facts of the billboards: the creature and ward tints (by name, and by
// the code the GPU view passes to its shader), and how spell art with a
// flight vector is turned on screen.

// Each tint gives red, green and blue from the colour (R, G, B) and its
// luminance L = 0.3R + 0.59G + 0.11B, as [R, G, B, L, constant] weights.
export const MONSTER_TINTS = Object.freeze({
  goblin: Object.freeze({ code: 1, rgb: [[0.35, 0, 0, 0.25, 0], [0, 0.55, 0, 0.65, 0], [0, 0, 0.25, 0.1, 0]] }),
  ghoul: Object.freeze({ code: 2, rgb: [[0, 0, 0, 0.6, 8], [0, 0, 0, 1, 30], [0, 0, 0, 0.5, 0]] }),
  banshee: Object.freeze({ code: 3, rgb: [[0, 0, 0, 0.6, 50], [0, 0, 0, 0.95, 60], [0, 0, 0, 1, 70]] }),
  "pumpkin-witch": Object.freeze({ code: 4, rgb: [[0, 0, 0, 1.15, 40], [0, 0, 0, 0.6, 10], [0, 0, 0, 0.12, 0]] }),
  scarecrow: Object.freeze({ code: 5, rgb: [[0, 0, 0, 1.25, 45], [0, 0, 0, 1.1, 35], [0, 0, 0, 0.45, 5]] }),
  "ward-neutral": Object.freeze({ code: 6, rgb: [[0, 0, 0, 0.9, 40], [0, 0, 0, 0.95, 45], [0, 0, 0, 1, 55]] }),
  "ward-cinder": Object.freeze({ code: 7, rgb: [[0, 0, 0, 1.2, 60], [0, 0, 0, 0.45, 10], [0, 0, 0, 0.25, 0]] }),
  "ward-moon": Object.freeze({ code: 8, rgb: [[0, 0, 0, 0.35, 10], [0, 0, 0, 0.9, 40], [0, 0, 0, 1.2, 70]] }),
  "ward-reed": Object.freeze({ code: 9, rgb: [[0, 0, 0, 0.45, 10], [0, 0, 0, 1.15, 50], [0, 0, 0, 0.4, 5]] }),
  "wild-turkey": Object.freeze({ code: 10, rgb: [[0, 0, 0, 1, 30], [0, 0, 0, 0.7, 12], [0, 0, 0, 0.4, 0]] }),
  gobbler: Object.freeze({ code: 11, rgb: [[0, 0, 0, 1.05, 25], [0, 0, 0, 0.5, 5], [0, 0, 0, 0.3, 0]] }),
  "pilgrim-musketeer": Object.freeze({ code: 12, rgb: [[0, 0, 0, 0.75, 10], [0, 0, 0, 0.78, 12], [0, 0, 0, 0.85, 18]] }),
  "spirit-wolf": Object.freeze({ code: 13, rgb: [[0, 0, 0, 0.4, 20], [0, 0, 0, 1, 60], [0, 0, 0, 0.95, 55]] }),
  "ancient-guardian": Object.freeze({ code: 14, rgb: [[0, 0, 0, 0.7, 18], [0, 0, 0, 0.95, 28], [0, 0, 0, 0.4, 4]] }),
});

// The light scale every drawer reads: 0 dark, LIGHT_TOP full light. A decal
// takes its shade from the level around it: full colour in full light,
// darker in darker surroundings, never below `floor`. The GPU shader's copy
// is written from the same numbers, so the three drawers cannot drift apart.
export const LIGHT_TOP = 32;
export const DECAL_SHADE = Object.freeze({ floor: 0.25, span: 40 });
export const decalShade = (level) => Math.max(DECAL_SHADE.floor, 1 - (LIGHT_TOP - level) / DECAL_SHADE.span);
export const decalShadeGlsl = `
float decalShade(float level) {
  return max(${DECAL_SHADE.floor.toFixed(4)}, 1.0 - (${LIGHT_TOP.toFixed(1)} - level) / ${DECAL_SHADE.span.toFixed(1)});
}
`;

// The least horizontal scale of turned art unless a mode says otherwise.
export const TURN_MIN = 0.38;

const mode = (kind, min = TURN_MIN) => Object.freeze({ kind, min, scale: 1 });
const each = (keys, m) => keys.map((key) => [key, m]);

// Display modes of spell art that flies: by skin part ("flight" or "impact")
// and art key, and by ultimate part key.
export const SPELL_ART_MODES = Object.freeze({
  flight: Object.freeze(Object.fromEntries([
    ...each([
      "druid-thorn-shot", "druid-snaring-roots", "druid-entangling-earth", "druid-strangling-vines", "druid-thorn-volley",
      "druid-quagmire", "druid-spore-cloud", "druid-vine-lash", "druid-upheaval", "druid-briarstorm", "druid-worldroot",
    ], mode("turn")),
    ["druid-stampede", mode("upright")],
  ])),
  impact: Object.freeze(Object.fromEntries([
    ...each([
      "druid-thorn-shot", "druid-snaring-roots", "druid-entangling-earth", "druid-thornstorm", "druid-thorn-volley",
      "druid-quagmire", "druid-spore-cloud", "druid-vine-lash", "druid-upheaval", "druid-briarstorm", "druid-worldroot",
    ], mode("turn", 0.55)),
    ["druid-stampede", mode("upright", 0.55)],
  ])),
  ult: Object.freeze(Object.fromEntries([
    ...each(["vine-lash-yank", "ult-call-of-the-wild-impact", "briar-wall-touch"], mode("upright", 0.55)),
    ["ult-call-of-the-wild-wave", mode("upright")],
    ["ult-mindstorm-arc", mode("turn", 0.02)],
  ])),
});

// Sprites nearer than this to the camera plane are not drawn.
export const BILLBOARD_NEAR = 24;
// Up to this many billboards are sorted without allocating.
export const INSERTION_SORT_MAX = 384;
export const DEFAULT_HEIGHT = 56;
export const FALLBACK_WIDTH = 0.6;
// Decals hide behind surfaces nearer than their own distance less this.
export const DECAL_SLACK = 6;
export const SPELL_WALL_COLUMNS = 256;
export const SHADE_KEYS = 8;
