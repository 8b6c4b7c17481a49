// Resuming a lost session: the resume that rides in the sign-in batch (with
// the roster pruned once the server has listed the arena again), taking a
// held place, and leaving or forgetting an arena.
import { test, describe, beforeEach, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';
import { acceptSignIn, refuseToken, playerEntry } from '../../../../fake-server/scripts.mjs';
import { ConnectionClosed, Timeout } from '../../../../../web/src/app/client/connection.js';
import { arrival, flush, startClient, stopClient } from './clientFixture.mjs';

const TOKEN = 'abcdefghijklmnopqrstuvwx';
const ARENA = 3;
const OWN = 9;
let server;
let client;
let now;

const resumedOk = { type: 'resumed', result: 1, arenaId: ARENA, team: 1, arenaPlayerId: OWN, playerId: 7 };

// Signs in with a resume token, stands in an arena with players 12, 13 and
// 14, and loses the socket.
async function signedInThenLost({ ttl = 60 } = {}) {
  server.handle('authenticate', acceptSignIn({ token: { token: TOKEN, ttl } }));
  await client.login('alice', 't');
  while (!client.hasResumeToken) await new Promise((r) => setTimeout(r, 5));
  client.arenaId = ARENA;
  client.arenaPlayerId = OWN;
  for (const id of [12, 13, 14]) Object.assign(client.remote(id), { name: `p${id}`, team: 1 });
  const closed = new Promise((resolve) => { client.news.on('closed', resolve); });
  server.session.drop();
  await closed;
}

// Lost after sign-in, with fake timeouts; the server accepts the token and the
// resume. Gives the ids of the players the client lets go, as they go.
async function lostWithResumeAccepted() {
  await signedInThenLost();
  mock.timers.enable({ apis: ['setTimeout'] });
  server.handle('tokenResume', acceptSignIn());
  server.handle('resumeSession', (m, s) => s.send(resumedOk));
  const left = [];
  client.news.on('playerLeft', (p) => left.push(p.id));
  return left;
}

beforeEach(async () => {
  now = 1_000_000;
  ({ server, client } = await startClient({ clock: () => now }));
});

afterEach(() => stopClient({ server, client }));

describe('piped resume', () => {
  test('the batch carries the reports, the own body and the resume, in one run of sequence numbers', async () => {
    await signedInThenLost();
    client.ui = 'classic';
    client.gl = { kind: 'cpu', why: 'software' };
    client.ignores = ['bob'];
    client.resumePlace = () => ({ x: 10.6, y: -20.4, z: 35.5, direction: 4096 + 904, status: 3, speed: 2 });
    server.handle('tokenResume', acceptSignIn());
    server.handle('resumeSession', (m, s) => s.send(resumedOk));
    const result = await client.signInAgain(async () => assert.fail('no ticket is needed'), { resume: true });
    assert.deepEqual(result, { resumed: true, via: 'token' });
    const s = server.session;
    assert.deepEqual(s.received.map((m) => [m.type, m.seq]), [
      ['tokenResume', 0], ['ignoreList', 1], ['interfaceMode', 2], ['rendererReport', 3],
      ['resumeAt', 4], ['resumeSession', 5], ['requestAllPlayers', 6],
    ], 'nothing is sent again after the sign-in');
    const at = s.of('resumeAt')[0];
    assert.deepEqual([at.status, at.speed, at.z, at.x, at.y, at.direction, at.unknown], [3, 2, 36, 11, -20, 904, 0]);
  });

  const hooks = [
    ['no hook', undefined],
    ['a hook with no body', () => undefined],
    ['a failing hook', () => { throw new Error('no arena'); }],
  ];
  for (const [name, hook] of hooks) {
    test(`${name}: the resume goes without resumeAt`, async () => {
      await signedInThenLost();
      client.resumePlace = hook;
      server.handle('tokenResume', acceptSignIn());
      server.handle('resumeSession', (m, s) => s.send(resumedOk));
      assert.deepEqual(await client.signInAgain(async () => ({}), { resume: true }), { resumed: true, via: 'token' });
      assert.deepEqual(server.session.received.map((m) => m.type), ['tokenResume', 'resumeSession', 'requestAllPlayers']);
    });
  }

  test('on success the players no listing named are dropped once the own id is listed', async () => {
    const left = await lostWithResumeAccepted();
    server.handle('requestAllPlayers', (m, s) => {
      s.send({ type: 'playerEnterLarge', players: [playerEntry(12, ARENA), playerEntry(15, ARENA)] });
      s.send({ type: 'playerEnterLarge', players: [playerEntry(OWN, ARENA), playerEntry(13, ARENA)] });
    });
    const ownListing = arrival(client, 'playerEnterLarge', (m) => m.players.some((p) => p.playerId === OWN));
    const result = await client.signInAgain(async () => ({}), { resume: true });
    assert.deepEqual(result, { resumed: true, via: 'token' });
    await ownListing;
    await flush();
    // No timer ran: the own id completed the roster.
    assert.deepEqual(left, [14]);
    assert.deepEqual([...client.players.keys()].sort(), [12, 13, 15]);
    assert.equal(client.arenaId, ARENA);
    assert.equal(client.arenaPlayerId, OWN);
    // A later listing is the dispatcher's business only: nobody else is dropped.
    server.session.send({ type: 'playerEnterLarge', players: [playerEntry(16, ARENA)] });
    await arrival(client, 'playerEnterLarge');
    mock.timers.tick(5000);
    await flush();
    assert.deepEqual(left, [14]);
    assert.deepEqual([...client.players.keys()].sort(), [12, 13, 15, 16]);
  });

  test('without the own id, the roster completes 400 ms after the last listing', async () => {
    const left = await lostWithResumeAccepted();
    assert.deepEqual(await client.signInAgain(async () => ({}), { resume: true }), { resumed: true, via: 'token' });
    const s = server.session;
    s.send({ type: 'playerEnterLarge', players: [playerEntry(12, ARENA)] });
    await arrival(client, 'playerEnterLarge');
    mock.timers.tick(300);
    s.send({ type: 'playerEnterLarge', players: [playerEntry(13, ARENA)] });
    await arrival(client, 'playerEnterLarge');
    mock.timers.tick(399);
    await flush();
    assert.deepEqual(left, [], 'the second listing re-armed the timer');
    mock.timers.tick(1);
    await flush();
    assert.deepEqual(left, [14]);
    assert.deepEqual([...client.players.keys()].sort(), [12, 13]);
  });

  test('without any listing, the roster is pruned 2000 ms after the answer', async () => {
    const left = await lostWithResumeAccepted();
    assert.deepEqual(await client.signInAgain(async () => ({}), { resume: true }), { resumed: true, via: 'token' });
    mock.timers.tick(1999);
    await flush();
    assert.equal(client.players.size, 3);
    mock.timers.tick(1);
    await flush();
    assert.deepEqual(left.sort(), [12, 13, 14]);
    assert.equal(client.players.size, 0);
    assert.equal(client.arenaId, ARENA, 'the arena itself is kept');
  });

  test('a refused resume forgets the arena at once, also the last exit', async () => {
    await signedInThenLost();
    client.lastExit = { wrapup: Promise.resolve(undefined), duringResults: false };
    server.handle('tokenResume', acceptSignIn());
    server.handle('resumeSession', (m, s) => s.send({ ...resumedOk, result: 2, arenaId: 0, arenaPlayerId: 0 }));
    const left = [];
    client.news.on('playerLeft', (p) => left.push(p.id));
    assert.deepEqual(await client.signInAgain(async () => ({}), { resume: true }), { resumed: false, via: 'token' });
    assert.equal(client.arenaId, 0);
    assert.equal(client.arenaPlayerId, 0);
    assert.equal(client.lastExit, undefined);
    assert.deepEqual(left.sort(), [12, 13, 14]);
    assert.equal(client.resumePiped, false);
  });

  test('a refused token cancels its resume; the ticket sign-in on the same socket pipes a new one', async () => {
    await signedInThenLost();
    server.handle('tokenResume', refuseToken());
    let signedIn = false;
    server.handle('authenticate', (m, s) => {
      signedIn = true;
      acceptSignIn()(m, s);
    });
    // A server answers a resume only for a signed-in socket.
    server.handle('resumeSession', (m, s) => { if (signedIn) s.send(resumedOk); });
    server.handle('requestAllPlayers', (m, s) => {
      if (signedIn) s.send({ type: 'playerEnterLarge', players: [playerEntry(OWN, ARENA), playerEntry(12, ARENA), playerEntry(13, ARENA)] });
    });
    const left = [];
    const pruned = new Promise((resolve) => {
      client.news.on('playerLeft', (p) => {
        left.push(p.id);
        resolve();
      });
    });
    const result = await client.signInAgain(async () => ({ username: 'alice', password: 'ticket-2' }), { resume: true });
    assert.deepEqual(result, { resumed: true, via: 'ticket' });
    assert.equal(server.sessions.length, 2, 'no second connect');
    assert.deepEqual(server.session.received.map((m) => [m.type, m.seq]), [
      ['tokenResume', 0], ['resumeSession', 1], ['requestAllPlayers', 2],
      ['authenticate', 3], ['resumeSession', 4], ['requestAllPlayers', 5],
    ]);
    await pruned;
    assert.deepEqual(left, [14]);
    assert.equal(client.arenaId, ARENA);
  });

  test('no answer within 8000 ms fails the reconnect with Timeout and stops watching the roster', async () => {
    await signedInThenLost();
    mock.timers.enable({ apis: ['setTimeout'] });
    server.handle('tokenResume', acceptSignIn());
    const left = [];
    client.news.on('playerLeft', (p) => left.push(p.id));
    const pending = client.signInAgain(async () => ({}), { resume: true });
    pending.catch(() => {});
    while (client.heartbeat === undefined) await flush();
    mock.timers.tick(7999);
    await flush();
    assert.equal(client.resumePiped, true);
    mock.timers.tick(1);
    await assert.rejects(pending, (e) => e instanceof Timeout && e.message === 'waiting for resumed');
    assert.equal(client.resumePiped, false);
    server.session.send({ type: 'playerEnterLarge', players: [playerEntry(OWN, ARENA)] });
    await arrival(client, 'playerEnterLarge');
    mock.timers.tick(5000);
    await flush();
    assert.deepEqual(left, []);
    assert.deepEqual([...client.players.keys()].sort(), [12, 13, 14]);
  });

  test('a failed connect puts the token back for the next try', async () => {
    await signedInThenLost();
    const url = client.conn.url;
    // Nothing listens on this loopback port.
    client.conn.url = 'ws://127.0.0.1:1/ws';
    await assert.rejects(client.signInAgain(async () => assert.fail('no ticket')),
      (e) => e instanceof ConnectionClosed && e.message === 'cannot connect to ws://127.0.0.1:1/ws');
    assert.equal(client.hasResumeToken, true);
    client.conn.url = url;
    server.handle('tokenResume', acceptSignIn());
    assert.deepEqual(await client.signInAgain(async () => assert.fail('no ticket')), { via: 'token' });
    assert.equal(server.session.of('tokenResume')[0].token, TOKEN);
  });

  const ages = [
    ['18999 ms after the loss the token is used', 18_999, 'token'],
    ['19000 ms after the loss the ticket is used', 19_000, 'ticket'],
  ];
  for (const [name, age, via] of ages) {
    test(`a 20 s token: ${name}`, async () => {
      await signedInThenLost({ ttl: 20 });
      now += age;
      server.handle('tokenResume', acceptSignIn());
      server.handle('authenticate', acceptSignIn());
      const result = await client.signInAgain(async () => ({ username: 'alice', password: 'ticket-2' }));
      assert.deepEqual(result, { via });
      assert.equal(client.hasResumeToken, false);
    });
  }

  test('token: false goes straight to the ticket and spends the token', async () => {
    await signedInThenLost();
    server.handle('authenticate', acceptSignIn());
    const result = await client.signInAgain(async () => ({ username: 'alice', password: 'ticket-2' }), { token: false });
    assert.deepEqual(result, { via: 'ticket' });
    assert.equal(server.session.of('tokenResume').length, 0);
    assert.equal(client.hasResumeToken, false);
  });
});

describe('resumeInto', () => {
  const place = { type: 'heldPlace', arenaId: 4, team: 2, name: 'Mira' };

  async function signInHolding() {
    server.handle('authenticate', (m, s) => {
      acceptSignIn()(m, s);
      s.send(place);
    });
    const held = arrival(client, 'heldPlace');
    await client.login('alice', 't');
    await held;
    assert.deepEqual(client.heldPlace, { arenaId: 4, team: 2, name: 'Mira' });
  }

  // Answers the resume with the own id 30 at (100, 200, 16); `listing` and
  // `rules` shape the arrival.
  function resumesPlace({ result = 1, rules, listing = [] } = {}) {
    server.handle('resumeSession', (m, s) => {
      if (result !== 1) {
        s.send({ type: 'resumed', result, arenaId: 0, team: 0, arenaPlayerId: 0, playerId: 7 });
        return;
      }
      const out = [{ type: 'resumed', result: 1, arenaId: 4, team: 2, arenaPlayerId: 30, playerId: 7 }];
      if (rules !== undefined) out.push({ type: 'arenaRules', ghostSpeed: 80, flags: 0, shrineRange: 60, rules });
      out.push({ type: 'playerId', playerId: 30 }, { type: 'playerYank', id: 30, playerId: 30, x: 100, y: 200, z: 16 });
      s.send(...out);
    });
    server.handle('requestAllPlayers', (m, s) => s.send({ type: 'playerEnterLarge', players: listing }));
  }

  test('without a held place it returns nothing and sends nothing', async () => {
    await client.login('alice', 't');
    assert.equal(await client.resumeInto(), undefined);
    assert.equal(server.session.of('resumeSession').length, 0);
  });

  const teams = [
    ['the listed team wins', 0, [playerEntry(30, 4, { team: 2 }), playerEntry(31, 4)], 2],
    ['unlisted in a team arena, the team is left open', 0, [playerEntry(31, 4)], undefined],
    ['unlisted in a no-teams arena, the team is 0', 32, [playerEntry(31, 4)], 0],
  ];
  for (const [name, rules, listing, team] of teams) {
    test(`a held place taken: ${name}`, async () => {
      await signInHolding();
      client.remote(99);
      resumesPlace({ rules, listing });
      const result = await client.resumeInto();
      assert.deepEqual(result, { id: 30, x: 100, y: 200, z: 16, team });
      assert.equal(client.heldPlace, undefined);
      assert.equal(client.arenaId, 4);
      assert.equal(client.arenaPlayerId, 30);
      assert.deepEqual([...client.players.keys()], [31], 'the old roster was reset, the own body is not listed');
    });
  }

  test('a refused place leaves no arena', async () => {
    await signInHolding();
    resumesPlace({ result: 0 });
    assert.equal(await client.resumeInto(), undefined);
    assert.equal(client.arenaId, 0);
    assert.equal(client.heldPlace, undefined, 'the place is taken once');
    assert.equal(server.session.of('resumeSession').length, 1);
  });

  test('no answer within 8000 ms counts as a refusal', async () => {
    await signInHolding();
    mock.timers.enable({ apis: ['setTimeout'] });
    const pending = client.resumeInto();
    await server.session.next('resumeSession');
    assert.equal(client.arenaId, 4, 'the arena is set up while the answer is awaited');
    mock.timers.tick(7999);
    await flush();
    assert.equal(client.arenaId, 4);
    mock.timers.tick(1);
    assert.equal(await pending, undefined);
    assert.equal(client.arenaId, 0);
  });

  test('a close while waiting counts as no answer', async () => {
    await signInHolding();
    server.handle('resumeSession', (m, s) => s.close(1000, 'maintenance'));
    assert.equal(await client.resumeInto(), undefined);
    assert.equal(client.arenaId, 0);
  });
});

describe('leaving an arena', () => {
  async function inArena() {
    await client.login('alice', 't');
    client.arenaId = ARENA;
    client.arenaPlayerId = OWN;
    for (const id of [12, 13]) client.remote(id);
    client.resultsShown = true;
    client.wildHotbar = { keys: [1], levels: new Map(), deaths: 0, every: 0 };
  }

  const wrapup = (flags) => ({
    type: 'stayWrapup', flags, arenaId: ARENA, team: 1, class: 2, levelFrom: 4, level: 5, matches: 1, wins: 1,
    seconds: 300, experience: 900, combat: 1, objective: 2, bonus: 3, total: 6, nextLevel: 1000, kills: 2, deaths: 1,
    raises: 0, score: 5, botKills: 0, botDeaths: 0, damage: 10, damageTaken: 4, healing: 0, shrineBias: 0,
    shrinesDestroyed: 0, pools: 0, orbs: 0, arenaName: 'Moor', players: [],
  });

  test('leaveArena sends exitWorld, clears the arena and keeps the wrap-up that follows', async () => {
    await inArena();
    const left = [];
    client.news.on('playerLeft', (p) => left.push(p.id));
    server.handle('exitWorld', (m, s) => {
      s.send(wrapup(1));
      now += 250;
      s.send(wrapup(0));
    });
    client.leaveArena();
    assert.deepEqual(left.sort(), [12, 13]);
    assert.equal(client.players.size, 0);
    assert.deepEqual([client.arenaId, client.arenaPlayerId, client.wildHotbar], [0, 0, undefined]);
    assert.equal(client.lastExit.duringResults, true);
    const record = await client.lastExit.wrapup;
    assert.equal(record.flags, 0, 'a wrap-up with flag bit 1 is not the one awaited');
    assert.equal(record.experience, 900);
    assert.equal(record.at, 1_000_250, 'stamped at its arrival');
    assert.equal('type' in record, false);
    assert.equal(server.session.of('exitWorld').length, 1);
  });

  test('a wrap-up that does not come within 5000 ms gives nothing', async () => {
    await inArena();
    mock.timers.enable({ apis: ['setTimeout'] });
    client.leaveArena();
    let settled = false;
    const wrap = client.lastExit.wrapup.then((r) => { settled = true; return r; });
    mock.timers.tick(4999);
    await flush();
    assert.equal(settled, false);
    mock.timers.tick(1);
    assert.equal(await wrap, undefined);
  });

  test('leaving after the socket was lost clears the arena without sending', async () => {
    await inArena();
    const closed = new Promise((resolve) => { client.news.on('closed', resolve); });
    server.session.drop();
    await closed;
    client.leaveArena();
    assert.equal(client.arenaId, 0);
    assert.equal(await client.lastExit.wrapup, undefined);
  });

  test('forgetArena sends nothing and drops the last exit', async () => {
    await inArena();
    client.lastExit = { wrapup: Promise.resolve(undefined), duringResults: false };
    const left = [];
    client.news.on('playerLeft', (p) => left.push(p.id));
    client.forgetArena();
    assert.deepEqual(left.sort(), [12, 13]);
    assert.deepEqual([client.arenaId, client.lastExit, client.wildHotbar], [0, undefined, undefined]);
    server.handle('accountAction', (m, s) => s.send({ type: 'accountState', flags: 1, json: '{}' }));
    await client.accountState();
    assert.equal(server.session.of('exitWorld').length, 0);
  });
});
