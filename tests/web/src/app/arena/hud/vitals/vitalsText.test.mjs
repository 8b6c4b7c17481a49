import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  FunExpPops, barValues, funResults, inElysiumAt, longLeft, progressView, shortLeft, slotSignature, slotTitle, splitRank,
  sweepRestarts, wildStatusLine, ghostLines,
} from '../../../../../../../web/src/app/arena/hud/vitals/vitalsText.js';
import { GridMap } from '../../../../../../../web/engine/src/world/gridMap.js';
import { ROOM, buildGridDat } from '../../../../../engine/src/fixtures/grid.js';

const feed = (extra) => ({ hp: 50, maxHp: 100, sp: 1234, maxSp: 5000, fatigue: 4567, maxFatigue: 10000, running: false, inPool: false, ley: 10, ...extra });

describe('the vital bars', () => {
  test('health at exactly 35 of 100 is low; 36 is not; a maximum of 0 is an empty bar and never low', () => {
    assert.equal(barValues(feed({ hp: 35 })).hp.low, true);
    assert.equal(barValues(feed({ hp: 36 })).hp.low, false);
    const none = barValues(feed({ hp: 0, maxHp: 0 })).hp;
    assert.deepEqual([none.width, none.low], [0, false]);
  });

  test('the texts of spell points, fatigue and a clamped fill', () => {
    const v = barValues(feed({ running: true, inPool: true, hp: 150 }));
    assert.equal(v.sp.text, '12.3 / 50');
    assert.equal(v.fat.text, '45% running');
    assert.equal(v.sp.pool, true);
    assert.equal(v.hp.width, 100);
  });

  const ley = [
    [0, 'slow', 'Ley - how fast your spell points refill: full refill in 40 s or slower (never stopped: at least a slow trickle)', 0],
    [30, '10 s', 'Ley - how fast your spell points refill: full refill in 10 s', 100],
    [15, '25 s', 'Ley - how fast your spell points refill: full refill in 25 s', 50],
  ];
  for (const [value, text, title, width] of ley) {
    test(`ley ${value} reads "${text}"`, () => {
      const bar = barValues(feed({ ley: value })).ley;
      assert.deepEqual([bar.text, bar.title, bar.width], [text, title, width]);
    });
  }
});

describe('the experience row', () => {
  test('a level-synced character shows both levels and the synced title', () => {
    const p = progressView(10, 1500, 1000, 2000, false, 25);
    assert.equal(p.level, 'Lv 10 (25)');
    assert.equal(p.fill, 50);
    assert.match(p.title, /^Level-synced: playing as level 10; real level 25: 500 \/ 1,000 exp {2}\(1,500 total\) \(75% experience\)$/);
  });

  test('an unsynced level and the maximum level', () => {
    assert.equal(progressView(7, 10, 0, 100, false).level, 'Lv 7');
    const max = progressView(60, 99999, 90000, 90000, true);
    assert.deepEqual([max.fill, max.number], [100, '99,999 exp (max level)']);
    assert.equal(max.title, 'Level 60: 99,999 exp (max level)');
  });
});

describe('fun-experience pops', () => {
  test('two gains 100 ms apart merge into one pop with their sum', () => {
    const pops = new FunExpPops();
    const first = pops.gain(120, 120, 1000);
    const second = pops.gain(30, 150, 1100);
    assert.equal(first.merged, false);
    assert.equal(second.merged, true);
    assert.deepEqual(pops.pops.map((p) => p.text), ['+150']);
    assert.equal(pops.total, 150);
  });

  test('five gains 200 ms apart keep the newest four pops', () => {
    const pops = new FunExpPops();
    for (let i = 0; i < 5; i++) pops.gain(10 * (i + 1), 0, i * 200);
    assert.deepEqual(pops.pops.map((p) => p.id), [2, 3, 4, 5]);
  });

  test('old pops are forgotten and a gain of nothing only stores the total', () => {
    const pops = new FunExpPops();
    pops.gain(5, 5, 0);
    assert.equal(pops.gain(0, 1234.6, 1300), undefined);
    assert.deepEqual([pops.pops.length, pops.total], [0, 1234.6]);
  });

  test('the results: the own row joins the first five, the event list counts matches', () => {
    const rows = [
      ...[1, 2, 3, 4, 5, 6].map((place) => ({ kind: 0, place, name: `P${place}`, exp: 1000 * place, flags: 0 })),
      { kind: 0, place: 9, name: 'Mira', exp: 12.4, flags: 0 },
      { kind: 1, place: 1, name: 'Mira', exp: 40000, matches: 3 },
      { kind: 1, place: 2, name: 'Bo', exp: 3000, matches: 1 },
    ];
    const r = funResults({ mine: 1234, rows }, 'Mira');
    assert.equal(r.line, 'Arch Magus Arena: 1,234 exp (just for fun)');
    assert.deepEqual(r.matchLines, ['1. P1 1,000', '2. P2 2,000', '3. P3 3,000', '4. P4 4,000', '5. P5 5,000', '9. Mira 12']);
    assert.equal(r.match.at(-1).me, true);
    assert.deepEqual(r.eventLines, ['1. Mira 40,000 (3 matches)', '2. Bo 3,000']);
  });
});

describe('the spell bar', () => {
  const labels = ['1', '2', '3'];
  const slot = { spellId: 12, name: 'Fire Bolt III', sp: 250, fatigue: 125, kind: 'bolt', school: 1, usable: true };

  test('the signature changes with a cost, the selection or usability, not with the cooldown', () => {
    const base = slotSignature(labels, [slot, null], 0);
    assert.equal(base, '123|0|12:Fire Bolt III:250:125:1,-');
    assert.notEqual(slotSignature(labels, [{ ...slot, sp: 300 }, null], 0), base);
    assert.notEqual(slotSignature(labels, [slot, null], 1), base);
    assert.notEqual(slotSignature(labels, [{ ...slot, usable: false }, null], 0), base);
    assert.notEqual(slotSignature(['Q', '2', '3'], [slot, null], 0), base);
  });

  test('slot titles with and without a tip, with a scope, and an empty slot', () => {
    assert.equal(slotTitle(slot), 'Fire Bolt III (lance) - 2.5 spell points, 1.25% fatigue');
    assert.equal(slotTitle({ ...slot, kind: 'healing', scope: 'Self only' }), 'Fire Bolt III (healing: Self only) - 2.5 spell points, 1.25% fatigue');
    assert.equal(slotTitle({ ...slot, kind: 'dispell', tip: 'Unbinds.' }), 'Fire Bolt III (unbinding)\nUnbinds.');
    assert.equal(slotTitle(null), 'empty slot');
  });

  const names = [['Fire Bolt III', 'Fire Bolt', ' III'], ['Heal X', 'Heal', ' X'], ['Heal XI', 'Heal XI', ''], ['Ivy', 'Ivy', '']];
  for (const [name, base, rank] of names) test(`"${name}" splits as "${base}" + "${rank}"`, () => assert.deepEqual(splitRank(name), { base, rank }));

  test('a cooldown sweep restarts only when its end moves by more than the slack or its delay changes', () => {
    const running = { delay: 1000, end: 5000 };
    assert.equal(sweepRestarts(running, 1000, 5040, 40), false);
    assert.equal(sweepRestarts(running, 1000, 5041, 40), true);
    assert.equal(sweepRestarts(running, 900, 5000, 40), true);
    assert.equal(sweepRestarts(undefined, 1000, 5000, 40), true);
  });

  test('the wild hotbar line counts deaths down, singular at one', () => {
    assert.deepEqual([wildStatusLine(3, 1), wildStatusLine(3, 2), wildStatusLine(3, 9), wildStatusLine(0, 0)],
      ['Wild Hotbar: re-roll in 2 deaths', 'Wild Hotbar: re-roll in 1 death', 'Wild Hotbar: re-roll in 1 death', '']);
  });
});

describe('time forms of the effect list', () => {
  const short = [[0, ''], [-5, ''], [1, '0.1s'], [1234, '1.3s'], [1999, '2.0s'], [2000, '2s'], [2001, '3s'], [65000, '65s']];
  for (const [ms, text] of short) test(`short ${ms} ms is "${text}"`, () => assert.equal(shortLeft(ms), text));
  const long = [[0, ''], [59000, '59s'], [60000, '1m'], [3600000, '1h'], [3720000, '1h 2m'], [5400500, '1h 30m']];
  for (const [ms, text] of long) test(`long ${ms} ms is "${text}"`, () => assert.equal(longLeft(ms), text));
});

describe('ghost lines', () => {
  test('the respawn wait is rounded up and left out when over', () => {
    assert.deepEqual(ghostLines(false, 2100), ['You are a ghost.', "Press E to call on your shrine's power (in 3 s): you rise in Elysium."]);
    assert.deepEqual(ghostLines(false, 0)[1], "Press E to call on your shrine's power: you rise in Elysium.");
    assert.deepEqual(ghostLines(true, 5000), ['You are a ghost. Your shrine has fallen.', 'You rise with the next match (or when a Warden raises you).']);
  });
});

describe('Elysium', () => {
  // A 3 × 2 grid whose cell (1, 0) is Elysium; the high bits of its code
  // do not count.
  const grid = new GridMap(buildGridDat({ width: 3, height: 2, fill: ROOM, cells: { '1,0': { ...ROOM, special: 210 }, '2,1': { ...ROOM, special: 120 } } }));
  const cases = [
    [64 + 10, 5, true], [127.9, 63.9, true], [128, 5, false], [10, 10, false], [150, 100, false],
    [-1, 5, false], [64, -0.5, false], [64 * 3, 5, false], [70, 64 * 2, false],
  ];
  for (const [x, y, inside] of cases) test(`(${x}, ${y}) is ${inside ? '' : 'not '}in Elysium`, () => assert.equal(inElysiumAt(grid, x, y), inside));
  test('no grid, no Elysium', () => assert.equal(inElysiumAt(undefined, 70, 5), false));
});
