// The shrine and orb tracker over the small test arena: the meter near its
// shrine, the line on reaching it, bias events with their toasts and alert
// gap, and the orbs' lines, toasts, billboards and ambient sounds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildArena } from '../../../../engine/src/fixtures/arena.js';
import { ShrineTracker } from '../../../../../../web/src/app/arena/objectives/shrineTracker.js';

const arena = buildArena();
// Room B, one cell north of the shrine's cells (9,4) and (10,4).
const NEAR = { x: 9 * 64 + 32, y: 3 * 64 + 32, z: 0 };
const FAR = { x: 7 * 64 + 32, y: 1 * 64 + 32, z: 32 };

function setUp({ team = 2, shrine = { id: 1, team: 1, bias: 60, power: 5 }, client = {}, body = NEAR } = {}) {
  const said = { log: [], toast: [], sounds: [], preload: [] };
  let now = 100000;
  const c = {
    rules: { shrineRange: 56, bits: 0, ctf: false },
    shrines: [shrine],
    match: { shrines: [{ team: 1, kind: 0 }] },
    vitals: { dead: false, biasing: false, inPool: false },
    players: new Map([[5, { id: 5, team: 1, name: 'Ann' }], [6, { id: 6, team: 3, name: 'Cid' }]]),
    arenaPlayerId: 9,
    orbs: undefined,
    orbsAt: 0,
    now: () => now,
    shrineGuardMs: () => 0,
    biasPace: undefined,
    ...client,
  };
  const here = { ...body };
  const tracker = new ShrineTracker({
    client: c, world: arena, team: () => team, body: () => here, eye: () => 54,
    log: (parts, kind, order) => said.log.push({ text: parts.map((p) => (typeof p === 'string' ? p : `<${p.who}>`)).join(''), kind, order }),
    toast: (text, tone) => said.toast.push([text, tone]),
    sounds: { play: (id, options) => said.sounds.push([id, options]) },
    who: (id) => c.players.get(id)?.name ?? '', nameOf: (id) => c.players.get(id)?.name ?? '',
    posOf: (id) => (id === 5 ? { x: 10, y: 20, z: 0, height: 64 } : undefined), preload: (images) => said.preload.push(images),
  });
  return { tracker, said, client: c, here, setNow: (t) => { now = t; } };
}

test('the shrine cells come from the grid; the meter shows near the shrine and says what stops biasing', () => {
  const { tracker, client } = setUp();
  assert.deepEqual(tracker.shrineCells.get(1), [{ x: 9, y: 4 }, { x: 10, y: 4 }]);
  const meter = tracker.shrineMeter();
  assert.deepEqual([meter.kind, meter.id, meter.team, meter.inside, meter.cannot], ['shrine', 1, 1, true, undefined]);
  const reasons = [
    [{ rules: { shrineRange: 56, ctf: true } }, 'Capture the flag: stand here to take their orb'],
    [{ rules: { shrineRange: 56, bits: 16 } }, 'Shrines cannot be biased in this arena'],
    [{ match: { shrines: [{ team: 1, kind: 1 }] } }, 'Closed'],
    [{ match: { shrines: [{ team: 1, kind: 2 }] } }, 'Indestructible'],
    [{ vitals: { dead: true } }, 'Ghosts cannot bias shrines'],
    [{ shrineGuardMs: () => 65000 }, 'Protected for 1:05'],
  ];
  for (const [over, text] of reasons) assert.equal(setUp({ client: over }).tracker.shrineMeter().cannot, text, text);
  assert.equal(setUp({ team: 1, client: { rules: { ctf: true } } }).tracker.shrineMeter().cannot, 'Capture the flag: bring an enemy orb here');
  client.biasPace = { shrineStep: 10, shrineTickS: 2, shrineClassPace: false, shrineBelowAverage: false, average: 0 };
  assert.equal(tracker.shrineMeter().pace, '~12 s for you');
  assert.equal(setUp({ body: FAR }).tracker.shrineMeter(), undefined);
});

test('reaching a shrine logs its state once; a dead player gets no line', () => {
  const { tracker, said, here } = setUp();
  tracker.shrineEntered();
  tracker.shrineEntered();
  assert.deepEqual(said.log, [{ text: 'The Cinder Vow shrine is partially powered.', kind: 'warn', order: 1 }]);
  Object.assign(here, FAR);
  tracker.shrineEntered();
  assert.equal(tracker.lastNear, -1);
  Object.assign(here, NEAR);
  tracker.shrineEntered();
  assert.equal(said.log.length, 2);
  const dead = setUp({ client: { vitals: { dead: true } } });
  dead.tracker.shrineEntered();
  assert.deepEqual(dead.said.log, []);
  assert.equal(dead.tracker.shrineMeter().cannot, 'Ghosts cannot bias shrines');
});

test('an amount byte of 156 is a destruction; a failed own attempt is told to the player only', () => {
  const { tracker, said } = setUp({ team: 3 });
  tracker.shrineChanged({ playerId: 6, team: 1, amount: 156 });
  assert.deepEqual(said.log.map((l) => l.text), ['<6> destroys the Cinder Vow Shrine.']);
  assert.deepEqual(said.toast, [['The Cinder Vow shrine has fallen', 'good']]);
  assert.deepEqual(said.sounds.map((s) => s[0]), [86]);
  tracker.shrineChanged({ playerId: 6, team: 1, amount: 0 });
  assert.equal(said.log.length, 1);
  tracker.shrineChanged({ playerId: 9, team: 1, amount: 0 });
  assert.equal(said.log.at(-1).text, 'Your bias attempt failed.');
  tracker.shrineChanged({ playerId: 9, team: 1, amount: 156 });
  assert.deepEqual(said.toast.at(-1), ['You destroy the Cinder Vow shrine!', 'good']);
  assert.deepEqual(said.sounds.slice(1).map((s) => s[0]), [9, 86]);
});

test('two attacks on the own shrine 5 s apart give one "under attack" toast; 12 s later another', () => {
  const { tracker, said } = setUp({ team: 1 });
  tracker.shrineChanged({ playerId: 6, team: 1, amount: 251 }, 100000);
  tracker.shrineChanged({ playerId: 6, team: 1, amount: 251 }, 105000);
  assert.deepEqual(said.toast, [['Your shrine is under attack!', 'bad']]);
  assert.deepEqual(said.log.map((l) => [l.text, l.kind]), [['<6> damages the Cinder Vow Shrine.', 'hurt']]);
  tracker.shrineChanged({ playerId: 6, team: 1, amount: 251 }, 112000);
  assert.equal(said.toast.length, 2);
  // The player's own repeated lines keep a 10 s gap; a full restore always tells.
  tracker.shrineChanged({ playerId: 9, team: 1, amount: 5 }, 120000);
  tracker.shrineChanged({ playerId: 9, team: 1, amount: 5 }, 125000);
  tracker.shrineChanged({ playerId: 9, team: 1, amount: 100 }, 126000);
  assert.deepEqual(said.log.slice(2).map((l) => l.text), ['You restore the Cinder Vow Shrine.', 'You fully restore the Shrine towards Cinder Vow.']);
  assert.deepEqual(said.toast.at(-1), ['Your shrine is fully restored', 'good']);
});

test('orbs: lines, toasts, sound at the actor, billboards on the ground and over a carrier in view only', () => {
  const orbs = [
    { team: 1, state: 1, carrier: 5, x: 0, y: 0, z: 0, returnS: 0, captures: 1 },
    { team: 2, state: 2, carrier: 0, x: 300, y: 400, z: 8, returnS: 20, captures: 0 },
    { team: 3, state: 1, carrier: 6, x: 0, y: 0, z: 0, returnS: 0, captures: 0 },
  ];
  const { tracker, said, setNow } = setUp({ team: 2, client: { rules: { ctf: true, shrineRange: 56 }, orbs, orbsAt: 100000 } });
  setNow(103500);
  assert.deepEqual(tracker.orbLines(), ['Cinder Vow Orb: carried by Ann', 'Moon Veil Orb: dropped (17 s)', 'Reed Vigil Orb: carried by Cid']);
  const view = tracker.orbsView();
  assert.deepEqual(view.orbs.map((o) => o.words), ['carried by Ann', 'dropped (17 s)', 'carried by Cid']);
  const boards = tracker.billboards(900);
  assert.deepEqual(boards.map((b) => [b.team, b.x, b.y, b.z]), [[1, 10, 20, 68], [2, 300, 400, 12]]);
  assert.deepEqual(boards.map((b) => [b.imagenum, b.step, b.glow, b.translucencyTable]), [[206, 10, 16, 2], [206, 10, 16, 4]]);
  assert.deepEqual(said.preload, [[206]]);
  assert.deepEqual(tracker.ambients(), [{ id: 94, x: 300, y: 400, range: 800 }]);
  tracker.shrineChanged({ type: 'orb', event: 1, team: 2, playerId: 5 });
  assert.deepEqual(said.log.at(-1), { text: '<5> has picked up the Moon Veil orb!', kind: 'warn', order: undefined });
  assert.deepEqual(said.toast.at(-1), ['Ann took your orb!', 'bad']);
  assert.deepEqual(said.sounds.at(-1), [93, { x: 10, y: 20, range: 800 }]);
  tracker.orbChanged({ event: 5, team: 3, playerId: 5 });
  assert.equal(said.log.at(-1).kind, 'kill');
  assert.deepEqual(said.toast.at(-1), ['Cinder Vow captured the Reed Vigil orb', undefined]);
  tracker.orbChanged({ event: 5, team: 2, playerId: 9 });
  assert.deepEqual(said.toast.at(-1), ['You captured the Moon Veil orb!', 'good']);
  const plain = setUp();
  assert.deepEqual(plain.tracker.billboards(0), []);
  assert.equal(plain.tracker.orbsView(), undefined);
});
