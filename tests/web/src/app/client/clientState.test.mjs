import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ClientState } from '../../../../../web/src/app/client/clientState.js';
import { CLIENT_NEWS } from '../../../../../web/src/app/client/newsTable.js';

function arenaState(now = 1000) {
  const s = new ClientState();
  let t = now;
  s.clock = () => t;
  s.tick = (ms) => { t += ms; };
  s.arenaId = 4;
  s.arenaPlayerId = 30;
  return s;
}

const rulesMsg = (extra) => ({ type: 'arenaRules', ghostSpeed: 72, flags: 0, shrineRange: 56, rules: 0, gravityPm: 0, jumpPm: 0,
  projectileGravityPm: 0, speedPm: 0, lookPitchDeg: 0, poolBrakePm: 0, airControlPm: 0, feelFlags: 0, supportRadius1: 0, ...extra });

// Server message → state change.
const cases = [
  ['moveState of the own id changes nothing', (s) => s.track({ type: 'moveState', id: 30, x: 1, y: 2, z: 3, direction: 0, status: 0, speed: 0, unknown: 0 }),
    (s, calls) => { assert.equal(s.players.size, 0); assert.equal(calls.length, 0); }],
  ['moveState of another marks it dead on status 0x70', (s) => {
    s.track({ type: 'moveState', id: 5, x: 1, y: 2, z: 3, direction: 9, status: 0, speed: 0, unknown: 0x8000 });
    s.track({ type: 'moveState', id: 5, x: 1, y: 2, z: 3, direction: 9, status: 0x70, speed: 0, unknown: 0x8000 });
  }, (s, calls) => { const p = s.players.get(5); assert.equal(p.dead, true); assert.equal(p.deadExact, true); assert.equal(calls.filter((c) => c[0] === 'playerMoved').length, 2); }],
  ['updateHealth sets hp without the vitals callback', (s) => s.track({ type: 'updateHealth', attackerId: 2, damage: 5, power: 1, hp: 40 }),
    (s, calls) => { assert.equal(s.vitals.hp, 40); assert.deepEqual(calls.map((c) => c[0]), ['combat']); assert.equal(calls[0][1].type, 'hurt'); }],
  ['matchStatsDelta before a full matchStats is ignored', (s) => s.track({ type: 'matchStatsDelta', state: 1, match: 3, players: [] }),
    (s) => assert.equal(s.match, undefined)],
  ['two matchEnd of one match call matchEnd once', (s) => {
    s.track({ type: 'matchStats', state: 1, match: 3, players: [] });
    s.track({ type: 'matchEnd', match: 3, winner: 1 });
    s.track({ type: 'matchEnd', match: 3, winner: 2 });
  }, (s, calls) => { assert.equal(calls.filter((c) => c[0] === 'matchEnd').length, 1); assert.equal(s.matchResult.winner, 2); }],
  ['phase 3 after phase 2 starts at arrival when early', (s) => {
    s.track({ type: 'matchPhase', phase: 2, leftMs: 5000, match: 7, guardMs: 0 });
    s.tick(1000);
    s.track({ type: 'matchPhase', phase: 3, leftMs: 0, match: 7, guardMs: 60000 });
  }, (s) => { assert.equal(s.matchPhase.goAt, 2000); assert.equal(s.shrineGuardUntil, 62000); }],
  ['phase 3 after phase 2 starts at the planned start when late', (s) => {
    s.track({ type: 'matchPhase', phase: 2, leftMs: 5000, match: 7, guardMs: 0 });
    s.tick(9000);
    s.track({ type: 'matchPhase', phase: 3, leftMs: 0, match: 7, guardMs: 0 });
  }, (s) => assert.equal(s.matchPhase.goAt, 6000)],
  ['arenaRules with gravityPm 0 keeps default physics', (s) => s.track(rulesMsg({ jumpPm: 1500, flags: 16 | 32 })),
    (s) => { assert.equal(s.rules.physics, undefined); assert.equal(s.rules.aimAssist, true); assert.equal(s.rules.lookPitchDeg, 30); assert.equal(s.rules.feel.supportRadius, 28); }],
  ['arenaRules with gravity and speed sets physics', (s) => s.track(rulesMsg({ gravityPm: 500, jumpPm: 1000, projectileGravityPm: 1000, speedPm: 1200 })),
    (s) => assert.deepEqual(s.rules.physics, { gravity: 0.5, jump: 1, projectileGravity: 1, speed: 1.2 })],
  ['arenaRules whose factors all come out 1 leave physics absent, after non-default ones', (s) => {
    s.track(rulesMsg({ gravityPm: 500, jumpPm: 1000, projectileGravityPm: 1000 }));
    s.track(rulesMsg({ gravityPm: 1000, jumpPm: 1000, projectileGravityPm: 1000, speedPm: 1000 }));
  }, (s) => assert.equal(s.rules.physics, undefined)],
  ['arenaRules with only a speed set physics at default gravity', (s) => s.track(rulesMsg({ speedPm: 800 })),
    (s) => assert.deepEqual(s.rules.physics, { gravity: 1, jump: 1, projectileGravity: 1, speed: 0.8 })],
  ['a status of 0 ms is purged by a later status', (s) => {
    s.track({ type: 'spellStatus', bodyId: 5, kind: 1, flags: 0, remainingMs: 0, heading: 0, sourceId: 0, x: 0, y: 0, z: 0 });
    s.tick(1001);
    s.track({ type: 'spellStatus', bodyId: 6, kind: 2, flags: 0, remainingMs: 500, heading: 0, sourceId: 0, x: 0, y: 0, z: 0 });
  }, (s) => { assert.equal(s.statuses.has(5), false); assert.equal(s.statuses.get(6).size, 1); }],
  ['playerResurrect with flag 255 from 254 raises; from others only reports', (s) => {
    s.remote(5).dead = true;
    s.remote(6).dead = true;
    s.track({ type: 'playerResurrect', targetId: 5, flag: 255, sourceId: 254 });
    s.track({ type: 'playerResurrect', targetId: 6, flag: 255, sourceId: 9 });
  }, (s, calls) => { assert.equal(s.players.get(5).dead, false); assert.equal(s.players.get(6).dead, true); assert.equal(calls.length, 2); }],
  ['playerYank of the own id corrects the body; of another id it is ignored', (s) => {
    s.track({ type: 'playerYank', id: 30, playerId: 30, x: 100, y: 200, z: 16 });
    s.track({ type: 'playerYank', id: 5, playerId: 5, x: 1, y: 2, z: 3 });
  }, (s, calls) => assert.deepEqual(calls, [['yanked', 100, 200, 16]])],
  // The head byte holds only the low byte of an id; the field holds all of it.
  ['playerYank of an own id above 255 is known by its field, not the head byte', (s) => {
    s.arenaPlayerId = 300;
    s.track({ type: 'playerYank', id: 300 & 0xff, playerId: 300, x: 7, y: 8, z: 9 });
    s.track({ type: 'playerYank', id: 300 & 0xff, playerId: 44, x: 1, y: 1, z: 1 });
  }, (s, calls) => assert.deepEqual(calls, [['yanked', 7, 8, 9]])],
  ['playerJoin before the own id is known is ignored', (s) => { s.arenaPlayerId = 0; s.track({ type: 'playerJoin', id: 0, playerId: 8, worldId: 4, name: 'x', look: 1 }); },
    (s) => assert.equal(s.players.size, 0)],
  ['arenaEffects names the lights; a light without a length lasts', (s) => s.track({ type: 'arenaEffects', flags: 4 | 1, light: 2, baseLight: 9, flyMs: 3000, pauseMs: 0, lightMs: 0 }),
    (s) => assert.deepEqual(s.arenaFx, { flyUntil: 4000, pauseUntil: 0, light: 'halloween', baseLight: 'normal', lightUntil: 0, lightEvent: false })],
  ['arenaEvents drops unknown kinds and takes the harvest theme', (s) => s.track({ type: 'arenaEvents', goblinId: 0, bountyId: 0, finale: 4, events: [{ kind: 15, phase: 2, msLeft: 100 }, { kind: 99, phase: 1, msLeft: 1 }] }),
    (s) => assert.deepEqual(s.arenaEvents, { events: [{ id: 'monsters', phase: 2, until: 1100 }], goblin: undefined, bountyId: 0, finale: 'hallows-eve', theme: 'harvest' })],
  ['resumeToken with bit 1 holds it; without changes nothing', (s) => {
    s.track({ type: 'resumeToken', flags: 1, ttl: 30, token: 't'.repeat(24) });
    s.track({ type: 'resumeToken', flags: 0, ttl: 0, token: '' });
  }, (s) => assert.deepEqual(s.resumeTok, { token: 't'.repeat(24), ttlMs: 30000, at: 1000 })],
  ['spell object listing removes what it did not name', (s) => {
    s.track({ type: 'spellObjects', objects: [{ id: 1, state: 0 }, { id: 2, state: 0 }] });
    s.track({ type: 'spellObjectsList', flags: 1 });
    s.track({ type: 'spellObjects', objects: [{ id: 2, state: 0 }] });
    s.track({ type: 'spellObjectsList', flags: 2 });
  }, (s, calls) => { assert.deepEqual([...s.spellObjects.keys()], [2]); const last = calls.at(-1); assert.equal(last[1][0].id, 1); assert.equal(last[1][0].state, 5); }],
  ['wildHotbar off after one tells "off"', (s) => {
    s.track({ type: 'wildHotbar', flags: 1 | 4, deaths: 1, every: 2, slots: [{ spell: 5, level: 3 }, { spell: 0, level: 0 }] });
    s.track({ type: 'wildHotbar', flags: 0, slots: [] });
  }, (s, calls) => { assert.equal(s.wildHotbar, undefined); assert.deepEqual(calls.map((c) => c[1]), ['dealt', 'off']); }],
];

for (const [name, act, check] of cases) {
  test(name, () => {
    const s = arenaState();
    const calls = [];
    for (const key of Object.keys(CLIENT_NEWS)) s.news.on(key, (...args) => calls.push([key, ...args]));
    act(s);
    check(s, calls);
  });
}

test('the roster news is told without anyone listening, also after the page lets go of the client', () => {
  const s = arenaState();
  const told = [];
  const listen = (name) => (p) => told.push([name, p.name]);
  const listening = () => [
    s.news.on('playerJoined', listen('joined')), s.news.on('playerMoved', listen('moved')), s.news.on('playerLeft', listen('left')),
  ];
  for (const step of ['nobody', 'cleared', 'listening']) {
    if (step === 'cleared') {
      listening();
      s.news.clear();
    }
    if (step === 'listening') listening();
    s.track({ type: 'playerJoin', id: 0, playerId: 8, worldId: 4, team: 2, name: 'Oren', class: 1, level: 3, look: 1 });
    s.track({ type: 'moveState', id: 8, x: 1, y: 2, z: 3, direction: 9, status: 0, speed: 0, unknown: 0 });
    s.track({ type: 'playerLeave', id: 0, playerId: 8 });
    assert.equal(s.players.size, 0);
  }
  assert.deepEqual(told, [['joined', 'Oren'], ['moved', 'Oren'], ['left', 'Oren']]);
});

test('the dispatcher\'s rows are keyed by the server message table, each type in one table only', async () => {
  const { serverMessages } = await import('../../../../../web/src/app/protocol/serverMessages.js');
  const { rowsByMessage } = await import('../../../../../web/src/app/client/clientState.js');
  const tables = await Promise.all(['rosterRows', 'vitalsRows', 'matchRows', 'objectiveRows', 'combatRows']
    .map(async (name) => (await import(`../../../../../web/src/app/client/arena/${name}.js`))[name]));
  const rows = rowsByMessage(...tables);
  assert.ok(rows.size > 60);
  for (const type of rows.keys()) assert.ok(Object.hasOwn(serverMessages, type), `${type} is no server message`);
  assert.throws(() => rowsByMessage({ vitals() {} }, tables[1]), /Two dispatcher rows take vitals/);
  const state = new ClientState();
  assert.doesNotThrow(() => state.track({ type: 'toString' }), 'a name every object has is no row');
});
