import test from 'node:test';
import assert from 'node:assert/strict';
import { parseOrder, ordersHint, noSuchOrderText, orderByTeam } from '../../../../../../web/engine/src/game/matches/orders.js';
import { orders, orderNames, orderShortNames, legacyTeamKeys } from '../../../../../../web/engine/src/game/matches/ordersTable.js';

test('parseOrder reads every way a player names an order', () => {
  const cases = [
    ['  Moon   VEIL ', 2],
    ['argent', 2],
    ['1', 1],
    ['Draw', 0],
    ['', 0],
    ['   ', 0],
    ['moon', 2],
    ['Cinder', 1],
    ['cinder vow', 1],
    ['SABLE', 1],
    ['vert', 3],
    ['Reed\tVigil', 3],
    ['3', 3],
    ['veil', 2],
    ['blue', undefined],
    ['0', undefined],
    ['4', undefined],
    ['moon veil 2', undefined],
    [undefined, undefined],
    [2, undefined],
  ];
  for (const [text, team] of cases) assert.equal(parseOrder(text), team, JSON.stringify(text));
});

test('the orders hint and the refusal built on it', () => {
  assert.equal(ordersHint, 'Cinder (Cinder Vow, 1), Veil (Moon Veil, 2), Reed (Reed Vigil, 3); nothing for a draw');
  assert.equal(noSuchOrderText('  blue '),
    'No such order: blue. Winner: Cinder (Cinder Vow, 1), Veil (Moon Veil, 2), Reed (Reed Vigil, 3); nothing for a draw.');
});

test('team-indexed names agree with the order table', () => {
  for (const o of orders) {
    assert.equal(orderNames[o.team], o.name);
    assert.equal(orderShortNames[o.team], o.short);
    assert.equal(orderByTeam(o.team), o);
  }
  assert.deepEqual([orderNames[0], orderShortNames[0], legacyTeamKeys[0]], ['Neutral', 'Neutral', '']);
  assert.equal(orderByTeam(0), undefined);
});
