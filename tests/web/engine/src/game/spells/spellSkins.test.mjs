import test from 'node:test';
import assert from 'node:assert/strict';
import {
  validateSpellSkins, SpellSkinRegistry, spellSkinRegistry, skinArtByWire, skinUnlockText, skinOfBody,
} from '../../../../../../web/engine/src/game/spells/spellSkins.js';
import { spellSkins } from '../../../../../../web/engine/src/game/spells/spellSkinsTable.js';

const ok = (id, wire, extra = {}) => ({ id, name: id.toUpperCase(), wire, art: id, ...extra });

test('the built-in skins are valid and all kept', () => {
  assert.deepEqual(validateSpellSkins(spellSkins), []);
  assert.equal(spellSkinRegistry.skins.length, spellSkins.length);
  assert.deepEqual(spellSkinRegistry.byId('aurora'), {
    id: 'aurora', name: 'Aurora', wire: 9, art: 'aurora', access: { kind: 'unlock', key: 'aurora' }, rank: 6, season: 2,
  });
});

test('validateSpellSkins: each rule and its message, counted from 1 within the list', () => {
  const thirteenth = (def) => validateSpellSkins([...spellSkins, def]);
  const cases = [
    [{ id: 'x', name: 'X', wire: 250, art: 'x' }, ['skin 13 (x): the wire number is 1-249']],
    [{ id: 'x', name: 'X', wire: 248, art: 'x' }, ['skin 13 (x): wire 248 is taken']],
    [{ id: 'x', name: 'X', wire: 1, art: 'x' }, ['skin 13 (x): wire 1 is taken']],
    [{ id: 'x', name: 'X', wire: 0, art: 'x' }, ['skin 13 (x): the wire number is 1-249']],
    [{ id: 'x', name: 'X', wire: 13.5, art: 'x' }, ['skin 13 (x): the wire number is 1-249']],
    [{ id: 'x', name: 'X', wire: 13, art: 'x', unlock: 'x', rank: 3 }, ['skin 13 (x): a rank reward names its season (season: 1, 2, ...)']],
    [{ id: 'x', name: 'X', wire: 13, art: 'x', rank: 3, season: 1 }, ['skin 13 (x): a rank reward needs an unlock key']],
    [{ id: 'x', name: 'X', wire: 13, art: 'x', unlock: 'x', season: 1 }, ['skin 13 (x): a season goes with a rank']],
    [{ id: 'x', name: 'X', wire: 13, art: 'x', unlock: 'x', rank: 51, season: 256 }, ['skin 13 (x): the rank is 1-50', 'skin 13 (x): the season is 1-255 (its id in data/quests.json)']],
    [{ id: 'x', name: 'X', wire: 13, art: 'x', unlock: 'X!' }, ['skin 13 (x): unlock is a reward key']],
    [{ id: 'x', name: 'X', wire: 13, art: 'skin-x-v1.msk' }, ['skin 13 (x): art is a pack key (skin-<art>-v1.msk)']],
    [{ id: 'x', name: 'X', wire: 13, art: 'x', bots: 'no' }, ['skin 13 (x): bots is true or false']],
    [{ id: 'x', name: '   ', wire: 13, art: 'x' }, ['skin 13 (x): a name of 1-24 plain ASCII characters']],
    [{ id: 'x', name: 'Snow·Flake', wire: 13, art: 'x' }, ['skin 13 (x): a name of 1-24 plain ASCII characters']],
    [{ id: 'x', name: 'N'.repeat(25), wire: 13, art: 'x' }, ['skin 13 (x): a name of 1-24 plain ASCII characters']],
    [{ id: 'aurora', name: 'Aurora', wire: 13, art: 'aurora' }, ['skin 13 (aurora): the id is taken']],
    // A bad id stops the checks of that definition.
    [{ id: 'Bad Id', name: '', wire: 999 }, ['skin 13 (Bad Id): the id is lower-case letters, digits and dashes, 1-24']],
    [{ id: 'a'.repeat(25), name: 'A', wire: 13, art: 'a' }, [`skin 13 (${'a'.repeat(25)}): the id is lower-case letters, digits and dashes, 1-24`]],
    [{ id: '-x', name: 'X', wire: 13, art: 'x' }, ['skin 13 (-x): the id is lower-case letters, digits and dashes, 1-24']],
    [{ name: 'X', wire: 13, art: 'x' }, ['skin 13 (undefined): the id is lower-case letters, digits and dashes, 1-24']],
    // 249 is in range but reserved for a monster's attack skin from the start.
    [{ id: 'x', name: 'X', wire: 249, art: 'x' }, ['skin 13 (x): wire 249 is taken']],
    [{ id: 'x-2', name: 'X 2', wire: 246, art: 'x-2', unlock: 'x-2', rank: 50, season: 255, bots: false }, []],
  ];
  for (const [def, problems] of cases) assert.deepEqual(thirteenth(def), problems, JSON.stringify(def));
});

test('every definition, even an invalid one, takes its id and wire', () => {
  const problems = validateSpellSkins([
    { id: 'BAD', name: 'Bad', wire: 40, art: 'bad' },
    ok('good', 40),
    { id: 'twin', name: '', wire: 41, art: 'twin' },
    ok('twin', 42),
  ]);
  assert.deepEqual(problems, [
    'skin 1 (BAD): the id is lower-case letters, digits and dashes, 1-24',
    'skin 2 (good): wire 40 is taken',
    'skin 3 (twin): a name of 1-24 plain ASCII characters',
    'skin 4 (twin): the id is taken',
  ]);
});

test('the registry drops bad or clashing definitions and keeps the rest', () => {
  const registry = new SpellSkinRegistry([
    ok('one', 20, { name: '  One  ' }),
    ok('clash', 20),
    ok('no-season', 21, { unlock: 'no-season', rank: 2 }),
    ok('one', 22),
    ok('two', 23, { unlock: 'two', rank: 4, season: 3, bots: false }),
    ok('three', 24, { bots: true }),
  ]);
  assert.deepEqual(registry.skins.map((s) => s.id), ['one', 'two', 'three']);
  assert.equal(registry.byId('one').name, 'One');
  assert.deepEqual(registry.byId('one').access, { kind: 'base' });
  assert.equal(registry.byId('two').bots, false);
  assert.equal('bots' in registry.byId('three'), false);
  assert.equal(registry.byWire(20).id, 'one');
  assert.equal(registry.byWire(0), undefined);
  assert.equal(registry.byId(''), undefined);
  assert.equal(registry.wireOf({ skin: 'two' }), 23);
  assert.equal(registry.wireOf({ skin: 'nope' }), 0);
  assert.equal(registry.wireOf({}), 0);
  assert.deepEqual(registry.unlockables().map((s) => s.id), ['two']);
  assert.deepEqual(registry.byKey('two').map((s) => s.id), ['two']);
  assert.deepEqual(registry.byKey('one'), []);
});

test('rank rewards, ranks and reward seasons', () => {
  const pumpkin = spellSkinRegistry.byId('pumpkin-ball');
  assert.equal(spellSkinRegistry.rankOf(pumpkin, [], 1), 2);
  assert.equal(spellSkinRegistry.rankOf(pumpkin, []), 2);
  assert.equal(spellSkinRegistry.rankOf(pumpkin, [], 2), 0);

  // Row i is rank i + 1: a row at index 0 rewards pumpkin-ball at rank 1 of
  // season 1, lower than its own rank 2; a row for another season counts only there.
  const table = [{ skin: 'pumpkin-ball', season: 1 }, { skin: 'ecto-ball', season: 1 }, { skin: 'pumpkin-ball', season: 3 }, { season: 1 }];
  assert.equal(spellSkinRegistry.rankOf(pumpkin, table, 1), 1);
  assert.equal(spellSkinRegistry.rankOf(pumpkin, table, 3), 3);
  assert.deepEqual(spellSkinRegistry.rewardSeasons(pumpkin, table), [1, 3]);

  const rewards = spellSkinRegistry.rankRewards(table, 1);
  assert.deepEqual(rewards.get(1), ['pumpkin-ball']);
  assert.deepEqual(rewards.get(2), ['pumpkin-ball', 'ecto-ball']);
  assert.deepEqual(rewards.get(4), ['ecto-ball']);
  assert.deepEqual(rewards.get(13), ['first-frost']);
  assert.equal(rewards.has(3), false);
  // Each key once per rank.
  const twice = spellSkinRegistry.rankRewards([{ skin: 'a', season: 1 }, { skin: 'pumpkin-ball', season: 1 }], 1);
  assert.deepEqual(twice.get(2), ['pumpkin-ball']);
  assert.equal(spellSkinRegistry.rankRewards(table, undefined).size, 0);

  const base = new SpellSkinRegistry([ok('plain', 30)]).byId('plain');
  assert.equal(spellSkinRegistry.rankOf(base, table, 1), 0);
  assert.deepEqual(spellSkinRegistry.rewardSeasons(base, table), []);
});

test('skinArtByWire covers skins, monster attack skins and the spawn effect', () => {
  const cases = [[1, 'pumpkin-ball'], [12, 'snow-globe'], [247, 'musket-shot'], [250, 'ghoul-claw'], [253, 'harvest-pulse'], [254, 'monster-spawn'], [0, undefined], [13, undefined], [255, undefined]];
  for (const [wire, art] of cases) assert.equal(skinArtByWire(wire), art, String(wire));
});

test('skinUnlockText and skinOfBody', () => {
  const base = new SpellSkinRegistry([ok('plain', 30)]).byId('plain');
  const aurora = spellSkinRegistry.byId('aurora');
  assert.equal(skinUnlockText(base, 3), '');
  assert.equal(skinUnlockText(aurora, 6), 'Unlocked at season rank 6');
  assert.equal(skinUnlockText(aurora, 0), 'A reward: not unlocked yet');

  const view = { me: 7, mine: 'aurora', showOthers: true, skinOf: (id) => (id === 9 ? 'snowball' : undefined) };
  assert.equal(skinOfBody(7, view), 'aurora');
  assert.equal(skinOfBody(9, view), 'snowball');
  assert.equal(skinOfBody(9, { ...view, showOthers: false }), undefined);
  assert.equal(skinOfBody(7, { ...view, showOthers: false }), 'aurora');
});
