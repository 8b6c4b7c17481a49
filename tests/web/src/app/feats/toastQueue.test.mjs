import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { ToastQueue, toastTiming } from '../../../../../web/src/app/feats/toastQueue.js';
import { registeredFeat } from '../../../../../web/engine/src/feats/featRegistry.js';

const serverDefaults = { toastSec: 4, levelUpSec: 7, maxStacked: 3 };
const feat = (name, more = {}) => ({ flags: 0, tier: 2, icon: 'rune:esh', name, goal: '', description: `About ${name}`, ...more });
const names = (shown) => shown.map((t) => t.name);

describe('toast timing', () => {
  const cases = [
    // [base, setting, featMs, levelMs, stack]
    [serverDefaults, 'default', 4000, 7000, 3],
    [serverDefaults, 'shorter', 2000, 3500, 3],
    [serverDefaults, 'longest', 12000, 21000, 3],
    [{ toastSec: 2, levelUpSec: 2, maxStacked: 1 }, 'shorter', 1500, 1500, 1],
    [{ toastSec: 0, levelUpSec: 0, maxStacked: 0 }, 'longer', 8000, 14000, 3],
    [undefined, 'nonsense', 4000, 7000, 3],
    [{ toastSec: 2.5, levelUpSec: 5, maxStacked: 2.4 }, undefined, 2500, 5000, 2],
  ];
  for (const [base, setting, featMs, levelMs, stack] of cases) {
    test(`${JSON.stringify(base)} with ${setting}: ${featMs} ms, ${levelMs} ms, ${stack} at once`, () => {
      assert.deepEqual(toastTiming(base, setting), { featMs, levelMs, stack });
    });
  }
});

describe('the toast queue', () => {
  test('three show at once; the fourth shows when the first leaves', () => {
    const q = new ToastQueue(() => toastTiming(serverDefaults, 'default'));
    q.feat(feat('A'), 0);
    q.feat(feat('B'), 100);
    q.feat(feat('C'), 200);
    const shown = q.feat(feat('D'), 300);
    assert.deepEqual(names(shown), ['A', 'B', 'C']);
    assert.deepEqual(shown.map((t) => [t.shown, t.until]), [[0, 4000], [100, 4100], [200, 4200]]);
    assert.equal(q.size, 4);
    assert.deepEqual(names(q.tick(3999)), ['A', 'B', 'C']);
    const later = q.tick(4000);
    assert.deepEqual(names(later), ['B', 'C', 'D']);
    assert.deepEqual([later[2].shown, later[2].until], [4000, 8000]);
    assert.deepEqual(names(q.tick(8000)), []);
    assert.equal(q.size, 0);
  });

  test('a feat card: its goal, else its description, its icon and tier; the name is remembered for chat badges', () => {
    const q = new ToastQueue(() => toastTiming(serverDefaults));
    const [withGoal] = q.feat(feat('Moonlit Duel', { goal: 'Win at night', icon: 'badge:orb', tier: 4 }), 0);
    assert.deepEqual(
      { kind: withGoal.kind, title: withGoal.title, name: withGoal.name, detail: withGoal.detail, icon: withGoal.icon, tier: withGoal.tier },
      { kind: 'feat', title: 'Feat earned', name: 'Moonlit Duel', detail: 'Win at night', icon: 'badge:orb', tier: 4 },
    );
    assert.equal(q.feat(feat('Plain'), 0)[1].detail, 'About Plain');
    assert.deepEqual(registeredFeat('Moonlit Duel'), { icon: 'badge:orb', tier: 4 });
  });

  test('feats that came with a level-up join its card', () => {
    const q = new ToastQueue(() => toastTiming(serverDefaults));
    q.level(12, 0);
    q.feat(feat('Swift', { flags: 1 }), 10);
    assert.equal(q.tick(10)[0].detail, 'Feat earned: "Swift"');
    const shown = q.feat(feat('Bold', { flags: 1 }), 20);
    assert.equal(shown.length, 1);
    assert.deepEqual([shown[0].title, shown[0].name, shown[0].icon, shown[0].tier], ['Level up!', 'Level 12', 'rune:lor', 3]);
    assert.equal(shown[0].detail, 'Feats earned: "Swift", "Bold"');
    assert.equal(shown[0].until, 7000);
    assert.equal(registeredFeat('Swift'), undefined);
  });

  test('a level card still waiting takes the feats too', () => {
    const q = new ToastQueue(() => ({ featMs: 4000, levelMs: 7000, stack: 1 }));
    q.feat(feat('First'), 0);
    q.level(5, 0);
    q.feat(feat('Joins', { flags: 1 }), 0);
    assert.equal(q.size, 2);
    const [level] = q.tick(4000);
    assert.equal(level.detail, 'Feat earned: "Joins"');
  });

  test('with no level card showing or waiting, a level-up feat gets a card of its own', () => {
    const q = new ToastQueue(() => toastTiming(serverDefaults));
    assert.deepEqual(names(q.feat(feat('Alone', { flags: 1 }), 0)), ['Alone']);
    q.level(3, 0);
    assert.deepEqual(names(q.feat(feat('Late', { flags: 1 }), 7000)), ['Late']);
  });

  test('a changed setting applies to the next card shown, not to those showing', () => {
    let setting = 'default';
    const q = new ToastQueue(() => toastTiming(serverDefaults, setting));
    q.feat(feat('Before'), 0);
    setting = 'longer';
    const shown = q.feat(feat('After'), 1000);
    assert.deepEqual(shown.map((t) => t.until), [4000, 9000]);
    setting = 'shorter';
    assert.deepEqual(q.tick(4000).map((t) => [t.name, t.until]), [['After', 9000]]);
  });

  test('the stack size is read afresh at every tick', () => {
    let stack = 3;
    const q = new ToastQueue(() => ({ featMs: 1000, levelMs: 1000, stack }));
    q.feat(feat('A'), 0);
    stack = 1;
    assert.deepEqual(names(q.feat(feat('B'), 10)), ['A']);
    assert.deepEqual(names(q.tick(1000)), ['B']);
  });
});
