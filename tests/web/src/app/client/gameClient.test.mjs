import { test, describe, beforeEach, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';
import { acceptSignIn, refuseSignIn, refuseToken, playerEntry } from '../../../../fake-server/scripts.mjs';
import { LoginFailed, Refused, arenaListing } from '../../../../../web/src/app/client/gameClient.js';
import { ConnectionClosed, Timeout } from '../../../../../web/src/app/client/connection.js';
import { clientOf, startClient, stopClient } from './clientFixture.mjs';

const TOKEN = 'abcdefghijklmnopqrstuvwx';
let server;
let client;

beforeEach(async () => {
  ({ server, client } = await startClient());
});

afterEach(() => stopClient({ server, client }));

describe('sign-in', () => {
  test('an accepted sign-in takes the flags, the player id and the server build', async () => {
    server.handle('authenticate', acceptSignIn({ username: 'Alice', flags: 1 | 8 | 16, playerId: 42, build: 'b77' }));
    assert.equal(await client.login('alice', 'ticket-1'), true);
    assert.equal(client.username, 'Alice');
    assert.deepEqual([client.isAdmin, client.isGodTester, client.isCm, client.mayCreateDruid, client.mayCreateBard],
      [true, false, false, true, true]);
    assert.equal(client.playerId, 42);
    assert.equal(client.serverBuild, 'b77');
    assert.ok(client.heartbeat !== undefined);
    const auth = server.session.of('authenticate')[0];
    assert.deepEqual([...auth.version], [0, 0, 2, 0]);
    assert.equal(auth.password, 'ticket-1');
    assert.equal(auth.serial, 'web');
    assert.equal(auth.username, 'alice');
    assert.equal(auth.seq, 0);
  });

  test('each sign-in flag sets its own permission and no other', async () => {
    const names = ['isAdmin', 'isGodTester', 'isCm', 'mayCreateDruid', 'mayCreateBard'];
    const cases = [[0, []], [1, ['isAdmin']], [2, ['isGodTester']], [4, ['isCm']], [8, ['mayCreateDruid']], [16, ['mayCreateBard']], [2 | 16, ['isGodTester', 'mayCreateBard']]];
    for (const [flags, granted] of cases) {
      server.handle('authenticate', acceptSignIn({ username: 'Alice', flags, playerId: 42, build: 'b77' }));
      const signedIn = clientOf(server);
      assert.equal(await signedIn.login('alice', 'ticket-1'), true);
      signedIn.stopHeartbeat();
      signedIn.conn.close();
      assert.deepEqual(names.filter((name) => signedIn[name] === true), granted, `flags ${flags}`);
      assert.ok(names.every((name) => typeof signedIn[name] === 'boolean'), `flags ${flags}`);
    }
  });

  const codes = [
    [1, 'Wrong password (or the sign-in ticket expired).'],
    [2, 'Invalid account name (3-12 letters, digits or _).'],
    [3, 'Sign-in is closed. Only administrators and testers can sign in right now.'],
    [4, 'Unknown error.'],
    [5, 'This client is out of date - reload the page.'],
    [6, 'The login service is unavailable.'],
    [7, 'No such account.'],
    [8, 'The server is full.'],
    [9, 'No access to this game.'],
    [10, 'This account is banned.'],
    [11, 'Already logged in.'],
    [12, 'login error 12'],
  ];
  for (const [code, text] of codes) {
    test(`loginError ${code} fails with "${text}"`, async () => {
      server.handle('authenticate', refuseSignIn(code));
      await assert.rejects(client.login('alice', 't'), (e) => e instanceof LoginFailed && e.name === 'LoginFailed'
        && e.code === code && e.message === text);
      assert.equal(client.heartbeat, undefined);
      assert.equal(client.conn.open, true, 'the socket stays open for the caller to close');
    });
  }

  test('the reports known before sign-in follow it as their own messages', async () => {
    client.ui = 'touch';
    client.gl = { kind: 'gpu', why: 'lost' };
    client.ignores = ['zed', 'amy', 'waytoolongname13'];
    await client.login('alice', 't');
    const s = server.session;
    assert.deepEqual((await s.next('ignoreList', { seen: true })).names.map((n) => n.name), ['amy', 'zed']);
    assert.equal((await s.next('interfaceMode', { seen: true })).ui, 2);
    const r = await s.next('rendererReport', { seen: true });
    assert.deepEqual([r.renderer, r.why], [1, 5]);
  });
});

describe('heartbeat', () => {
  test('a heartbeat every 4000 ms with the clock\'s low 32 bits, none after the socket closes', async () => {
    mock.timers.enable({ apis: ['setInterval'] });
    let now = 2 ** 32 + 1234;
    client = clientOf(server, { clock: () => now });
    await client.login('alice', 't');
    const s = server.session;
    mock.timers.tick(3999);
    mock.timers.tick(1);
    const first = await s.next('heartbeat', { seen: true });
    assert.equal(first.time, 1234);
    now += 4000;
    mock.timers.tick(4000);
    await s.next((m) => m.type === 'heartbeat' && m.time === 5234, { seen: true });
    assert.equal(s.of('heartbeat').length, 2);
    s.close(1000, 'bye');
    await new Promise((resolve) => { client.news.on('closed', resolve); });
    assert.equal(client.heartbeat, undefined);
  });
});

describe('resume', () => {
  async function signInWithToken(ttl) {
    server.handle('authenticate', acceptSignIn({ token: { token: TOKEN, ttl } }));
    await client.login('alice', 't');
    await server.session.next('authenticate', { seen: true });
    // The token arrives in the same batch as the sign-in answer.
    while (!client.hasResumeToken) await new Promise((r) => setTimeout(r, 5));
    const closed = new Promise((resolve) => { client.news.on('closed', resolve); });
    server.session.drop();
    await closed;
  }

  test('a token accepted by the server resumes without a ticket', async () => {
    await signInWithToken(60);
    server.handle('tokenResume', acceptSignIn());
    let asked = 0;
    const result = await client.signInAgain(async () => { asked += 1; return { username: 'alice', password: 'x' }; });
    assert.deepEqual(result, { via: 'token' });
    assert.equal(asked, 0);
    const resume = server.session.of('tokenResume')[0];
    assert.equal(resume.token, TOKEN);
    assert.equal(resume.username, 'alice');
    assert.equal(client.hasResumeToken, false, 'a token is used at most once');
  });

  test('a refused token falls back to the ticket on the same socket', async () => {
    await signInWithToken(60);
    server.handle('tokenResume', refuseToken());
    const result = await client.signInAgain(async () => ({ username: 'alice', password: 'ticket-2' }));
    assert.deepEqual(result, { via: 'ticket' });
    assert.equal(server.sessions.length, 2, 'no second connect');
    const s = server.session;
    assert.deepEqual(s.received.map((m) => [m.type, m.seq]), [['tokenResume', 0], ['authenticate', 1]]);
  });

  test('a token past its time to live less one second is not used', async () => {
    let now = 1_000_000;
    client = clientOf(server, { clock: () => now });
    await signInWithToken(20);
    now += 19_000;
    const result = await client.signInAgain(async () => ({ username: 'alice', password: 'ticket-3' }));
    assert.deepEqual(result, { via: 'ticket' });
    assert.equal(server.session.of('tokenResume').length, 0);
  });

  test('a piped resume refused by the server forgets the arena', async () => {
    await signInWithToken(60);
    client.arenaId = 3;
    client.arenaPlayerId = 9;
    client.remote(12);
    server.handle('tokenResume', acceptSignIn());
    server.handle('resumeSession', (m, s) => s.send({ type: 'resumed', result: 0, arenaId: 0, team: 0, arenaPlayerId: 0, playerId: 0 }));
    const left = [];
    client.news.on('playerLeft', (p) => left.push(p.id));
    const result = await client.signInAgain(async () => ({}), { resume: true });
    assert.deepEqual(result, { resumed: false, via: 'token' });
    assert.equal(client.arenaId, 0);
    assert.deepEqual(left, [12]);
    const types = server.session.received.map((m) => m.type);
    assert.deepEqual(types, ['tokenResume', 'resumeSession', 'requestAllPlayers']);
  });
});

describe('requests', () => {
  test('a request without an answer times out with its label', async () => {
    await client.login('alice', 't');
    mock.timers.enable({ apis: ['setTimeout'] });
    const pending = client.accountState();
    await server.session.next('accountAction');
    mock.timers.tick(8000);
    await assert.rejects(pending, (e) => e instanceof Timeout && e.message === 'waiting for accountState');
  });

  test('a close with "signed in elsewhere" fails pending requests and reaches events.closed', async () => {
    await client.login('alice', 't');
    const closed = new Promise((resolve) => { client.news.on('closed', resolve); });
    const pending = client.accountState();
    await server.session.next('accountAction');
    server.session.close(4000, 'signed in elsewhere');
    await assert.rejects(pending, (e) => e instanceof ConnectionClosed && e.message === 'signed in elsewhere');
    assert.equal(await closed, 'signed in elsewhere');
    assert.equal(client.conn.lastClose.code, 4000);
  });

  test('the account record is parsed, and an unreadable one carries the error', async () => {
    await client.login('alice', 't');
    server.handle('accountAction', (m, s) => s.send({ type: 'accountState', flags: 1, json: m.action === 0 ? '{"username":"al"}' : 'not json' }));
    assert.deepEqual(await client.accountState(), { username: 'al' });
    await assert.rejects(client.renameAccount('bob'), (e) => e instanceof Refused && e.message === "The server's answer could not be read.");
  });

  const refusalCases = [
    ['a system line refuses', '[System]  You cannot do that now.', 'You cannot do that now.'],
    ['"Shrines can now be attacked!" does not', '[System] Shrines can now be attacked!', undefined],
    ['a shrine guard line does not', '[System] Shrines are protected for 4:05 more.', undefined],
    ['a long shrine guard line does not', '[System] Shrines are protected for 1:02:03 - fight, raise and take pools; no shrine can be brought down until then.', undefined],
    ['a level-up line does not', '[System] Level up! You are now level 12.', undefined],
    ['a chat line from a player does not', null, undefined],
  ];
  for (const [name, text, refusal] of refusalCases) {
    test(`orRefusal: ${name}`, async () => {
      await client.login('alice', 't');
      server.handle('respec', (m, s) => {
        if (text === null) s.send({ type: 'chat', from: 5, target: 0, chatType: 0, text: '[System] fake' });
        else s.send({ type: 'chat', from: 0, target: 0, chatType: 0, text });
        s.send({ type: 'respecDone', slot: m.slot, cleared: 1, refunded: 2, picks: 3, note: 'ok' });
      });
      const pending = client.respec(2);
      if (refusal === undefined) {
        assert.deepEqual(await pending, { refunded: 2, picks: 3, cleared: 1, note: 'ok' });
      } else {
        await assert.rejects(pending, (e) => e instanceof Refused && e.message === refusal);
      }
    });
  }

  test('slots asks the eight slots in turn and forgets empty ones', async () => {
    await client.login('alice', 't');
    client.characters.set(3, { name: 'Old' });
    server.handle('requestCharacterInSlot', (m, s) => {
      assert.equal(s.of('requestCharacterInSlot').length, m.slot + 1, 'one slot at a time');
      s.send(m.slot === 1
        ? { type: 'characterInSlot', username: 'alice', slot: 1, character: { name: 'Mira', class: 2, level: 7 } }
        : { type: 'characterInSlot', username: 'alice', slot: m.slot });
    });
    const slots = await client.slots();
    assert.equal(slots.length, 8);
    assert.equal(slots[1].name, 'Mira');
    assert.equal(slots.filter((s) => s === null).length, 7);
    assert.equal(client.characters.has(3), false);
  });

  test('chooseUltimate with the current choice sends nothing', async () => {
    await client.login('alice', 't');
    await client.chooseUltimate(0, 1, 1);
    assert.equal(server.session.of('ultimateChoice').length, 0);
  });

  test('levelSync answered "Not changed" is a refusal with that text', async () => {
    await client.login('alice', 't');
    server.handle('chat', (m, s) => {
      assert.equal(m.text, '/sync 12 3');
      s.send({ type: 'chat', from: 0, target: 0, chatType: 0, text: '[Level sync] Not changed: already level 12.' });
    });
    await assert.rejects(client.levelSync(3, 12), (e) => e instanceof Refused && e.message === 'Not changed: already level 12.');
  });

  test('loadout names are cleaned and checked before sending', async () => {
    await client.login('alice', 't');
    await assert.rejects(client.loadoutAction(0, 'rename', 1, { name: ' \t\u00e9 ' }),
      (e) => e instanceof Refused && e.message === 'Name the loadout (1-24 letters, digits or signs).');
    await assert.rejects(client.loadoutAction(0, 'save', 1, { name: 'x'.repeat(25) }),
      (e) => e instanceof Refused && e.message === 'A loadout name is at most 24 characters.');
    server.handle('loadoutAction', (m, s) => s.send({ type: 'loadouts', slot: m.slot, action: m.action, index: m.index, active: 1,
      loadouts: [{ name: m.name, keys: m.spellKeys }], note: '' }));
    const stored = await client.loadoutAction(0, 'save', 0, { name: 'Fire \t  Set', keys: [5, 70000, -1] });
    assert.equal(stored.loadouts[0].name, 'Fire Set');
    assert.deepEqual(stored.loadouts[0].keys.slice(0, 4).map((k) => k.spell), [5, 0, 0, 0]);
  });
});

describe('arena', () => {
  test('joinArena builds the arena state from the scripted arrival', async () => {
    await client.login('alice', 't');
    const arena = 4;
    server.handle('enterWorld', (m, s) => {
      s.send(
        { type: 'arenaRules', ghostSpeed: 80, flags: 0, shrineRange: 60, rules: 0 },
        { type: 'arenaEntry' },
        { type: 'playerJoin', id: 0, playerId: 31, worldId: arena, team: 2, name: 'early', class: 1, level: 3, look: 1 },
        { type: 'playerId', playerId: 30 },
        { type: 'playerYank', id: 30, playerId: 30, x: 100, y: 200, z: 16 },
        { type: 'matchPhase', phase: 2, waitS: 0, countS: 10, leftMs: 10000, match: 5, guardMs: 0 },
      );
    });
    server.handle('requestAllPlayers', (m, s) => s.send(
      { type: 'playerEnterLarge', players: [playerEntry(30, arena, { team: 3, skin: 0 }), playerEntry(31, arena, { team: 2 }), playerEntry(32, arena, { team: 1, look: 245 })] },
      { type: 'arenaEvents', goblinId: 0, bountyId: 0, finale: 0, goblinHp: 0, goblinMaxHp: 0, events: [{ kind: 3, phase: 1, msLeft: 5000 }] },
      { type: 'shrinePoolState', shrines: [{ id: 1, team: 1, bias: 100, power: 3 }], pools: [{ id: 255, team: 0, bias: 0, power: 0 }, { id: 2, team: 2, bias: 50, power: 1 }] },
    ));
    const joined = [];
    client.news.on('playerJoined', (p) => joined.push(p.id));
    const result = await client.joinArena(arena, 1, 'Mira');
    assert.deepEqual(result, { id: 30, x: 100, y: 200, z: 16, team: 3 });
    assert.equal(client.arenaId, arena);
    assert.equal(client.arenaPlayerId, 30);
    assert.deepEqual([...client.players.keys()].sort(), [31, 32], 'the own body is not a remote player; the early join was ignored until the listing');
    assert.deepEqual(joined.sort(), [31, 32]);
    assert.equal(client.players.get(32).npc, true);
    assert.equal(client.players.get(32).art, 'ghoul');
    assert.equal(client.matchPhase.phase, 2);
    assert.equal(client.arenaEvents.events[0].id, 'chaos-goblin');
    assert.deepEqual(client.pools[0], { id: 2, team: 2, bias: 50, power: 1 }, 'the empty slot 255 is left out');
    const s = server.session;
    assert.deepEqual(s.received.slice(1).map((m) => m.type).slice(0, 3), ['botPreference', 'enterWorld', 'requestAllPlayers']);
    const enter = s.of('enterWorld')[0];
    assert.deepEqual([enter.worldId, enter.team, enter.name], [arena, 1, 'Mira']);
  });

  test('the own move report carries the play-out delay once the buffer is on and synced', async () => {
    await client.login('alice', 't');
    const arena = 4;
    server.handle('enterWorld', (m, s) => s.send(
      { type: 'arenaEntry' },
      { type: 'playerId', playerId: 30 },
      { type: 'playerYank', id: 30, playerId: 30, x: 100, y: 200, z: 16 },
    ));
    server.handle('requestAllPlayers', (m, s) => s.send({ type: 'playerEnterLarge', players: [playerEntry(30, arena), playerEntry(31, arena)] }));
    await client.joinArena(arena, 1, 'Mira');
    const report = async () => {
      client.move({ x: 1, y: 2, z: 0, direction: 0 });
      return (await server.session.next('moveState')).unknown;
    };
    const other = (word) => {
      const moved = new Promise((resolve) => { client.news.on('playerMoved', resolve); });
      server.session.send({ type: 'moveState', id: 31, x: 5, y: 6, z: 0, direction: 0, status: 0, speed: 0, unknown: word });
      return moved;
    };
    await other(0x8000 | 100);
    assert.equal(await report(), 0, 'off until the client configuration says otherwise');
    client.motion.configure({ enabled: true, minDelayMs: 90, maxDelayMs: 120 });
    await other(0x8000 | 166);
    assert.equal(client.motion.synced, true);
    assert.equal(await report(), 100, 'the delay less the median lateness');
  });

  test('a refused entry leaves arenaId at 0', async () => {
    await client.login('alice', 't');
    server.handle('enterWorld', (m, s) => s.send({ type: 'chat', from: 0, target: 0, chatType: 0, text: '[System] That arena is full.' }));
    await assert.rejects(client.joinArena(4, 1, 'Mira'), (e) => e instanceof Refused && e.message === 'That arena is full.');
    assert.equal(client.arenaId, 0);
  });

  test('the arena list is built in the order of arenaModes', async () => {
    await client.login('alice', 't');
    server.handle('requestAllArenas', (m, s) => s.send(
      { type: 'worldEnterLarge', arenas: [{ arenaId: 1, gameName: 'Moor', gridName: 'grid12', shortName: 'M' }, { arenaId: 2, gameName: 'Fen (CTF)', gridName: 'g7', shortName: 'F' }] },
      { type: 'arenaModes', arenas: [{ arenaId: 2, mode: 1, baseId: 2, flags: 0, rules: 8192, flags2: 0, maxLevel: 20, name: 'Fen (CTF)', about: 'a' }, { arenaId: 1, mode: 0, baseId: 1, flags: 128, rules: 0, flags2: 2, maxLevel: 0, name: 'Moor', about: '' }] },
    ));
    server.handle('requestArenaStatus', (m, s) => s.send(
      { type: 'arenaState', arenaId: 1, maxPlayers: 12, playerCount: 3, sable: 1, argent: 1, vert: 0, timeLimit: 900, elapsed: 5, botsOff: 0 },
      { type: 'arenaState', arenaId: 2, maxPlayers: 8, playerCount: 0, sable: 1, argent: 1, vert: 1, timeLimit: 600, elapsed: 0, botsOff: 1 },
    ));
    const list = await client.arenas();
    assert.deepEqual(list.map((a) => [a.id, a.title, a.gridId, a.playerMade, a.privateMatch]), [
      [2, 'Fen (CTF)', 7, false, false],
      [1, 'Moor (Conquest)', 12, true, false],
    ]);
    assert.equal(list[0].levelCap, 20);
    assert.equal(list[0].botsOff, true);
  });
});

test('arenaListing keeps a rotation title as it is', () => {
  const l = arenaListing({ arenaId: 9, gameName: 'x', gridName: 'nogrid', shortName: 's' },
    { arenaId: 9, mode: 8, baseId: 3, flags: 4 | 32, rules: 65536, flags2: 1, maxLevel: 0, name: 'Rotation', about: '' },
    { playerCount: 0, maxPlayers: 0, sable: 0, argent: 0, vert: 0, timeLimit: 0, elapsed: 0, botsOff: 0 });
  assert.equal(l.title, 'Rotation');
  assert.equal(l.warfrontRotation, true);
  assert.equal(l.tournament, true);
  assert.equal(l.gridId, 0);
  assert.equal('levelCap' in l, false);
});
