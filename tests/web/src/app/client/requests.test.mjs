// Requests of the game client with their time-outs and fall-backs: the arena
// list (its second ask and the page-pause allowance), the feedback requests,
// sharing and voice, and the teleport cast.
import { test, describe, beforeEach, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';
import { Refused } from '../../../../../web/src/app/client/gameClient.js';
import { ConnectionClosed, Timeout } from '../../../../../web/src/app/client/connection.js';
import { arrival, flush, startClient, stopClient } from './clientFixture.mjs';

const T0 = 5_000_000;
const NO_ANSWER = "The server didn't answer. Try again in a moment.";
let server;
let client;
let now;
let sent;

// Moves the clock and the mocked timers together, one 20 ms poll at a time.
async function advance(ms) {
  for (let t = 0; t < ms; t += 20) {
    now += 20;
    mock.timers.tick(20);
    await flush();
  }
}

// Settles a promise's state without waiting for it.
function watch(promise) {
  const state = { settled: false };
  promise.then(() => { state.settled = true; }, () => { state.settled = true; });
  return state;
}

beforeEach(async () => {
  now = T0;
  ({ server, client } = await startClient({ clock: () => now }));
  await client.login('alice', 't');
  // What the client hands to its socket, in order (the server sees the same
  // frames, later).
  sent = [];
  const send = client.conn.send.bind(client.conn);
  client.conn.send = (m) => {
    sent.push(m.type);
    return send(m);
  };
});

afterEach(() => stopClient({ server, client }));

describe('the arena list', () => {
  const entries = { type: 'worldEnterLarge', arenas: [{ arenaId: 1, gameName: 'Moor', gridName: 'grid3', shortName: 'M' }, { arenaId: 2, gameName: 'Fen', gridName: 'grid4', shortName: 'F' }] };
  const modes = (ids) => ({
    type: 'arenaModes',
    arenas: ids.map((arenaId) => ({ arenaId, mode: 0, baseId: arenaId, flags: 0, rules: 0, flags2: 0, maxLevel: 0, name: `A${arenaId}`, about: '' })),
  });
  const state = (arenaId) => ({ type: 'arenaState', arenaId, maxPlayers: 8, playerCount: arenaId, sable: 1, argent: 1, vert: 0, timeLimit: 600, elapsed: 0, botsOff: 0 });
  const asks = () => sent.filter((t) => t === 'requestAllArenas').length;

  test('asks once more 6000 ms after a silent first ask and takes the second answer', async () => {
    mock.timers.enable({ apis: ['setTimeout'] });
    server.handle('requestAllArenas', (m, s) => { if (s.of('requestAllArenas').length === 2) s.send(entries); });
    server.handle('requestArenaStatus', (m, s) => { if (s.of('requestArenaStatus').length === 2) s.send(state(1), state(2)); });
    const pending = client.arenas();
    const seen = watch(pending);
    await advance(6000);
    assert.equal(asks(), 1, 'not before the deadline has passed');
    const answered = arrival(client, 'arenaState', (m) => m.arenaId === 2);
    await advance(20);
    assert.deepEqual(sent, ['requestAllArenas', 'requestArenaStatus', 'requestAllArenas', 'requestArenaStatus']);
    await answered;
    await advance(20);
    assert.equal(seen.settled, true);
    assert.deepEqual((await pending).map((a) => [a.id, a.players]), [[1, 1], [2, 2]], 'without arenaModes every entry is shown');
  });

  test('fails with Timeout 6000 ms after the second ask', async () => {
    mock.timers.enable({ apis: ['setTimeout'] });
    const pending = client.arenas();
    const seen = watch(pending);
    await advance(6020);
    assert.equal(asks(), 2);
    await advance(6000);
    assert.equal(seen.settled, false);
    await advance(20);
    await assert.rejects(pending, (e) => e instanceof Timeout && e.message === 'waiting for the arena list');
    assert.equal(asks(), 2, 'asked twice only');
  });

  test('a paused page does not use up the deadline', async () => {
    mock.timers.enable({ apis: ['setTimeout'] });
    const pending = client.arenas();
    watch(pending);
    await advance(1000);
    // The page slept for ten seconds between two polls.
    now += 10_000;
    mock.timers.tick(20);
    await flush();
    assert.equal(asks(), 1);
    // The deadline moved by the whole gap: 6000 + 10020 from the start.
    await advance(5000);
    assert.equal(asks(), 1);
    await advance(20);
    assert.equal(asks(), 2);
    pending.catch(() => {});
  });

  test('progress keeps the deadline at least 3000 ms ahead', async () => {
    mock.timers.enable({ apis: ['setTimeout'] });
    const pending = client.arenas();
    watch(pending);
    await advance(5000);
    // Entries without states: progress, but no answer yet.
    const got = arrival(client, 'worldEnterLarge');
    server.session.send(entries);
    await got;
    await advance(20);
    await advance(3000);
    assert.equal(asks(), 1, 'the deadline is now 3000 ms after the progress');
    await advance(20);
    assert.equal(asks(), 2);
    pending.catch(() => {});
  });

  test('only modes pushed by the server, not the answer, ask for the missing states', async () => {
    let known = [1];
    server.handle('requestAllArenas', (m, s) => s.send(entries, modes([1, 2])));
    server.handle('requestArenaStatus', (m, s) => s.send(...known.map(state)));
    mock.timers.enable({ apis: ['setTimeout'] });
    const pending = client.arenas();
    await arrival(client, 'arenaState');
    // The modes came before the state; three turns of the list's poll give a
    // late second ask every chance to be sent.
    await advance(60);
    assert.equal(sent.filter((t) => t === 'requestArenaStatus').length, 1, 'the answer to the own ask asks nothing more');
    // Arena 2 opens: the server pushes the modes again.
    known = [1, 2];
    const described = arrival(client, 'arenaState', (m) => m.arenaId === 2);
    server.session.send(modes([2, 1]));
    await described;
    await advance(20);
    const list = await pending;
    assert.deepEqual(list.map((a) => a.id), [2, 1], 'in the order of the latest modes');
    assert.equal(sent.filter((t) => t === 'requestArenaStatus').length, 2);
  });

  test('an empty list is complete once the modes answer the ask, not before', async () => {
    mock.timers.enable({ apis: ['setTimeout'] });
    let answer;
    server.handle('requestAllArenas', (m, s) => { answer = () => s.send({ type: 'worldEnterLarge', arenas: [] }, modes([])); });
    const pending = client.arenas();
    const seen = watch(pending);
    await server.session.next('requestArenaStatus');
    await advance(100);
    assert.equal(seen.settled, false);
    const answered = arrival(client, 'arenaModes');
    answer();
    await answered;
    await advance(20);
    assert.deepEqual(await pending, []);
    assert.equal(asks(), 1);
  });

  test('arenas that arenaModes does not name come last', async () => {
    const three = { type: 'worldEnterLarge', arenas: [...entries.arenas, { arenaId: 5, gameName: 'Keep', gridName: 'g5', shortName: 'K' }] };
    server.handle('requestAllArenas', (m, s) => s.send(three, modes([2, 1])));
    server.handle('requestArenaStatus', (m, s) => s.send(state(5), state(1), state(2)));
    const list = await client.arenas();
    assert.deepEqual(list.map((a) => [a.id, a.name]), [[2, 'A2'], [1, 'A1'], [5, 'Keep']]);
  });

  const breaks = [
    ['the server closes the socket', () => server.session.close(1000, 'maintenance'), 'maintenance'],
    ['the socket is replaced', () => client.conn.connect(), 'the connection was replaced'],
  ];
  for (const [name, act, reason] of breaks) {
    test(`fails with ConnectionClosed when ${name}`, async () => {
      const pending = client.arenas();
      // Handled from the start: the list may fail while act() is still running.
      const failed = assert.rejects(pending, (e) => e instanceof ConnectionClosed && e.message === reason);
      await server.session.next('requestArenaStatus');
      await act();
      await failed;
    });
  }

  test('a poll between the server\'s close frame and the close event still gives the server\'s reason', async () => {
    mock.timers.enable({ apis: ['setTimeout'] });
    // The socket calls its own close() when the server's close frame arrives:
    // from then on it is closing, and its close event comes later.
    const socket = client.conn.ws;
    const closeSocket = socket.close.bind(socket);
    const closing = new Promise((resolve) => {
      socket.close = (...args) => {
        closeSocket(...args);
        resolve();
      };
    });
    const closed = new Promise((resolve) => { client.news.on('closed', resolve); });
    const pending = client.arenas();
    const failed = assert.rejects(pending, (e) => e instanceof ConnectionClosed && e.message === 'maintenance');
    await server.session.next('requestArenaStatus');
    server.session.close(1000, 'maintenance');
    await closing;
    assert.equal(client.conn.open, false);
    assert.equal(client.conn.closeReason, undefined, 'the close event has not run yet');
    await advance(20);
    await closed;
    await advance(20);
    await failed;
  });

  test('fails at once without an open socket', async () => {
    const closed = new Promise((resolve) => { client.news.on('closed', resolve); });
    server.session.close(1000, 'bye');
    await closed;
    await assert.rejects(client.arenas(), (e) => e instanceof ConnectionClosed && e.message === 'bye');
    assert.deepEqual(sent, []);
  });
});

describe('feedback', () => {
  const ticket = { id: 5, status: 'open', notes: [{ from: 'alice', text: 'more detail' }] };
  const followups = [
    ['an answer with the ticket gives the ticket', { ok: true, ticket }, ticket],
    ['a refusal gives its error', { ok: false, error: 'Three comments at most.' }, 'Three comments at most.'],
    ['an answer without ok is refused', { ticket }, 'Your comment could not be added.'],
    ['a ticket without its notes is refused', { ok: true, ticket: { id: 5 } }, 'Your comment could not be added.'],
    ['an unreadable answer is refused', 'not json', 'Your comment could not be added.'],
  ];
  for (const [name, json, expected] of followups) {
    test(`feedbackFollowup: ${name}`, async () => {
      server.handle('feedbackAction', (m, s) => {
        // The unread count pushed meanwhile is not the answer.
        s.send({ type: 'myFeedback', flags: 2, unread: 1, json: '' });
        s.send({ type: 'myFeedback', flags: 8, unread: 0, json: typeof json === 'string' ? json : JSON.stringify(json) });
      });
      const pending = client.feedbackFollowup(5, 'more detail');
      if (typeof expected === 'string') {
        await assert.rejects(pending, (e) => e instanceof Refused && e.message === expected);
      } else {
        assert.deepEqual(await pending, expected);
      }
      const m = server.session.of('feedbackAction')[0];
      assert.deepEqual([m.action, m.from, m.text], [4, '5', 'more detail']);
    });
  }

  test('feedbackFollowup: a dropped connection keeps the comment', async () => {
    server.handle('feedbackAction', (m, s) => s.close(1001, 'going away'));
    await assert.rejects(client.feedbackFollowup(5, 'x'),
      (e) => e instanceof Refused && e.message === 'The connection dropped. Your comment is kept - try again in a moment.');
    await assert.rejects(client.feedbackFollowup(5, 'x'),
      (e) => e instanceof Refused && e.message === 'The connection dropped. Your comment is kept - try again in a moment.',
      'also when the socket is already gone');
  });

  test('feedbackFollowup: no answer within 8000 ms', async () => {
    mock.timers.enable({ apis: ['setTimeout'] });
    const pending = client.feedbackFollowup(5, 'x');
    const seen = watch(pending);
    await server.session.next('feedbackAction');
    mock.timers.tick(7999);
    await flush();
    assert.equal(seen.settled, false);
    mock.timers.tick(1);
    await assert.rejects(pending,
      (e) => e instanceof Refused && e.message === 'No answer from the server. Your comment is kept - try again after reloading the page.');
  });

  const lists = [
    ['a list with more to come', 1, { tickets: [{ id: 1 }], more: true }, { tickets: [{ id: 1 }], more: true }],
    ['a refusal with its error', 4, { error: 'Reports are off.' }, new Refused('Reports are off.')],
    ['a refusal without an error', 4, {}, new Refused('Your reports could not be loaded.')],
    ['an answer without a ticket list', 1, { more: false }, new Refused('Your reports could not be loaded.')],
  ];
  for (const [name, flags, json, expected] of lists) {
    test(`myFeedback: ${name}`, async () => {
      server.handle('feedbackAction', (m, s) => s.send(
        { type: 'myFeedback', flags: 2, unread: 3, json: '' },
        { type: 'myFeedback', flags, unread: 0, json: JSON.stringify(json) },
      ));
      const pending = client.myFeedback(17);
      if (expected instanceof Error) {
        await assert.rejects(pending, (e) => e instanceof Refused && e.message === expected.message);
      } else {
        assert.deepEqual(await pending, expected);
      }
      const m = server.session.of('feedbackAction')[0];
      assert.deepEqual([m.action, m.from], [2, '17']);
      assert.equal(client.myFeedbackUnread, 3);
    });
  }

  test('myFeedback: an unreadable list fails with the reader\'s error; no id sends an empty "from"', async () => {
    server.handle('feedbackAction', (m, s) => s.send({ type: 'myFeedback', flags: 1, unread: 0, json: '{tickets' }));
    await assert.rejects(client.myFeedback(), (e) => e instanceof SyntaxError);
    assert.equal(server.session.of('feedbackAction')[0].from, '');
  });

  test('myFeedback: no answer within 10000 ms', async () => {
    mock.timers.enable({ apis: ['setTimeout'] });
    const pending = client.myFeedback();
    const seen = watch(pending);
    await server.session.next('feedbackAction');
    mock.timers.tick(9999);
    await flush();
    assert.equal(seen.settled, false);
    mock.timers.tick(1);
    await assert.rejects(pending, (e) => e instanceof Timeout && e.message === 'waiting for myFeedback');
  });
});

describe('sharing and voice', () => {
  test('shareDo gives the parsed answer, not a pushed share', async () => {
    server.handle('shareResults', (m, s) => s.send(
      { type: 'shareState', flags: 4, json: '{"pushed":true}' },
      { type: 'shareState', flags: 1, json: JSON.stringify({ ok: true, link: 'm/4464' }) },
    ));
    assert.deepEqual(await client.shareDo(1, 70000), { ok: true, link: 'm/4464' });
    const m = server.session.of('shareResults')[0];
    assert.deepEqual([m.action, m.match], [1, 70000 & 0xffff]);
  });

  test('shareDo reads an unreadable answer as an empty record', async () => {
    server.handle('shareResults', (m, s) => s.send({ type: 'shareState', flags: 1, json: 'oops' }));
    assert.deepEqual(await client.shareDo(1, 3), {});
  });

  const waits = [[1, 8000], [2, 8000], [3, 20000]];
  for (const [action, ms] of waits) {
    test(`shareDo action ${action} waits ${ms} ms, then falls back`, async () => {
      mock.timers.enable({ apis: ['setTimeout'] });
      const pending = client.shareDo(action, 3);
      const seen = watch(pending);
      await server.session.next('shareResults');
      mock.timers.tick(ms - 1);
      await flush();
      assert.equal(seen.settled, false);
      mock.timers.tick(1);
      assert.deepEqual(await pending, { ok: false, note: NO_ANSWER });
    });
  }

  test('shareDo falls back when the socket closes or is gone', async () => {
    server.handle('shareResults', (m, s) => s.close(1000, 'bye'));
    assert.deepEqual(await client.shareDo(1, 3), { ok: false, note: NO_ANSWER });
    assert.deepEqual(await client.shareDo(1, 3), { ok: false, note: NO_ANSWER });
  });

  test('voiceDo takes the voice state from the answer and tells the voice listeners of a change', async () => {
    const heard = [];
    const off = client.onVoice((on) => heard.push(on));
    server.handle('voiceAction', (m, s) => s.send({ type: 'voiceState', flags: 1, json: JSON.stringify({ on: true, ok: true, room: 'r1' }) }));
    assert.deepEqual(await client.voiceDo(), { on: true, ok: true, room: 'r1' });
    assert.equal(client.voiceOn, true);
    assert.equal(server.session.of('voiceAction')[0].action, 1);
    await client.voiceDo();
    assert.deepEqual(heard, [true], 'no news when the state stays');
    server.handle('voiceAction', (m, s) => s.send({ type: 'voiceState', flags: 1, json: JSON.stringify({ on: false, ok: true }) }));
    await client.voiceDo(0);
    assert.equal(client.voiceOn, false);
    assert.deepEqual(heard, [true, false]);
    off();
  });

  test('voiceDo without an answer in 15000 ms keeps the current state', async () => {
    client.voiceOn = true;
    mock.timers.enable({ apis: ['setTimeout'] });
    const pending = client.voiceDo();
    const seen = watch(pending);
    await server.session.next('voiceAction');
    mock.timers.tick(14_999);
    await flush();
    assert.equal(seen.settled, false);
    mock.timers.tick(1);
    assert.deepEqual(await pending, { on: true, ok: false, note: NO_ANSWER });
    assert.equal(client.voiceOn, true);
  });

  test('voiceDo falls back when the socket closes', async () => {
    server.handle('voiceAction', (m, s) => s.close(1000, 'bye'));
    assert.deepEqual(await client.voiceDo(), { on: false, ok: false, note: NO_ANSWER });
  });
});

test('castTeleport sends calledGhost with the spell and the aimed body, else 0', async () => {
  client.castTeleport(301, 12);
  client.castTeleport(302);
  const s = server.session;
  await s.next((m) => m.type === 'calledGhost' && m.spellId === 302);
  assert.deepEqual(s.of('calledGhost').map((m) => [m.spellId, m.targetId]), [[301, 12], [302, 0]]);
});
