import { describe, test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import { installMemoryStorage } from '../memoryStorage.mjs';
import {
  allyBarsSetting, applyTeamColours, expNumbersSetting, isAlly, onTeamColours, onTeamLook, prefersReducedMotion,
  reduceDarkSetting, rosterSetting, saveTeamLook, showsAllyBars, teamColoursSetting, teamLook, teamLookFrom,
  teamMarkLetter, teamMarksSetting,
} from '../../../../../web/src/app/display/hudSettings.js';

let storage;
beforeEach(() => {
  storage = installMemoryStorage();
});
afterEach(() => {
  delete globalThis.localStorage;
  delete globalThis.document;
  delete globalThis.matchMedia;
});

// The page root as far as the team colours touch it.
function fakeRoot() {
  const attributes = new Map();
  globalThis.document = {
    documentElement: {
      setAttribute: (name, value) => attributes.set(name, String(value)),
      removeAttribute: (name) => attributes.delete(name),
    },
  };
  return attributes;
}

describe('reading the team look', () => {
  const store = (items) => ({ get: (key) => items[key] ?? '' });
  const cases = [
    // [stored, look]
    [{}, { mode: 'normal', marks: true, allyBars: 'votaries' }],
    [{ teamColours: 'allies', teamMarks: '0', allyBars: 'always' }, { mode: 'allies', marks: false, allyBars: 'always' }],
    [{ teamColours: 'ALLIES', teamMarks: 'off', allyBars: 'sometimes' }, { mode: 'normal', marks: true, allyBars: 'votaries' }],
    [{ teamMarks: '1', allyBars: 'off' }, { mode: 'normal', marks: true, allyBars: 'off' }],
  ];
  for (const [stored, look] of cases) test(JSON.stringify(stored), () => assert.deepEqual(teamLookFrom(store(stored)), look));
});

describe('the team look', () => {
  test('is written together, kept, and told to its subscribers until they leave', () => {
    const heard = [];
    const marks = [];
    const leave = onTeamLook((look) => heard.push(look));
    const leaveMarks = teamMarksSetting.subscribe((on) => marks.push(on));
    assert.deepEqual(saveTeamLook({ mode: 'allies' }), { mode: 'allies', marks: true, allyBars: 'votaries' });
    assert.deepEqual(Object.fromEntries(storage.items), { 'vq.teamColours': 'allies', 'vq.teamMarks': '1', 'vq.allyBars': 'votaries' });
    assert.equal(teamMarksSetting.save(false), false);
    assert.equal(storage.items.get('vq.teamMarks'), '0');
    assert.equal(allyBarsSetting.save('whatever'), 'votaries');
    leave();
    leaveMarks();
    teamColoursSetting.save('normal');
    assert.deepEqual(heard.map((l) => l.mode), ['allies', 'allies', 'allies']);
    assert.deepEqual(marks, [true, false, false]);
    // Read once: the store changing underneath does not change the look.
    storage.items.set('vq.teamColours', 'allies');
    assert.equal(teamLook().mode, 'normal');
    assert.equal(teamColoursSetting.read(), 'normal');
  });

  test('unwritable storage keeps the look for the page', () => {
    storage.broken = true;
    assert.doesNotThrow(() => saveTeamLook({ allyBars: 'off' }));
    assert.equal(allyBarsSetting.read(), 'off');
  });
});

describe('team colours on the page', () => {
  test('follow the mode and the context, told only on real changes', () => {
    const root = fakeRoot();
    const heard = [];
    const leave = onTeamColours((values) => heard.push(values));
    saveTeamLook({ mode: 'normal' });
    applyTeamColours({ ffa: true, team: 0 });
    assert.deepEqual([...root], []);
    saveTeamLook({ mode: 'allies' });
    assert.deepEqual(Object.fromEntries(root), { 'data-team-colours': 'allies', 'data-ally': '0', 'data-ffa': '1' });
    applyTeamColours({ ffa: false, team: 2 });
    assert.deepEqual(Object.fromEntries(root), { 'data-team-colours': 'allies', 'data-ally': '2' });
    applyTeamColours();
    applyTeamColours({ ffa: false, team: 2 });
    applyTeamColours({ ffa: false, team: 0 });
    assert.deepEqual([...root], []);
    saveTeamLook({ mode: 'normal' });
    leave();
    assert.deepEqual(heard, [
      { teamColours: 'allies', ally: '0', ffa: '1' },
      { teamColours: 'allies', ally: '2', ffa: null },
      { teamColours: null, ally: null, ffa: null },
    ]);
  });

  test('without a page the values are still worked out', () => {
    saveTeamLook({ mode: 'allies' });
    assert.deepEqual(applyTeamColours({ ffa: false, team: 3 }), { teamColours: 'allies', ally: '3', ffa: null });
    saveTeamLook({ mode: 'normal' });
  });
});

describe('the other settings', () => {
  const cases = [
    // [setting, stored, value]
    [expNumbersSetting, undefined, 'hover'],
    [expNumbersSetting, 'always', 'always'],
    [expNumbersSetting, 'never', 'hover'],
    [rosterSetting, undefined, 'auto'],
    [rosterSetting, 'dead', 'dead'],
    [rosterSetting, 'tiny', 'auto'],
    [reduceDarkSetting, undefined, false],
    [reduceDarkSetting, '1', true],
    [reduceDarkSetting, 'true', false],
  ];
  for (const [setting, stored, value] of cases) {
    test(`${setting.key} stored ${stored} reads ${value}`, () => {
      if (stored !== undefined) storage.items.set(`vq.${setting.key}`, stored);
      assert.equal(setting.read(), value);
    });
  }

  test('writing stores, tells the subscribers, and keeps only known values', () => {
    const heard = [];
    const leave = rosterSetting.subscribe((mode) => heard.push(mode));
    assert.equal(rosterSetting.save('compact'), 'compact');
    assert.equal(rosterSetting.save('bogus'), 'auto');
    reduceDarkSetting.save(true);
    leave();
    rosterSetting.save('hidden');
    assert.deepEqual(heard, ['compact', 'auto']);
    assert.equal(storage.items.get('vq.hud.roster'), 'hidden');
    assert.equal(storage.items.get('vq.view.reduceDark'), '1');
  });

  test('unreadable storage gives the defaults, unwritable storage is ignored', () => {
    storage.items.set('vq.hud.expNumbers', 'always');
    storage.broken = true;
    assert.equal(expNumbersSetting.read(), 'hover');
    const heard = [];
    expNumbersSetting.subscribe((value) => heard.push(value));
    assert.doesNotThrow(() => expNumbersSetting.save('always'));
    assert.deepEqual(heard, ['always']);
  });
});

describe('readings', () => {
  const bars = [['always', 0, true], ['votaries', 3, true], ['votaries', 4, true], ['votaries', 0, false], ['off', 3, false]];
  for (const [setting, cls, shown] of bars) test(`ally bars ${setting} for class ${cls}: ${shown}`, () => assert.equal(showsAllyBars(setting, cls), shown));

  test('allies and marks', () => {
    assert.equal(isAlly(2, 2, false), true);
    assert.equal(isAlly(2, 1, false), false);
    assert.equal(isAlly(2, 2, true), false);
    assert.equal(isAlly(0, 0, false), false);
    assert.deepEqual([0, 1, 2, 3].map((o) => teamMarkLetter(o, false)), [undefined, 'C', 'V', 'R']);
    assert.equal(teamMarkLetter(1, true), undefined);
  });

  test('reduced motion, when the system can be asked', () => {
    assert.equal(prefersReducedMotion(), false);
    globalThis.matchMedia = (query) => ({ matches: query === '(prefers-reduced-motion: reduce)' });
    assert.equal(prefersReducedMotion(), true);
    globalThis.matchMedia = () => {
      throw new Error('not here');
    };
    assert.equal(prefersReducedMotion(), false);
  });
});
