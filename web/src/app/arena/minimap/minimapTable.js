// The minimap's numbers, colours and words.

export const MINIMAP_KEY = 'vq.minimap';
export const MINIMAP_DEFAULTS = Object.freeze({ on: true, size: 'm', rotate: false });
export const SIZES = Object.freeze(['s', 'm', 'l', 'xl']);
export const SIZE_FACTORS = Object.freeze({ s: 1, m: 1.3, l: 1.6, xl: 2.16 });
export const SIZE_LABELS = Object.freeze({ s: 'Small', m: 'Medium', l: 'Large', xl: 'Extra large' });
export const BASE = Object.freeze({ width: 180, height: 120 });

export const FIT = Object.freeze({
  edge: 12, smallest: 0.6, step: 0.05, margin: 7.5, gap: 8, rosterMin: 140, phoneWidth: 900, phoneHeight: 600,
  layoutMs: 500, minOpacity: 0.05,
});

// The page's boxes the map keeps clear of, in this order; the player list
// ("#hud-players") is the roster the map may cut.
export const OBSTACLES = Object.freeze([
  '.bottom-hud', '.game-chat', '#hud-players', '.effects', '.pool-meter', '.orb-carry', '#hud-help', '.arena-buttons', '.tc-cluster',
  '.tc-top', '.match-banner', '.elysium-view', '.ghost-view', '.invuln-badge',
]);
export const ROSTER = '#hud-players';
// Around the painted bottom HUD, in HUD pixels: sides, top and bottom.
export const PAINTED_GROW = Object.freeze({ side: 14, top: 9, bottom: 7 });

export const PLAN = Object.freeze({ pixelsPerCell: 3, cell: 64 });

export const PALETTE = Object.freeze([
  ['bg', '--vq-bg', '#0d1b2a'],
  ['team0', '--vq-team-neutral', '#b8c7d6'],
  ['team1', '--vq-team-sable', '#ff6b6b'],
  ['team2', '--vq-team-argent', '#6ea8ff'],
  ['team3', '--vq-team-vert', '#7ee0a0'],
  ['bounty', '--vq-bounty', '#ffd54f'],
  ['goblin', '--vq-goblin', '#b8ff5a'],
  ['arrow', '--vq-accent-2', '#7fdbff'],
  ['outline', '--vq-bg', '#0d1b2a'],
  ['text', '--vq-text', '#e6f4ff'],
  ['floor', '--vq-surface-2', '#1b3350'],
  ['edge', '--vq-accent', '#4fc3f7'],
]);

export const DRAW = Object.freeze({
  poolAlpha: 0.8, shrineAlpha: 0.9, fallenAlpha: 0.35, iconFallenAlpha: 0.45, crossHalf: 4, crossWidth: 1.5,
  orbHome: 3, orbGround: 4, orbLine: 1.5, stoneMin: 5, stoneFill: 0.18, stoneLine: 0.7, meterWidth: 2, meterGap: 2,
  badgeGlyph: 7, badgeLetter: 5.5, glyphSize: 14, mateRadius: 3.5, mateOutline: 3, mateOrb: 2.5, arrowSize: 12, arrowOutline: 3,
  arrowOrbAt: 6, mateOrbAt: 5, dark: 'rgba(0,0,0,0.85)',
  // The box's rounded corners (CSS pixels), cut out of the picture itself.
  corner: 6,
});
export const REDRAW = Object.freeze({ changedMs: 50, movedMs: 150, arrowMs: 150 });

export const minimapTexts = Object.freeze({
  elysium: 'In Elysium',
  phone: "Minimap on (hidden on a phone's screen)",
  smaller: (label) => `Minimap: ${label} (smaller here: no room for its full size)`,
  size: (label) => `Minimap: ${label}`,
  off: 'Minimap off',
  rowLabel: 'Minimap ',
  rowTitle: "The arena map in the bottom right corner (hidden on a phone's screen)",
  rowSmaller: '. Extra large has no room clear of the other panels at this window size: shown at the largest size that fits.',
  optOff: 'Off',
  xlFit: 'Extra large (fit)',
  mapLabel: 'Map',
  mapAria: 'Minimap orientation',
  mapTitle: "North up (as retail's map) or turning so your heading points up",
  northUp: 'North up',
  turns: 'Turns with you',
  planFailed: (what) => `[minimap] the plan image did not load (${what}): drawn from the grid`,
});

export const MINIMAPS_PATH = '/art/minimaps.json';
// Decoded map and plan images larger than this on a side are refused.
export const MAX_IMAGE_SIDE = 4096;
