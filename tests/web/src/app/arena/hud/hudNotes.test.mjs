import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  ExpReductionNotice, deadList, deadTime, levelGapLine, lightChange, lightLine, nextRosterMode, reductionLine,
  rosterForm, rosterOrder, rosterSummary, teamSummaryText, victoryCutLine,
} from '../../../../../../web/src/app/arena/hud/hudNotes.js';

const row = (id, name, order, extra = {}) => ({ id, name, order, dead: false, bot: false, me: false, ...extra });

describe('player list forms', () => {
  const forms = [['auto', 25, 'compact'], ['auto', 24, 'full'], ['auto', 0, 'full'], ['full', 40, 'full'], ['dead', 3, 'dead'], ['hidden', 3, 'hidden']];
  for (const [mode, count, form] of forms) test(`${mode} with ${count} players is ${form}`, () => assert.equal(rosterForm(mode, count), form));

  test('the cycling key', () => {
    assert.deepEqual(['full', 'compact', 'dead', 'hidden', 'auto', 'nonsense'].map(nextRosterMode), ['compact', 'dead', 'hidden', 'full', 'full', 'full']);
  });
});

describe('the compact list', () => {
  const rows = [
    row(1, 'Zed', 2, { me: true, dead: true }),
    row(2, 'Bea', 2, { dead: true }),
    row(3, 'Cal', 2),
    row(4, 'Abe', 2),
    row(5, 'Bot One', 2, { bot: true }),
    row(6, 'Ivy', 1),
    row(7, 'Bot Two', 1, { bot: true, dead: true }),
    row(8, 'Oak', 3),
  ];

  test('per order counts, the player first, then the living, then by name', () => {
    assert.deepEqual(rosterSummary(rows, 2), {
      orders: [
        { order: 1, total: 2, alive: 1, players: 1, bots: 1 },
        { order: 2, total: 5, alive: 3, players: 4, bots: 1 },
        { order: 3, total: 1, alive: 1, players: 1, bots: 0 },
      ],
      teammates: [rows[0], rows[3], rows[2], rows[1]],
      more: 0,
    });
  });

  test('at most `max` teammates and the count of the rest', () => {
    const summary = rosterSummary(rows, 2, 2);
    assert.deepEqual(summary.teammates.map((r) => r.id), [1, 4]);
    assert.equal(summary.more, 2);
  });

  test('thirty players on auto: eight teammates and the rest counted', () => {
    const many = Array.from({ length: 30 }, (_, i) => row(i + 1, `P${String(i).padStart(2, '0')}`, (i % 2) + 1, { me: i === 0 }));
    assert.equal(rosterForm('auto', many.length), 'compact');
    const summary = rosterSummary(many, 1);
    assert.equal(summary.teammates.length, 8);
    assert.equal(summary.more, 7);
  });

  test('order 0 has no teammates but the player', () => {
    assert.deepEqual(rosterSummary([row(1, 'Me', 0, { me: true }), row(2, 'You', 0)], 0).teammates.map((r) => r.id), [1]);
  });

  test('the summary line', () => {
    assert.equal(teamSummaryText({ alive: 3, total: 5, players: 4, bots: 1 }), '3/5 alive · 4 players, 1 bot');
    assert.equal(teamSummaryText({ alive: 1, total: 1, players: 1, bots: 0 }), '1/1 alive · 1 player');
    assert.equal(teamSummaryText({ alive: 0, total: 3, players: 0, bots: 3 }), '0/3 alive · 0 players, 3 bots');
  });
});

describe('the full list', () => {
  const rows = [row(1, 'Cal', 3), row(2, 'Ana', 1), row(3, 'Bea', 2), row(4, 'Abe', 2), row(5, 'Dan', 1)];

  test('the player\'s order first, then by order and name', () => {
    assert.deepEqual(rosterOrder(rows, 2, false).map((r) => r.id), [4, 3, 2, 5, 1]);
  });

  test('in a free for all by order and name only', () => {
    assert.deepEqual(rosterOrder(rows, 2, true).map((r) => r.id), [2, 5, 4, 3, 1]);
  });
});

describe('the dead list', () => {
  const now = 100000;
  const rows = [
    row(1, 'Me', 2, { me: true, dead: true, deadAt: now - 30000 }),
    row(2, 'Mate', 2, { dead: true, deadAt: now - 6000, calledAt: now - 10000 }),
    row(3, 'Fresh', 2, { dead: true, deadAt: now - 3000 }),
    row(4, 'Old', 2, { dead: true, deadAt: now - 60000, calledAt: now - 20000 }),
    row(5, 'Foe', 1, { dead: true, deadAt: now - 90000 }),
    row(6, 'Alive', 2),
    row(7, 'Neutral', 0, { dead: true, deadAt: now - 7000 }),
  ];
  const brief = (entries) => entries.map((e) => [e.row.id, e.deadMs, e.mine, e.raisable, e.callable]);

  test('own order first, the longest dead first; who can be raised and called', () => {
    assert.deepEqual(brief(deadList(rows, 2, now, false)), [
      [4, 60000, true, true, true],
      [1, 30000, true, false, false],
      [2, 6000, true, true, false],
      [3, 3000, true, true, false],
      [7, 7000, false, false, false],
      [5, 90000, false, false, false],
    ]);
  });

  test('in a free for all no one is raised', () => {
    assert.ok(deadList(rows, 2, now, true).every((e) => !e.raisable && !e.callable));
  });

  test('the timing can be changed', () => {
    const entry = deadList([rows[2]], 2, now, false, { afterMs: 2000 })[0];
    assert.equal(entry.callable, true);
  });

  test('equal times go by name', () => {
    const twins = [row(1, 'Bo', 2, { dead: true, deadAt: 0 }), row(2, 'Al', 2, { dead: true, deadAt: 0 })];
    assert.deepEqual(deadList(twins, 2, now, false).map((e) => e.row.id), [2, 1]);
  });

  const times = [[0, true, '0s'], [6400, true, '6s'], [59999, true, '59s'], [60000, true, '1:00'], [754000, true, '12:34'],
    [6400, false, '6s+'], [-5, true, '0s']];
  for (const [ms, exact, text] of times) test(`${ms} ms${exact ? '' : ' (not exact)'} reads ${text}`, () => assert.equal(deadTime(ms, exact), text));
});

describe('light', () => {
  const lines = [
    // [state, now, line]
    [{ light: 'night', lightUntil: 70000, lightEvent: false }, 5000, 'Arena: night – 1:05'],
    [{ light: 'night', lightUntil: 70000 }, 4500, 'Arena: night – 1:06'],
    [{ light: 'halloween', lightUntil: 10000, lightEvent: true }, 0, 'Halloween blackout – 0:10'],
    [{ light: 'halloween', lightUntil: Infinity, lightEvent: false }, 0, 'Arena: Halloween lights'],
    [{ light: 'night', lightUntil: 5000 }, 5000, ''],
    [{ light: 'normal', lightUntil: 90000 }, 0, ''],
    [undefined, 0, ''],
  ];
  for (const [state, now, line] of lines) test(`${JSON.stringify(state)} at ${now}: "${line}"`, () => assert.equal(lightLine(state, now), line));

  const changes = [
    ['night', 'night', undefined],
    [undefined, 'night', { text: 'Night has fallen on this arena', tone: 'warn' }],
    ['normal', 'night', { text: 'Night falls', tone: 'warn' }],
    ['night', 'halloween', { text: 'The lights gutter out... something stirs', tone: 'warn' }],
    ['halloween', 'normal', { text: 'The lights sputter back to life', tone: 'good' }],
    ['halloween', 'night', { text: 'Night falls', tone: 'warn' }],
    ['night', 'normal', { text: 'Night lifts', tone: 'good' }],
    [undefined, 'normal', undefined],
  ];
  for (const [before, after, change] of changes) {
    test(`${before} to ${after}`, () => assert.deepEqual(lightChange(before, after), change));
  }
});

describe('experience notes', () => {
  test('one notice a minute; a reduction stays marked for 15 s', () => {
    const notice = new ExpReductionNotice();
    assert.equal(notice.marked(0), 0);
    assert.equal(notice.award(25, 10, 1000), 'Reduced experience: these foes are far below your level (\u221225%)');
    assert.equal(notice.award(40, 10, 31000), undefined);
    assert.equal(notice.marked(41000), 40);
    assert.equal(notice.marked(46000), 0);
    assert.equal(notice.award(12.6, 0, 61000, true), 'Reduced exp: foes far below your level (\u221213%)');
  });

  test('awards without a reduction or with a loss are ignored', () => {
    const notice = new ExpReductionNotice();
    assert.equal(notice.award(0, 10, 1000), undefined);
    assert.equal(notice.award(-5, 10, 1000), undefined);
    assert.equal(notice.award(20, -1, 1000), undefined);
    assert.equal(notice.marked(1000), 0);
    assert.equal(notice.award(20, 0, 2000), 'Reduced experience: these foes are far below your level (\u221220%)');
  });

  test('lines', () => {
    assert.equal(reductionLine(33.4), 'Reduced experience: foes far below your level give less (\u221233% on the last one)');
    assert.equal(levelGapLine(0), '');
    assert.equal(levelGapLine(-3), '');
    assert.equal(levelGapLine(1234), `${(1234).toLocaleString()} experience reduced by level gap`);
  });

  const cuts = [[0, ''], [1, 'Victory bonus reduced: joined late'], [1 | 2, 'Victory bonus reduced: joined late, lower-level foes'],
    [2 | 4, 'Victory bonus reduced: lower-level foes, repeated raises'], [8, 'No victory bonus: no opponents this match'],
    [8 | 1, 'No victory bonus: no opponents this match'], [16, '']];
  for (const [bits, line] of cuts) test(`victory cut ${bits}: "${line}"`, () => assert.equal(victoryCutLine(bits), line));
});
