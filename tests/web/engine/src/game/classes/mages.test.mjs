import test from 'node:test';
import assert from 'node:assert/strict';
import {
  mageById, mageByWire, mageOffered, magesOffered, mageUnlocked, fallbackMage, isToneKey, toneByWire,
  setSeasonInfo, seasonState, mageRewardText, mageSeasonTag, mageLabel,
} from '../../../../../../web/engine/src/game/classes/mages.js';
import { mages } from '../../../../../../web/engine/src/game/classes/magesTable.js';

const harvest = mageById('harvest-mage');
const frostveil = mageById('frostveil-oracle');

test('mage look-ups by id and wire', () => {
  assert.equal(mageById('seer').wire, 4);
  assert.equal(mageByWire(11).id, 'bard-mage');
  for (const missing of [mageById(undefined), mageById('nobody'), mageByWire(0), mageByWire(12), mageByWire(undefined)]) {
    assert.equal(missing, undefined);
  }
});

test('offered and unlocked mages', () => {
  const hallow = mageById('hallow-male');
  assert.equal(mageOffered(hallow, false), false);
  assert.equal(mageOffered(hallow, true), true);
  assert.equal(mageOffered(harvest, false), true);
  assert.deepEqual(magesOffered(false).map((m) => m.id), mages.filter((m) => !m.admin).map((m) => m.id));
  assert.equal(magesOffered(true).length, mages.length);

  const cases = [
    [mageById('male'), {}, true],
    [harvest, {}, false],
    [harvest, undefined, false],
    [harvest, { isAdmin: true }, true],
    [harvest, { unlockedMages: ['harvest-mage'] }, true],
    [frostveil, { unlockedMages: ['harvest-mage'] }, false],
  ];
  for (const [mage, account, unlocked] of cases) assert.equal(mageUnlocked(mage, account), unlocked, `${mage.id} ${JSON.stringify(account)}`);
});

test('fallbackMage follows the body model', () => {
  const cases = [[7, 'female'], [6, 'male'], [2, 'female'], [3, 'female'], [5, 'female'], [0, 'male'], [undefined, 'male']];
  for (const [model, id] of cases) assert.equal(fallbackMage(model).id, id, String(model));
});

test('tones', () => {
  assert.equal(isToneKey('light-olive'), true);
  assert.equal(isToneKey('olive'), false);
  assert.equal(isToneKey(3), false);
  assert.deepEqual([1, 8, 0, 9, 2.5, undefined].map(toneByWire), ['porcelain', 'very-deep', undefined, undefined, undefined, undefined]);
});

test('season states and reward texts', () => {
  setSeasonInfo(undefined);
  try {
    assert.equal(seasonState(2, { latest: 1, running: true }), 'upcoming');
    assert.equal(seasonState(1, { latest: 1, running: true }), 'current');
    assert.equal(seasonState(1, { latest: 1, running: false }), 'past');
    const cases = [
      [{ latest: 2, running: true }, 'a Season 1 reward (retired)'],
      [{ latest: 1, running: true }, 'a season rank 12 reward'],
      [{ latest: 1, running: false }, 'a Season 1 reward (retired)'],
      [{ latest: 0 }, 'a Season 1 rank 12 reward'],
      [undefined, 'a season rank 12 reward'],
    ];
    for (const [info, text] of cases) assert.equal(mageRewardText(harvest, info), text, JSON.stringify(info));
    assert.equal(mageRewardText(mageById('male'), { latest: 1, running: true }), 'a reward: not unlocked yet');

    // The stored record is the default.
    setSeasonInfo({ latest: 2, running: true });
    assert.equal(mageRewardText(harvest), 'a Season 1 reward (retired)');
    assert.equal(mageLabel(harvest), 'S1 · Harvest Mage');
    assert.equal(mageLabel(frostveil), 'Frostveil Oracle');
  } finally {
    setSeasonInfo(undefined);
  }
});

test('season tags and labels', () => {
  assert.equal(mageLabel(frostveil, undefined, { latest: 3, running: true }), 'S2 · Frostveil Oracle');
  assert.equal(mageLabel(frostveil, 'Frostveil', { latest: 1, running: true }), 'S2 · Frostveil');
  assert.equal(mageSeasonTag(frostveil, { latest: 2, running: true }), 0);
  assert.equal(mageSeasonTag(frostveil, undefined), 0);
  assert.equal(mageSeasonTag(mageById('tide'), { latest: 3, running: true }), 0);
  assert.equal(mageLabel(mageById('tide'), undefined, { latest: 3 }), 'Tide Oracle');
});
