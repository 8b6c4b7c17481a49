import test from 'node:test';
import assert from 'node:assert/strict';
import {
  spriteLookFor, applyLook, spellColourScale, wallRamp, rampColour, rampImage,
  drawnSpellSprites, drawnSpriteParts, smallChildProjectile, isFlightPart,
} from '../../../../../../web/engine/src/game/spells/spellLooks.js';
import { tierLook, rootLooks, faintLooks, rankFamilies } from '../../../../../../web/engine/src/game/spells/spellRanksTable.js';
import { SpellBook } from '../../../../../../web/engine/src/game/spells/spellBook.js';
import { SpellType } from '../../../../../../web/engine/src/game/spells/spellBookTable.js';
import { spellFile } from '../../spellFileFixture.mjs';

test('spriteLookFor: root, faint, rank family, tier, in that order', () => {
  const mindShock = rankFamilies[0].ranks;
  const cases = [
    [{ spell: 244, field: 'imagenum', root: 241 }, rootLooks[241]['244:imagenum']],
    [{ spell: 186, field: 'imagenum', root: 241 }, rootLooks[241]['186:imagenum']],
    [{ spell: 244, field: 'imagenum' }, undefined],
    [{ spell: 244, field: 'effect_imagenum', root: 241 }, undefined],
    [{ spell: 397, field: 'imagenum' }, faintLooks['397:imagenum']],
    [{ spell: 397, field: 'death_imagenum' }, undefined],
    [{ spell: 105, field: 'imagenum', cast: 72 }, mindShock[72]],
    [{ spell: 105, field: 'death_imagenum', cast: 80 }, mindShock[80]],
    [{ spell: 105, field: 'imagenum', cast: 999 }, undefined],
    [{ spell: 106, field: 'imagenum', cast: 106 }, undefined],
    [{ spell: 30, field: 'imagenum', cast: 355 }, tierLook],
    [{ spell: 355, field: 'death_imagenum' }, tierLook],
    [{ spell: 379, field: 'imagenum', cast: 379 }, undefined],
  ];
  for (const [fx, look] of cases) assert.equal(spriteLookFor(fx), look, JSON.stringify(fx));
});

test('applyLook: the tier look keeps black black and brightens mid-grey', () => {
  assert.deepEqual(applyLook(0, 0, 0, 255, tierLook), [0, 0, 0, 255]);
  assert.deepEqual(applyLook(128, 128, 128, 255, tierLook), [141, 141, 140, 255]);
  const out = new Uint8ClampedArray(4);
  assert.equal(applyLook(128, 128, 128, 100, tierLook, out), out);
  assert.equal(out[3], 105);
  // The faint look dims and fades.
  assert.deepEqual(applyLook(200, 200, 200, 200, faintLooks['397:imagenum']), [180, 180, 180, 57]);
  // A full-strength hue replaces the colour at the pixel's own luminance.
  const [r, g, b] = applyLook(255, 255, 255, 255, { scale: 1, brightness: 1, hue: { rgb: [255, 0, 0], amount: 1 } });
  assert.ok(r === 255 && g === 0 && b === 0);
});

test('light multipliers and wall ramps by spell', () => {
  assert.deepEqual(spellColourScale(391), [0.86, 1, 0.9]);
  assert.equal(spellColourScale(154), undefined);
  assert.equal(wallRamp(154).alpha, 1);
  assert.equal(wallRamp(155).alpha, 0.62);
  assert.equal(wallRamp(391), undefined);
});

test('rampColour', () => {
  const ley = wallRamp(154);
  const hollow = wallRamp(155);
  const cases = [
    [[40, 0, 0, 255], ley, [50, 106, 118, 255]],
    [[0, 10, 20, 255], ley, [50, 106, 118, 255]],
    [[0, 200, 0, 255], ley, [218, 248, 239, 255]],
    [[255, 255, 255, 255], ley, [218, 248, 239, 255]],
    [[112, 0, 0, 255], ley, [144, 217, 221, 255]],
    [[0, 0, 76, 255], ley, [97, 162, 170, 255]],
    [[168, 0, 0, 255], hollow, [69, 54, 83, 158]],
    [[168, 0, 0, 1], hollow, [69, 54, 83, 1]],
    [[168, 0, 0, 0], hollow, [69, 54, 83, 0]],
  ];
  for (const [rgba, ramp, out] of cases) assert.deepEqual(rampColour(...rgba, ramp), out, JSON.stringify(rgba));
});

test('rampImage recolours packed pixels in place, with glow strengths', () => {
  const pack = (r, g, b, a) => ((a << 24) | (b << 16) | (g << 8) | r) >>> 0;
  const pixels = new Uint32Array([pack(200, 10, 10, 255), pack(90, 90, 90, 0), pack(0, 0, 112, 128)]);
  const glow = new Uint8Array(3);
  assert.equal(rampImage(pixels, wallRamp(154), glow), pixels);
  assert.deepEqual([...pixels], [pack(218, 248, 239, 255), 0, pack(144, 217, 221, 128)]);
  assert.deepEqual([...glow], [24, 0, 7]);
  const hollow = new Uint32Array([pack(168, 0, 0, 255)]);
  rampImage(hollow, wallRamp(155));
  assert.deepEqual([...hollow], [pack(69, 54, 83, 158)]);
});

const P = SpellType.Projectile;
const book = new SpellBook(spellFile({
  spells: {
    10: { type: P, gravity: 0, velocity: 150, imagenum: 5, death_imagenum: 6 },
    11: { type: P, gravity: 0, velocity: 99, imagenum: 5 },
    12: { type: P, gravity: 2, velocity: 200, imagenum: 5 },
    13: { type: SpellType.Bolt, imagenum: 7, effect_imagenum: 0 },
    14: { type: SpellType.Bolt, imagenum: 0, effect_imagenum: 3 },
    15: { type: SpellType.Bolt, imagenum: 8 },
    16: { type: SpellType.Wall, imagenum: 4 },
    17: { type: SpellType.Bolt, imagenum: 2, effect_imagenum: 11 },
    417: { type: P, gravity: 0, velocity: 200, imagenum: 9 },
    427: { type: P, gravity: 0, velocity: 200, imagenum: 9 },
    432: { type: SpellType.Bolt, imagenum: 3 },
    523: { type: P, gravity: 0, velocity: 200, imagenum: 9 },
    20: { type: P, imagenum: 5, death_spell_effect: 21, target_spell_effect: 22, caster_spell_effect: 23, effect_spell: 24 },
    21: { type: P, gravity: 3, imagenum: 9 },
    22: { type: P, gravity: 3, imagenum: 5 },
    23: { type: SpellType.Bolt, gravity: 3, imagenum: 9 },
    24: { type: P, gravity: 0, imagenum: 9 },
  },
  lists: { 1: { levels: [10, 11, 12, 13, 14, 16, 17, 417, 427, 432, 523] } },
}));

test('drawnSpellSprites and their parts', () => {
  // Placed, with an image, fast and straight (projectiles) or bolts; never the
  // flowers, Druid spells with their own art or storm orbs.
  const flight = (image) => ({ field: 'imagenum', image });
  assert.deepEqual(drawnSpellSprites(book), [
    { id: 10, name: book.get(10).name, type: 'projectile', flight: flight(5), impact: { field: 'death_imagenum', image: 6 } },
    { id: 13, name: book.get(13).name, type: 'bolt', flight: flight(7) },
    { id: 17, name: book.get(17).name, type: 'bolt', flight: flight(2), impact: { field: 'effect_imagenum', image: 11 } },
    { id: 432, name: 'Grove', type: 'bolt', flight: flight(3) },
  ]);
  assert.deepEqual([...drawnSpriteParts(book)], [
    ['10:imagenum', 'flight'], ['10:death_imagenum', 'impact'], ['13:imagenum', 'flight'],
    ['17:imagenum', 'flight'], ['17:effect_imagenum', 'impact'], ['432:imagenum', 'flight'],
  ]);
});

test('smallChildProjectile', () => {
  const small = () => ({ width: 16, height: 12 });
  const cases = [
    ['death_spell_effect', small, 21],
    ['death_spell_effect', () => ({ width: 17, height: 12 }), 0],
    ['death_spell_effect', () => undefined, 0],
    ['target_spell_effect', small, 0], // same image as its parent
    ['caster_spell_effect', small, 0], // not a projectile
    ['effect_spell', small, 0], // no gravity
    ['missing_field', small, 0],
  ];
  for (const [field, size, child] of cases) assert.equal(smallChildProjectile(book, book.get(20), field, size), child, field);
});

test('isFlightPart', () => {
  assert.deepEqual(['flight', 'particles', 'impact', ''].map(isFlightPart), [true, true, false, false]);
});
