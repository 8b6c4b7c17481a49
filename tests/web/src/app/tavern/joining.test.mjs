import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Refused } from '../../../../../web/src/app/client/gameClient.js';
import {
  enterFailureText, enterSoon, enterSoonAs, playerJoin, playerWhereabouts, setTavernRebuild, takePendingEnter,
} from '../../../../../web/src/app/tavern/joining.js';

const team = (players, bots = 0, kind = 0) => ({ players, bots, kind });
const listing = (id, extra = {}) => ({ id, title: `Arena ${id} (Conquest)`, maxPlayers: 12, mode: 0, rules: 0, rotation: false, ...extra });
const LISTINGS = [listing(5), listing(6, { mode: 3 }), listing(7, { maxPlayers: 2 })];

function client(online, summaries = {}) {
  return {
    online,
    rotationOf: () => undefined,
    arenaSummaries: new Map(Object.entries(summaries).map(([id, s]) => [Number(id), s])),
  };
}
const person = (name, where, extra = {}) => ({ name, where, team: 0, bot: false, level: 10, class: 0, ...extra });
const ME = { name: 'Mira' };

test('where a player is, and whether joining them is offered', () => {
  const online = [
    person('Sam', 0), person('Tia', 255), person('Pat', 253), person('Tom', 254), person('Rex', 12), person('Una', 40),
    person('Mira', 5, { team: 1 }), person('Bot', 5, { bot: true }), person('Ann', 6, { team: 2 }), person('Vic', 7, { team: 3 }), person('Ned', 5),
  ];
  const c = client(online, { 7: { teams: [team(1), team(0), team(1)] } });
  const cases = [
    ['nobody', { where: 'Offline', show: false }],
    ['bot', { where: 'Offline', show: false }],
    ['SAM', { where: 'In the Sanctum', show: false }],
    ['tia', { where: 'In the tavern', show: false }],
    ['Pat', { where: 'In a private match', show: true, reason: 'Private match: invite-only' }],
    ['Tom', { where: 'In a tournament match', show: true, reason: 'Tournament match: for the guilds playing in it' }],
    ['Rex', { where: 'In a retired arena', show: true, reason: 'Arena retired' }],
    ['Una', { where: 'In a private arena', show: true, reason: 'Private test arena' }],
    ['Mira', { where: 'In Arena 5 (Conquest) - Cinder Vow', show: false }],
    ['Ann', { where: 'In Arena 6 (Conquest)', show: true }],
    ['Vic', { where: 'In Arena 7 (Conquest) - Reed Vigil', show: true, reason: 'Arena full' }],
    ['Ned', { where: 'In Arena 5 (Conquest)', show: true }],
  ];
  for (const [name, want] of cases) {
    const got = playerWhereabouts(c, ME, LISTINGS, name);
    for (const [key, value] of Object.entries(want)) assert.deepEqual(got[key], value, `${name}: ${key}`);
    if (!want.reason) assert.equal(got.reason, undefined, `${name}: no reason`);
  }
  const mePrivate = playerWhereabouts(client([person('Mira', 253)]), ME, LISTINGS, 'Mira');
  assert.deepEqual([mePrivate.show, mePrivate.reason], [false, 'Private match: invite-only'], 'oneself: no offer, the reason kept');
});

test('joining a friend: with them (the default), the fair team, or against them, with the hint', () => {
  const friend = [person('Kai', 5, { team: 2 })];
  const cases = [
    ['alone in order 2, order 1 with fewer humans', { 5: { teams: [team(0, 2), team(1), team(2)] } },
      [['with', 66, 2, 'With Kai · Moon Veil', true], ['fair', 64, 1, 'Fair', undefined], ['against', 65, 1, 'Against Kai · Cinder Vow', undefined]],
      'Reed Vigil has 2 players, Cinder Vow 0, Moon Veil 1'],
    ['ties go to fewer bodies, then the lower order', { 5: { teams: [team(1, 3), team(1), team(1, 1)] } },
      [['with', 66, 2, 'With Kai · Moon Veil', true], ['fair', 64, 2, 'Fair', undefined], ['against', 67, 3, 'Against Kai · Reed Vigil', undefined]],
      'Cinder Vow has 1 player, Moon Veil 1, Reed Vigil 1'],
    ['their order closed: only the fair choice', { 5: { teams: [team(2), team(1, 0, 1), team(3)] } },
      [['fair', 64, 1, 'Fair', true]], 'Reed Vigil has 3 players, Cinder Vow 2'],
    ['two orders: with, fair and against', { 5: { teams: [team(0), team(1), team(0, 0, 1)] } },
      [['with', 66, 2, 'With Kai · Moon Veil', true], ['fair', 64, 1, 'Fair', undefined], ['against', 65, 1, 'Against Kai · Cinder Vow', undefined]],
      'Moon Veil has 1 player, Cinder Vow 0'],
    ['no summary yet', {}, [['fair', 64, 0, 'Fair', true]], undefined],
  ];
  for (const [name, summaries, choices, hint] of cases) {
    const got = playerWhereabouts(client(friend, summaries), ME, LISTINGS, 'kai');
    assert.deepEqual(got.choices.map((c) => [c.kind, c.byte, c.team, c.label, c.default]), choices, name);
    assert.equal(got.hint, hint, name);
  }
  const ffa = playerWhereabouts(client([person('Kai', 6, { team: 0 })]), ME, LISTINGS, 'Kai');
  assert.deepEqual(ffa.choices, [{ kind: 'ffa', byte: 64, team: 0, label: 'Join', default: true }]);
});

test('join enters the friend\'s arena with the byte, and reports what went wrong', async () => {
  const reports = [];
  const entered = [];
  const c = client([person('Kai', 5, { team: 2 }), person('Pat', 253)]);
  const enter = async (l, byte) => {
    entered.push([l.id, byte]);
    if (byte === 65) throw new Refused('Not entered: loading Arena 5 (Conquest) was cancelled.');
    if (byte === 67) throw new Error('socket gone');
  };
  const join = (name) => playerJoin(c, ME, LISTINGS, name, () => {}, (t) => reports.push(t), enter);
  await join('Kai').join(66);
  await join('Kai').join(65);
  await join('Kai').join(67);
  await join('Pat').join(64);
  assert.deepEqual(entered, [[5, 66], [5, 65], [5, 67]]);
  assert.deepEqual(reports, ['Not entered: loading Arena 5 (Conquest) was cancelled.', 'Could not enter: socket gone', 'Pat is not in an arena you can enter.']);
  assert.equal(join('Kai').view().where, 'In Arena 5 (Conquest) - Moon Veil');
});

function memoryPrefs() {
  const items = new Map();
  return { items, get: (k) => items.get(k) ?? '', set: (k, v) => items.set(k, String(v)) };
}

test('entering soon remembers the arena (and the order), rebuilds the shown tavern, and is used up by the next build', () => {
  const store = memoryPrefs();
  const rebuilt = [];
  const release = setTavernRebuild(() => rebuilt.push('tavern'));
  enterSoonAs(6, 3, store);
  assert.deepEqual([store.items.get('arena'), store.items.get('team'), store.items.get('teamAuto')], ['6', '3', '']);
  assert.deepEqual(rebuilt, ['tavern']);
  assert.equal(takePendingEnter(LISTINGS).id, 6);
  assert.equal(takePendingEnter(LISTINGS), undefined, 'once');

  release();
  enterSoonAs(9, 0, store);
  assert.deepEqual([store.items.get('arena'), store.items.get('team')], ['9', '3'], 'an order outside 1..3 is not remembered');
  assert.deepEqual(rebuilt, ['tavern'], 'no tavern shown: nothing rebuilt');
  assert.equal(takePendingEnter(LISTINGS), undefined, 'an arena no longer listed is not entered');
  enterSoon(5, store);
  assert.equal(takePendingEnter(LISTINGS).id, 5, 'the unlisted one did not linger');
});

test('a refusal is shown in its own words, anything else as "Could not enter"', () => {
  assert.equal(enterFailureText(new Refused('Your place in X was no longer held.')), 'Your place in X was no longer held.');
  assert.equal(enterFailureText(new Error('boom')), 'Could not enter: boom');
});
