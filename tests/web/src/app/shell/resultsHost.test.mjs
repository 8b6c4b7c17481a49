import { describe, test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import { installFakeDom } from '../fakeDom.mjs';
import { endingText, resultsHost, resultsView } from '../../../../../web/src/app/shell/resultsHost.js';
import { MatchMode } from '../../../../../web/engine/src/game/matches/matchModes.js';

const AT = 1_000_000;

// Players 1 (the player, order 1), 2 (order 2) and 3 (a bot of order 2).
function end(changes = {}) {
  return {
    winner: 1, reason: 0, team: 1, total: 12345, levelGap: 0, victoryCut: 0, secondsPlayed: 600, nextMatch: 0, at: AT,
    table: {
      players: [
        { id: 1, team: 1, score: 40, kills: 4, deaths: 1, flags: 0 },
        { id: 2, team: 2, score: 55, kills: 6, deaths: 2, flags: 0 },
        { id: 3, team: 2, score: 10, kills: 1, deaths: 5, flags: 1 },
      ],
    },
    ...changes,
  };
}

const names = { 1: 'Mira', 2: 'Bo' };
const view = (mode = MatchMode.Conquest) => ({ mode, labels: (id) => names[id], me: 1, arenaName: 'Ring of Stones' });

describe('the painted results view', () => {
  test('rows: names from the labels or #id, order names, the player and the bots', () => {
    const v = resultsView({ end: end(), view: view(), now: AT });
    assert.deepEqual(v.rows, [
      { name: 'Mira', team: 1, order: 'Cinder Vow', score: 40, kills: 4, deaths: 1, me: true, bot: false },
      { name: 'Bo', team: 2, order: 'Moon Veil', score: 55, kills: 6, deaths: 2, me: false, bot: false },
      { name: '#3', team: 2, order: 'Moon Veil', score: 10, kills: 1, deaths: 5, me: false, bot: true },
    ]);
    assert.equal(v.now, AT);
    assert.equal(v.hasStay, false);
    assert.equal('nextAt' in v, false);
    assert.equal('fun' in v, false);
  });

  test('every ending', () => {
    const cases = [
      [0, 'shrine victory'], [1, 'time limit'], [2, 'kill limit'], [3, 'ended by an administrator'],
      [4, 'last team standing'], [5, 'escorted the Cradle'], [6, 'held the Cradle'], [7, 'held the marches'],
      [8, 'ended by an administrator'], [255, 'ended by an administrator'],
    ];
    for (const [reason, text] of cases) {
      assert.equal(endingText(reason), text, `reason ${reason}`);
      assert.equal(resultsView({ end: end({ reason }), view: view() }).summary, `Ring of Stones — ${text}`);
    }
  });

  test('captions and the player line', () => {
    const cases = [
      // [mode, changes, caption, you]
      [MatchMode.Conquest, {}, 'Cinder Vow prevails', 'Your order won · 12,345 experience'],
      [MatchMode.Conquest, { winner: 2 }, 'Moon Veil prevails', 'Your order lost · 12,345 experience'],
      [MatchMode.Conquest, { winner: 0 }, 'A draw', 'Match over · 12,345 experience'],
      [MatchMode.FreeForAll, { winner: 0 }, 'Bo tops the free for all', 'Match over · 12,345 experience'],
      [MatchMode.FreeForAll, { winner: 2, team: 1 }, 'Bo tops the free for all', 'Match over · 12,345 experience'],
      [MatchMode.FreeForAll, { table: { players: [{ id: 1, team: 0, score: 9, kills: 0, deaths: 0 }] } }, 'You top the free for all', 'Match over · 12,345 experience'],
      [MatchMode.FreeForAll, { table: { players: [] } }, 'The free for all is over', 'Match over · 12,345 experience'],
      [MatchMode.FreeForAll, { table: undefined }, 'The free for all is over', 'Match over · 12,345 experience'],
    ];
    for (const [mode, changes, caption, you] of cases) {
      const v = resultsView({ end: end(changes), view: view(mode) });
      assert.equal(v.caption, caption, JSON.stringify(changes));
      assert.equal(v.you, you, JSON.stringify(changes));
    }
    assert.equal(resultsView({ end: end(), view: view(MatchMode.FreeForAll) }).rows[0].order, '—');
  });

  test('feats count from 5 s before the match began', () => {
    const start = AT - 600 * 1000;
    const feats = [
      { name: 'Old', text: 'before', at: start - 5001 },
      { name: 'Edge', text: 'just in', at: start - 5000 },
      { name: 'Late', text: 'in the match', at: AT - 1 },
    ];
    assert.deepEqual(resultsView({ end: end(), view: view(), feats }).feats, [
      { name: 'Edge', text: 'just in' },
      { name: 'Late', text: 'in the match' },
    ]);
  });

  test('the experience notes, the next match and staying', () => {
    const v = resultsView({ end: end({ levelGap: 1200, victoryCut: 1 | 4, nextMatch: 30 }), view: view(), hasStay: true });
    assert.equal(v.gapNote, '1,200 experience reduced by level gap · Victory bonus reduced: joined late, repeated raises');
    assert.equal(v.nextAt, AT + 30000);
    assert.equal(v.hasStay, true);
    assert.equal(resultsView({ end: end({ victoryCut: 8 }), view: view() }).gapNote, 'No victory bonus: no opponents this match');
  });

  test('the fun award: its line replaces the player line, with the standings', () => {
    const fun = {
      line: 'Fun exp this match: 900',
      match: [{ place: 1, name: 'Mira', exp: 900, me: true }, { place: 2, name: 'Bo', exp: 1500 }],
      event: [{ place: 1, name: 'Bo', exp: 40000, matches: 3 }, { place: 2, name: 'Mira', exp: 900, matches: 1 }],
      eventTitle: 'Arch Magus Arena',
    };
    const v = resultsView({ end: end(), view: view(), fun });
    assert.equal(v.you, 'Fun exp this match: 900');
    assert.deepEqual(v.fun, {
      match: ['1. Mira 900', '2. Bo 1,500'],
      event: ['1. Bo 40,000 (3 matches)', '2. Mira 900'],
      eventTitle: 'Arch Magus Arena',
    });
  });
});

describe('the results host', () => {
  let page;
  beforeEach(() => {
    page = installFakeDom();
  });
  afterEach(() => page.remove());

  function painter() {
    const shown = [];
    const show = (v, options) => {
      const el = document.createElement('div');
      const entry = { v, options, el, disposed: false, dispose: () => { entry.disposed = true; } };
      shown.push(entry);
      return entry;
    };
    return { shown, show };
  }

  test('in the modern style it declines, and paints nothing', () => {
    const { shown, show } = painter();
    const host = document.createElement('div');
    const mwResults = resultsHost({ style: () => 'modern', show });
    assert.equal(mwResults(host, end(), view()), false);
    assert.equal(shown.length, 0);
    assert.equal(host.classList.contains('mw-results-host'), false);
  });

  test('without a painted dialog, or when it has no art, it declines', () => {
    const host = document.createElement('div');
    assert.equal(resultsHost({ style: () => 'classic' })(host, end(), view()), false);
    assert.equal(resultsHost({ style: () => 'classic', show: () => undefined })(host, end(), view()), false);
    assert.equal(host.classList.contains('mw-results-host'), false);
  });

  test('painted: the view goes to the dialog, the host gets its class, and a later end replaces the earlier view', () => {
    const { shown, show } = painter();
    const host = document.createElement('div');
    const feats = [{ name: 'Swift', text: 'win fast', at: AT }];
    const mwResults = resultsHost({ style: () => 'classic', show, feats: () => feats, now: () => AT + 5 });
    assert.equal(mwResults(host, end(), view(), { compact: true }, true), true);
    assert.ok(host.classList.contains('mw-results-host'));
    assert.deepEqual(shown[0].options, { compact: true });
    assert.deepEqual(shown[0].v.feats, [{ name: 'Swift', text: 'win fast' }]);
    assert.equal(shown[0].v.now, AT + 5);
    assert.equal(shown[0].v.hasStay, true);
    assert.equal(host.children[0], shown[0].el);
    assert.equal(mwResults(host, end({ winner: 2 }), view()), true);
    assert.equal(shown[0].disposed, true);
    assert.deepEqual(host.children, [shown[1].el]);
  });

  test('called without a match end it takes the painted results away and paints nothing', () => {
    const { shown, show } = painter();
    const host = document.createElement('div');
    const mwResults = resultsHost({ style: () => 'classic', show });
    mwResults(host, end(), view());
    assert.equal(mwResults(host, undefined, {}), false);
    assert.equal(shown.length, 1);
    assert.equal(shown[0].disposed, true);
    assert.deepEqual(host.children, []);
  });
});
