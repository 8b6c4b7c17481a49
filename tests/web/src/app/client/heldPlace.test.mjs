// The held arena place between the game client and the scripted match's
// fake server: a socket lost in the arena keeps the place for the hold; the
// next sign-in hears of it and takes it back (a page loaded afresh), or the
// token's resume takes it in the sign-in batch (the same page), and the
// match goes on where it was: the same team, the same clock, the script's
// next step and its results. Past the hold, or after leaving, nothing is
// held.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { startScriptedMatchServer, ARENA_ID, CHARACTER } from '../../../../fake-server/scriptedMatchServer.mjs';
import { HOLD_MS } from '../../../../fake-server/heldPlaces.mjs';
import { ARENA_PLAYER_ID, SPAWN } from '../../../../fake-server/arena.mjs';
import { FOE_ID, HIT_TAKEN, MATCH_SECONDS, MAX_HP, OWN_ORDER } from '../../../../fake-server/scriptedMatch.mjs';
import { arrival, clientOf } from './clientFixture.mjs';

let server;
let now;
const clients = [];

beforeEach(async () => {
  now = 5_000_000;
  server = await startScriptedMatchServer({ clock: () => now });
});

afterEach(async () => {
  for (const c of clients.splice(0)) {
    c.stopHeartbeat();
    c.conn.close();
  }
  server.match.stop();
  await server.game.stop();
  assert.deepEqual(server.game.faults, []);
});

// A page's client, signed in as alice.
async function signedIn() {
  const client = clientOf(server.game, { clock: () => now });
  clients.push(client);
  await client.login('alice', 'any');
  return client;
}

// Signed in and in the arena, hit once by the foe (the script's "hurt").
async function hurtInArena() {
  const client = await signedIn();
  const spawn = await client.joinArena(ARENA_ID, 1, CHARACTER);
  const hurt = arrival(client, 'vitals', (m) => m.hp === MAX_HP - HIT_TAKEN);
  client.castBolt({ spellId: 10, direction: 0, pitch: 0 });
  await hurt;
  assert.equal(server.match.stage, 'hurt');
  return { client, spawn };
}

// The socket lost under `client`, as the server sees it.
async function lose(client) {
  const closed = new Promise((resolve) => { client.news.on('closed', resolve); });
  server.game.session.drop();
  await closed;
}

test('a page loaded afresh hears of the held place at sign-in and goes on with the match where it was', async () => {
  const { client } = await hurtInArena();
  client.move({ x: 170, y: 230, z: 0, direction: 100, speed: 0 });
  await server.game.session.next('moveState', { seen: true });
  await lose(client);
  now += 30_000;

  const again = await signedIn();
  assert.deepEqual(again.heldPlace, { arenaId: ARENA_ID, team: OWN_ORDER, name: CHARACTER });
  const back = await again.resumeInto();
  assert.deepEqual(back, { id: ARENA_PLAYER_ID, x: 170, y: 230, z: 0, team: OWN_ORDER }, 'back where the body last was, on the same team');
  assert.equal(again.arenaId, ARENA_ID);
  assert.equal(again.vitals.hp, MAX_HP - HIT_TAKEN, 'the hurt is kept');
  assert.equal(again.match.remaining, MATCH_SECONDS - 30, 'the match clock ran on');
  assert.ok(again.players.has(FOE_ID), 'the foe is listed');

  // The script goes on from its stage: the next move is the killing blow,
  // the shrine raises, the move after that ends the match.
  const slain = arrival(again, 'vitals', (m) => m.flags & 1);
  again.move({ x: 171, y: 230, z: 0, direction: 100, speed: 2 });
  await slain;
  const risen = arrival(again, 'vitals', (m) => !(m.flags & 1) && m.hp === MAX_HP);
  again.tapShrine();
  await risen;
  const ended = arrival(again, 'matchEnd');
  again.move({ x: 608, y: 544, z: 0, direction: 0, speed: 2 });
  assert.equal((await ended).winner, OWN_ORDER);
  assert.equal(server.match.stage, 'ended');
});

test('the same page takes the place back with its token, in the sign-in batch, at the body it reports', async () => {
  const { client } = await hurtInArena();
  await lose(client);
  client.resumePlace = () => ({ x: 190, y: 250, z: 0, direction: 0, status: 0, speed: 0 });
  const yanked = arrival(client, 'playerYank');
  const result = await client.signInAgain(async () => assert.fail('no ticket is needed'), { resume: true });
  assert.deepEqual(result, { resumed: true, via: 'token' });
  const yank = await yanked;
  assert.deepEqual([yank.x, yank.y], [190, 250]);
  assert.equal(client.heldPlace, undefined, 'a token resume is not told of the place as well');
  assert.equal(client.arenaId, ARENA_ID);
  assert.equal(client.arenaPlayerId, ARENA_PLAYER_ID);
  const slain = arrival(client, 'vitals', (m) => m.flags & 1);
  client.move({ x: 191, y: 250, z: 0, direction: 0, speed: 2 });
  await slain;
});

const lapsed = [
  ['the hold over', async () => {
    const { client } = await hurtInArena();
    await lose(client);
    now += HOLD_MS;
  }],
  ['left the arena first', async () => {
    const { client } = await hurtInArena();
    client.leaveArena();
    await server.game.session.next('exitWorld', { seen: true });
    await lose(client);
  }],
  ['never in an arena', async () => {
    await lose(await signedIn());
  }],
];
for (const [name, before] of lapsed) {
  test(`${name}: no place is told at sign-in and a resume is refused`, async () => {
    await before();
    const again = await signedIn();
    assert.equal(again.heldPlace, undefined);
    const refused = arrival(again, 'resumed');
    again.conn.send({ type: 'resumeSession' });
    assert.equal((await refused).result, 0);
    assert.equal(server.game.session.arenaId ?? 0, 0);
  });
}

test('a place is taken back once: the second resume is refused', async () => {
  const { client } = await hurtInArena();
  await lose(client);
  const again = await signedIn();
  assert.ok(await again.resumeInto());
  const refused = arrival(again, 'resumed');
  again.conn.send({ type: 'resumeSession' });
  assert.equal((await refused).result, 0);
});

test('a place held without a move is held at the spawn', async () => {
  const client = await signedIn();
  await client.joinArena(ARENA_ID, 1, CHARACTER);
  await lose(client);
  const again = await signedIn();
  const back = await again.resumeInto();
  assert.deepEqual([back.x, back.y, back.z], [SPAWN.x, SPAWN.y, SPAWN.z]);
});
