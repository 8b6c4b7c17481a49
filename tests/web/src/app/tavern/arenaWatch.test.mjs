import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keepArenasCurrent } from '../../../../../web/src/app/tavern/arenaWatch.js';
import { handTimers } from '../handTimers.mjs';

function fakeClient() {
  const listeners = { conn: new Set(), arenaSummaries: new Set(), rotation: new Set(), godEvent: new Set(), private: new Set(), guild: new Set() };
  const add = (set) => (fn) => {
    set.add(fn);
    return () => set.delete(fn);
  };
  const client = {
    sent: [],
    watching: [],
    summaryIds: [],
    conn: { open: true, send: (m) => client.sent.push(m.type), on: add(listeners.conn) },
    watchArenas: (on) => client.watching.push(on),
    onArenaSummaries: add(listeners.arenaSummaries),
    onRotation: add(listeners.rotation),
    onGodEvent: add(listeners.godEvent),
    onPrivate: add(listeners.private),
    onGuild: add(listeners.guild),
    emit: (kind, ...args) => { for (const fn of [...listeners[kind]]) fn(...args); },
    listenerCount: () => Object.values(listeners).reduce((n, s) => n + s.size, 0),
  };
  return client;
}

test('while shown: summaries on, the states asked every 4 seconds while the socket is open, a redraw every second', () => {
  const timers = handTimers();
  const client = fakeClient();
  let redraws = 0;
  const stop = keepArenasCurrent(client, [], { redraw: () => { redraws += 1; }, rebuild: () => assert.fail('no rebuild'), timers });
  assert.deepEqual(client.watching, [true]);
  timers.advance(3999);
  assert.deepEqual(client.sent, []);
  assert.equal(redraws, 3);
  timers.advance(1);
  assert.deepEqual(client.sent, ['requestArenaStatus']);
  client.conn.open = false;
  timers.advance(4000);
  assert.deepEqual(client.sent, ['requestArenaStatus'], 'nothing is sent on a closed socket');
  client.conn.open = true;
  timers.advance(4000);
  assert.deepEqual(client.sent, ['requestArenaStatus', 'requestArenaStatus']);
  assert.equal(redraws, 12);

  stop();
  stop();
  assert.deepEqual(client.watching, [true, false], 'let go once');
  assert.equal(timers.count, 0);
  assert.equal(client.listenerCount(), 0);
});

test('an arena state updates its listing (the open orders only of a rotation arena); news redraws or rebuilds', () => {
  const timers = handTimers();
  const client = fakeClient();
  const fixed = { id: 5, players: 0, botsOff: false, rotation: false, teams: { sable: 1, argent: 1, vert: 0 } };
  const rotating = { id: 6, players: 0, botsOff: false, rotation: true, teams: { sable: 1, argent: 1, vert: 1 } };
  const made = { id: 185, playerMade: true };
  const calls = [];
  keepArenasCurrent(client, [fixed, rotating, made], { redraw: () => calls.push('redraw'), rebuild: () => calls.push('rebuild'), timers });
  const state = (arenaId) => ({ type: 'arenaState', arenaId, playerCount: 4, botsOff: 1, sable: 0, argent: 1, vert: 1 });
  client.emit('conn', state(5));
  client.emit('conn', state(6));
  client.emit('conn', state(99));
  client.emit('conn', { type: 'chat' });
  assert.deepEqual(fixed, { id: 5, players: 4, botsOff: true, rotation: false, teams: { sable: 1, argent: 1, vert: 0 } });
  assert.deepEqual(rotating.teams, { sable: 0, argent: 1, vert: 1 });
  assert.equal(rotating.players, 4);
  assert.deepEqual(calls, ['redraw', 'redraw']);

  calls.length = 0;
  client.summaryIds = [];
  client.emit('arenaSummaries');
  client.summaryIds = [5, 185];
  client.emit('arenaSummaries');
  client.summaryIds = [5, 186];
  client.emit('arenaSummaries');
  client.emit('arenaSummaries');
  client.emit('rotation');
  client.emit('godEvent', { phase: 1 }, { phase: 1 });
  client.emit('godEvent', { phase: 2 }, { phase: 1 });
  assert.deepEqual(calls, ['redraw', 'redraw', 'rebuild', 'redraw', 'redraw', 'redraw', 'rebuild'], 'the same difference again is no news');
});

test('a difference the summaries had when the list was fetched does not rebuild the tavern over and over', () => {
  const client = fakeClient();
  client.summaryIds = [5];
  const calls = [];
  keepArenasCurrent(client, [{ id: 185, playerMade: true }], { redraw: () => calls.push('redraw'), rebuild: () => calls.push('rebuild'), timers: handTimers() });
  client.emit('arenaSummaries');
  client.summaryIds = [5, 6];
  client.emit('arenaSummaries');
  client.summaryIds = [5, 185];
  client.emit('arenaSummaries');
  client.summaryIds = [5];
  client.emit('arenaSummaries');
  assert.deepEqual(calls, ['redraw', 'redraw', 'redraw', 'rebuild'], 'only the match leaving the summaries again is news');
});
