// Fixed facts of the sprite bank: the spell walls drawn from ultimate art,
// the legacy images and spells still allowed to draw, and the packs whose
// loading state the bank keeps.

// Wall drawing ids that stand for an ultimate's "wall" part.
export const ultimateWalls = Object.freeze({
  32518: 'bastion-wall',
  32497: 'druid-walls-briar-wall',
  32498: 'druid-walls-living-wall',
  32499: 'druid-walls-earthen-rampart',
});

// The Druid's wall spells and the drawing ids of their walls.
export const druidWallIds = Object.freeze({ 431: 32497, 439: 32498, 493: 32499 });

// Legacy art still drawn in strict mode: none in this version.
export const allowedSpells = Object.freeze([]);
export const allowedImages = Object.freeze([]);

export const trackedPacks = Object.freeze(['spellFx', 'props', 'objects']);

export const ART_AUDIT_SWITCH = 'vq.dev.artaudit';
export const ART_STRICT_SWITCH = 'vq.dev.artstrict';
// What the art audit calls a world texture slot in its rows.
export const WORLD_TEXTURE = 'world texture';
