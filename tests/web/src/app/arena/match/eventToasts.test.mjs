// The arena events' toasts: a new event or phase, endings, the finale's
// banner and its silent parts, the goblin's and monsters' sounds, and the
// meteor aimed at the player told once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ArenaEventToasts } from '../../../../../../web/src/app/arena/match/eventToasts.js';
import { SoundId } from '../../../../../../web/src/app/audio/soundRulesTable.js';

const ev = (id, phase, until) => ({ id, phase, until });
const state = (events, over = {}) => ({ events, finale: undefined, theme: undefined, ...over });
const texts = (out) => out.toasts.map((t) => [t.text, t.tone]);

test('an event warns, starts and ends, each told once, with its tone and sound', () => {
  const t = new ArenaEventToasts();
  let out = t.update(state([ev('chaos-goblin', 1, 20_000)]), 1000);
  assert.deepEqual(texts(out), [['Something cackles in the dark... a Chaos Goblin is coming!', 'warn']]);
  assert.deepEqual(out.sounds, [], 'the laugh waits for the goblin itself');
  assert.deepEqual(texts(t.update(state([ev('chaos-goblin', 1, 20_000)]), 2000)), [], 'the same phase again says nothing');
  out = t.update(state([ev('chaos-goblin', 2, 90_000)]), 3000);
  assert.deepEqual(texts(out), [['A Chaos Goblin bursts into the arena! Everyone, bring it down!', 'warn']]);
  assert.deepEqual(out.sounds, [SoundId.evilLaugh]);
  // Ended but within a second of its end: still there.
  assert.deepEqual(texts(t.update(state([ev('chaos-goblin', 2, 90_000)]), 90_900)), []);
  assert.deepEqual(texts(t.update(state([ev('chaos-goblin', 2, 90_000)]), 91_001)), [['The Chaos Goblin vanishes...', 'warn']]);
  assert.deepEqual(texts(t.update(state([]), 92_000)), [], 'told once');
});

test('harmless events start with the good tone; monsters rise with their sound under the harvest theme', () => {
  const t = new ArenaEventToasts();
  assert.deepEqual(texts(t.update(state([ev('low-gravity', 2, 60_000)]), 0)), [['Gravity weakens: every jump goes high and every fall is slow!', 'good']]);
  const out = t.update(state([ev('low-gravity', 2, 60_000), ev('monsters', 2, 60_000)], { theme: 'harvest' }), 100);
  assert.match(out.toasts[0].text, /^The harvest monsters are loose!/);
  assert.deepEqual(out.sounds, [SoundId.monsterRise]);
});

test('a finale: its banner for 6 s at each phase, its own texts, and its parts silent until it ends well', () => {
  const t = new ArenaEventToasts();
  const parts = (phase) => [ev('vampiric-magic', phase, 120_000), ev('bounty', phase, 120_000)];
  let out = t.update(state(parts(1), { finale: 'blood-moon' }), 0);
  assert.deepEqual(out.banners, [{ text: 'FINALE: Blood Moon is coming!', life: 6000 }]);
  assert.deepEqual(texts(out), [['The moon turns red... the FINALE is coming: a Blood Moon!', 'warn']]);
  assert.deepEqual(t.update(state(parts(1), { finale: 'blood-moon' }), 500).banners, []);
  out = t.update(state(parts(2), { finale: 'blood-moon' }), 1000);
  assert.deepEqual(out.banners, [{ text: 'FINALE: Blood Moon!', life: 6000 }]);
  assert.equal(out.toasts.length, 1, 'only the finale speaks, not its parts');
  out = t.update(state([]), 125_000);
  assert.deepEqual(texts(out), [['The Blood Moon sets: the finale is over.', 'good']]);
  assert.deepEqual(out.banners, []);
});

test('a meteor aimed at the player is told once however often its mark comes; others never', () => {
  const t = new ArenaEventToasts();
  const mark = (targetId, x) => ({ kind: 1, targetId, x, y: 40, z: 0, radius: 90, at: 5000 });
  const opts = (marks) => ({ myId: 7, marks });
  assert.deepEqual(texts(t.update(state([]), 0, opts([mark(7, 10), mark(8, 20), mark(0, 30)]))), [['A meteor is falling on you - MOVE!', 'warn']]);
  assert.deepEqual(texts(t.update(state([]), 100, opts([{ ...mark(7, 10), at: 5003 }]))), [], 'the same mark sent again');
  assert.equal(t.update(state([]), 200, opts([mark(7, 11)])).toasts.length, 1, 'a new meteor is told');
});

test('past fifty meteors the told set starts over rather than growing', () => {
  const t = new ArenaEventToasts();
  for (let i = 0; i < 50; i += 1) t.update(state([]), i, { myId: 7, marks: [{ kind: 1, targetId: 7, x: i, y: 0 }] });
  // The 51st empties the set: the first one counts as new again afterwards.
  t.update(state([]), 60, { myId: 7, marks: [{ kind: 1, targetId: 7, x: 99, y: 0 }] });
  assert.equal(t.update(state([]), 61, { myId: 7, marks: [{ kind: 1, targetId: 7, x: 0, y: 0 }] }).toasts.length, 1);
});
