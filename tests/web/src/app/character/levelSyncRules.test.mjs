import { test } from 'node:test';
import assert from 'node:assert/strict';
import { levelSyncLabel, levelSyncView } from '../../../../../web/src/app/character/levelSyncRules.js';

test('the Play as label: synced, not synced, and the Arch Magus', () => {
  const table = [
    [{ class: 0, level: 10, realLevel: 24 }, {
      text: 'Play as: 10 (24)',
      title: 'Level sync: you play as level 10 (your real level is 24). Press to change it or return to level 24.',
      synced: true,
    }],
    [{ class: 2, level: 24, realLevel: 0 }, {
      text: 'Play as: 24',
      title: 'Level sync: play as a lower level beside lower-level friends (you are level 24).',
      synced: false,
    }],
    [{ class: 2, level: 24, realLevel: 12 }, {
      text: 'Play as: 24',
      title: 'Level sync: play as a lower level beside lower-level friends (you are level 24).',
      synced: false,
    }],
    [{ class: 4, level: 30 }, { text: 'Play as: 30', title: 'An Arch Magus always plays at the level cap.', synced: false }],
  ];
  for (const [character, label] of table) assert.deepEqual(levelSyncLabel(character), label, JSON.stringify(character));
});

test('the panel offers the real level − 1 down to 1, the synced level selected', () => {
  const synced = levelSyncView({ class: 0, level: 10, realLevel: 24 });
  assert.equal(synced.kind, 'choose');
  assert.deepEqual(synced.levels, Array.from({ length: 23 }, (_, i) => 23 - i));
  assert.deepEqual([synced.real, synced.synced, synced.selected], [24, true, 10]);

  const own = levelSyncView({ class: 0, level: 7 });
  assert.deepEqual([own.kind, own.real, own.synced, own.selected, own.levels.length], ['choose', 7, false, 6, 6]);

  assert.equal(levelSyncView(undefined).kind, 'none');
  assert.equal(levelSyncView({ class: 4, level: 30 }).kind, 'arch');
  assert.equal(levelSyncView({ class: 1, level: 1 }).kind, 'first');
  assert.equal(levelSyncView({ class: 1, level: 1, realLevel: 2 }).kind, 'choose', 'synced down to 1, it can still choose');
});
