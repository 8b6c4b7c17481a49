import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  RerollArming, durationText, momentText, progressText, questItems, relabel, rerollTitle, resetText,
} from '../../../../../web/src/app/character/questRules.js';

test('legacy class names read as the classes of today', () => {
  const table = [
    ['Win a match as a Thaumaturge', 'Win a match as an Elementalist'],
    ['A Votary heals best', 'A Warden heals best'],
    ['An Seer sees', 'A Mindweaver sees'],
    ['Beat 3 Thaumaturges', 'Beat 3 Elementalists'],
    ['an Glyphist and a Votary', 'a Runewright and a Warden'],
    ['Heal as Seer', 'Heal as Mindweaver'],
    ['Win 3 matches', 'Win 3 matches'],
    ['Overseer of a seer', 'Overseer of a seer'],
    ['', ''],
  ];
  for (const [given, want] of table) assert.equal(relabel(given), want, given);
});

test('durations round up to whole minutes', () => {
  const table = [
    [59_000, '1m'], [0, '0m'], [-5000, '0m'], [3_600_000, '1h 0m'], [3_601_000, '1h 1m'],
    [25 * 3_600_000, '1d 1h'], [2 * 86_400_000 + 59 * 60_000, '2d 0h'],
  ];
  for (const [ms, want] of table) assert.equal(durationText(ms), want, String(ms));
});

test('moments: the time alone today, with the day otherwise', () => {
  const now = new Date(2026, 0, 5, 8, 0).getTime();
  assert.equal(momentText(new Date(2026, 0, 5, 9, 5).getTime(), now, 'en-GB'), '9:05');
  assert.equal(momentText(new Date(2026, 0, 6, 23, 30).getTime(), now, 'en-GB'), 'Tue 6 Jan, 23:30');
  assert.equal(momentText(new Date(2026, 0, 6, 0, 5).getTime(), now, 'en-US'), 'Tue, Jan 6, 0:05');
});

test('the reset lines, and none for an unknown time', () => {
  const now = new Date(2026, 0, 5, 8, 0).getTime();
  const resetAt = new Date(2026, 0, 5, 9, 30).getTime() / 1000;
  const state = { resetAt, weeklyResetAt: 0 };
  assert.equal(resetText(state, false, now, { locale: 'en-GB' }), 'New dailies in 1h 30m (9:30)');
  assert.equal(resetText(state, false, now, { withMoment: false }), 'New dailies in 1h 30m');
  assert.equal(resetText(state, true, now), '');
});

test('progress is capped at the target, in English digit grouping', () => {
  assert.equal(progressText(1500, 1000), '1,000 / 1,000');
  assert.equal(progressText(12, 2500), '12 / 2,500');
});

const quest = (flags, extra = {}) => ({ kind: 2, flags, class: 255, progress: 1, target: 3, points: 20, label: 'Win 3 matches', ...extra });

test('quest items: separate daily and weekly numbering, flags, class names and progress', () => {
  const items = questItems({
    flags: 1, rerolls: 1,
    quests: [quest(0), quest(2, { kind: 99, target: 0 }), quest(1 | 4, { class: 0, label: 'Kill as a Thaumaturge' }), quest(2 | 1)],
  });
  assert.deepEqual(items.map((i) => [i.index, i.weekly, i.done, i.manual, i.kind]), [
    [0, false, false, false, 'wins'], [0, true, false, false, 'kills'], [1, false, true, true, 'wins'], [1, true, true, false, 'wins'],
  ]);
  assert.equal(items[0].progress, 1 / 3);
  assert.equal(items[1].progress, 0, 'a target of 0');
  assert.equal(items[2].className, 'Elementalist');
  assert.equal(items[2].label, 'Kill as an Elementalist');
  assert.equal(items[0].className, '');
});

test('rerollability: weeklies never; a daily needs a reroll left or the free flag, and quests on', () => {
  const table = [
    // [state flags, rerolls, quest flags, can]
    [1, 1, 0, true],
    [1, 0, 0, false],
    [1, 0, 8, true],
    [1, 1, 2, false],
    [1, 1, 2 | 8, false],
    [1, 1, 1, false],
    [1, 1, 1 | 8, false],
    [0, 1, 0, false],
  ];
  for (const [flags, rerolls, qf, can] of table) {
    const [item] = questItems({ flags, rerolls, quests: [quest(qf)] });
    assert.equal(item.canReroll, can, JSON.stringify({ flags, rerolls, qf }));
  }
  const [free] = questItems({ flags: 1, rerolls: 0, quests: [quest(8)] });
  assert.equal(free.free, true);
  assert.equal(rerollTitle(free), 'Its mode is not played right now: swap it for another (free, keeps your daily reroll)');
  const [weeklyFree] = questItems({ flags: 1, rerolls: 0, quests: [quest(2 | 8)] });
  assert.equal(weeklyFree.free, false, 'the free flag counts only on a daily');
});

test('a state without quests, and empty labels, give no items', () => {
  assert.deepEqual(questItems(undefined), []);
  assert.deepEqual(questItems({ flags: 1, quests: [quest(0, { label: '' })] }), []);
});

test('the reroll confirmation with a fake clock', () => {
  let now = 1000;
  const table = [
    [200, undefined],
    [299, undefined],
    [300, 4],
    [4999, 4],
    [5000, undefined],
    [6000, undefined],
  ];
  const item = { index: 4, label: 'Win', weekly: false, canReroll: true, free: false };
  for (const [after, want] of table) {
    const arming = new RerollArming(() => now);
    now = 1000;
    assert.equal(arming.arm(item), true);
    now = 1000 + after;
    assert.equal(arming.confirm(), want, `${after} ms`);
  }
  const arming = new RerollArming(() => now);
  now = 0;
  arming.arm(item);
  now = 200;
  assert.equal(arming.confirm(), undefined, 'a double click');
  now = 400;
  assert.equal(arming.confirm(), 4, 'a later press still confirms');
  assert.equal(arming.confirm(), undefined, 'confirming disarms');
  arming.arm(item);
  arming.cancel();
  now = 1000;
  assert.equal(arming.confirm(), undefined, 'a cancelled arming');
  assert.equal(arming.arm({ ...item, weekly: true }), false);
  assert.equal(arming.arm({ ...item, canReroll: false }), false);
  assert.equal(arming.armed, null);
});
