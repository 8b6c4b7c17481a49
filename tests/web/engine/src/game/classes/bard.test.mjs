import test from 'node:test';
import assert from 'node:assert/strict';
import { bardCooldown, bardSongOf, isBardSong, resonantBoltArt, bardPartArt } from '../../../../../../web/engine/src/game/classes/bard.js';
import {
  bardSpells, bardSpellNames, bardTuning, bardCooldownTuning, bardParts, bardPartCandidates, bardBoltArts, bardArt,
  BardSpell, BardSpell2, BardSpell3, bardDamageRolls, bardSongs,
} from '../../../../../../web/engine/src/game/classes/bardTable.js';

test('bardCooldown', () => {
  const cases = [[593, 25000], [594, 0], [565, 6000], [533, 4000], [597, 30000], [601, 14000], [603, 0], [999, 0], [undefined, 0]];
  for (const [spell, ms] of cases) assert.equal(bardCooldown(spell), ms, String(spell));
});

test('every cooldown held by the tuning numbers matches the spell table', () => {
  for (const [spell, key] of Object.entries(bardCooldownTuning)) {
    assert.equal(bardSpells.find((s) => s.id === Number(spell)).cooldownMs, bardTuning[key], `${spell} ${key}`);
  }
});

test('songs', () => {
  assert.deepEqual(bardSongOf(594), { id: 594, family: 'blue', effect: 'ley', base: 534, rank: 3 });
  assert.equal(isBardSong(540), false);
  assert.equal(isBardSong(602), true);
  assert.equal(bardSongOf(530), undefined);
  // Every song of rank > 1 names a rank 1 base of the same family and effect.
  for (const song of bardSongs) {
    const base = bardSongOf(song.base);
    assert.equal(base.rank, 1);
    assert.deepEqual([base.family, base.effect], [song.family, song.effect]);
  }
});

test('resonantBoltArt by Crescendo stacks', () => {
  const cases = [[0, 1], [1, 1], [2, 2], [3, 2], [4, 3], [5, 3], [undefined, 1]];
  for (const [stacks, n] of cases) assert.equal(resonantBoltArt(stacks), `bard-resonant-bolt-${n}`, String(stacks));
});

test('art parts and their keys', () => {
  assert.equal(bardPartArt('refrain/ring/red-gold'), 'bard-refrain-ring-red-gold');
  assert.equal(bardPartArt('shared/resist-glint'), 'bard-shared-resist-glint');
  assert.ok(bardParts.includes('song-mote/master'));
  assert.ok(bardParts.includes('refrain/ring/grey-violet'));
  assert.equal(new Set(bardParts).size, bardParts.length);
  assert.equal(bardParts.length, 18 + 6 + 7 + 5 + 9 + 6 + 10);
  for (const { fallback } of Object.values(bardPartCandidates)) if (fallback) assert.ok(bardParts.includes(fallback), fallback);
  for (const art of Object.values(bardArt)) assert.ok(bardBoltArts.includes(art), art);
});

test('names of the sub-spells', () => {
  assert.equal(bardSpellNames[546], 'Marching Haste');
  assert.equal(bardSpellNames[564], 'Marching Haste');
  assert.equal(bardSpellNames[592], 'Resonant Bolt II');
  assert.equal(bardSpells.length, 41);
  const idNames = { ...BardSpell, ...BardSpell2, ...BardSpell3 };
  for (const spell of bardSpells) assert.ok(Object.values(idNames).includes(spell.id), String(spell.id));
  assert.deepEqual(bardDamageRolls[599], { roll: 600, kind: 'field' });
  // Upgrades replace a learnable spell of the same list.
  for (const s of bardSpells.filter((x) => x.upgradeOf)) {
    assert.equal(bardSpells.find((x) => x.id === s.upgradeOf).list, s.list, String(s.id));
  }
});
