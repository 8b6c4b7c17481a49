// The Warfront HUD: the leader, scores and crests, the ring, the rise
// picker's options, rising line and keys, and the waystones' shots.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { WarfrontHud, pickerOpen, ringStone, warfrontLeader } from '../../../../../../web/src/app/arena/objectives/warfrontHud.js';
import { WaystoneAnimator, waystoneArtBillboards, waystoneSubstitutes } from '../../../../../../web/src/app/arena/objectives/waystones.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

const stone = (over) => ({ id: 'st', name: 'The Anvil', x: 0, y: 0, z: 0, radius: 200, owner: 0, capturer: 0, meter: 0, state: 0, presence: 0, ...over });
const epic = (over = {}) => ({
  on: true, ended: false, scoreLimit: 500, remainingS: 600, at: 0, scores: [0, 100, 40, 90], bases: [3, 0, 0, 0], eliminated: 0, noGround: 0,
  stones: [], ...over,
});

test('the leader is the highest score among orders still in; a tie gives none', () => {
  const cases = [
    [[0, 100, 40, 90], 0, 1],
    [[0, 100, 100, 90], 0, 0],
    [[0, 100, 100, 90], 1 << 1, 2],
    [[0, 5, 5, 5], 0, 0],
    [[0, 0, 0, 7], (1 << 1) | (1 << 2), 3],
  ];
  for (const [scores, eliminated, leader] of cases) assert.equal(warfrontLeader({ scores, eliminated }), leader, JSON.stringify([scores, eliminated]));
});

test('scores, crests, the clock and the ring follow the record', () => {
  const hud = new WarfrontHud();
  const anvil = stone({ id: 'anvil', owner: 2, meter: 64, state: 2, presence: 1 << 1, x: 100, y: 0 });
  hud.update({
    view: epic({ eliminated: 1 << 3, bases: [3, 1, 0, 2], noGround: 1 << 1, remainingS: 61, stones: [anvil] }),
    now: 1000, myTeam: 1, me: { x: 150, y: 20, z: 40 }, dead: false, inElysium: false,
  });
  const score = (n) => hud.scores.get(n);
  assert.ok(score(1).el.classList.contains('lead'));
  assert.ok(score(1).el.classList.contains('mine'));
  assert.equal(score(3).num.textContent, 'FALLEN');
  assert.ok(score(3).el.classList.contains('out'));
  assert.equal(score(1).fill.style.width, '20%');
  assert.equal(hud.crests.get(1).dataset.state, 'fallen');
  assert.ok(hud.crests.get(1).classList.contains('ng'));
  assert.equal(hud.crests.get(3).dataset.state, 'relighting');
  assert.equal(hud.lastClock, '1:00');
  assert.equal(hud.lastUrgent, true);
  assert.ok(!hud.ring.classList.contains('hidden'));
  assert.equal(hud.ringText.textContent, "The Anvil · Draining Veil's stone 64%");
  const plaque = hud.strip.children[0];
  assert.equal(plaque.dataset.team, '2');
  assert.ok(plaque.classList.contains('attacked'));
  assert.equal(plaque.style.getPropertyValue('--m'), '64');
  // Too high above the stone, or dead: no ring.
  assert.equal(ringStone([anvil], { x: 150, y: 20, z: 200 }), undefined);
  hud.update({ view: epic({ stones: [anvil] }), now: 1000, myTeam: 1, me: { x: 150, y: 20, z: 0 }, dead: true, inElysium: false });
  assert.ok(hud.ring.classList.contains('hidden'));
  hud.update({ view: undefined, now: 1000, myTeam: 1 });
  assert.ok(hud.root.classList.contains('hidden'));
  assert.ok(!page.document.body.classList.contains('wf-on'));
});

test('a dead player whose base fell and whose order holds no open stone has no ground', () => {
  const hud = new WarfrontHud();
  const stones = [stone({ id: 'a', owner: 2 }), stone({ id: 'b', owner: 1, presence: (1 << 1) | (1 << 3) })];
  hud.update({ view: epic({ bases: [3, 1, 0, 0], stones }), now: 0, myTeam: 1, me: { x: 0, y: 0, z: 0 }, dead: true, inElysium: false });
  assert.ok(hud.open);
  assert.ok(page.document.body.classList.contains('wf-picking'));
  assert.equal(hud.rise.textContent, 'No ground: retake a waystone or relight your shrine');
  assert.ok(hud.rise.classList.contains('bad'));
  const opts = hud.opts.children;
  assert.deepEqual(opts.map((o) => o.querySelector('.wf-opt-why')?.textContent ?? ''), ['Fallen', 'Not held', 'Contested', '']);
  assert.ok(opts.slice(0, 3).every((o) => o.classList.contains('closed')));
});

test('the automatic choice rises at the held stone nearest where the player fell', () => {
  const hud = new WarfrontHud();
  const stones = [stone({ id: 'a', name: 'Far', owner: 1, x: 5000 }), stone({ id: 'b', name: 'Near', owner: 1, x: 300 })];
  hud.update({ view: epic({ stones }), now: 0, myTeam: 1, me: { x: 0, y: 0, z: 0 }, dead: true, inElysium: false });
  assert.equal(hud.rise.textContent, 'Rising at Near (automatic)');
  assert.ok(hud.opts.children[2].classList.contains('rising'));
  // Alive and out of Elysium, the picker closes.
  assert.equal(pickerOpen(epic(), 1, false, false), false);
  assert.equal(pickerOpen(epic({ ended: true }), 1, true, false), false);
  assert.equal(pickerOpen(epic({ eliminated: 1 << 1 }), 1, true, false), false);
  assert.equal(pickerOpen(epic(), 0, true, false), false);
  assert.equal(pickerOpen(epic(), 2, false, true), true);
});

test('keys 1-5 choose among five options and send the choice; 6 is not taken', () => {
  const sent = [];
  const hud = new WarfrontHud({ choose: (c) => sent.push(c) });
  const stones = [1, 2, 3, 4].map((i) => stone({ id: `s${i}`, name: `Stone ${i}`, owner: 1, x: i * 1000 }));
  hud.update({ view: epic({ stones }), now: 0, myTeam: 1, me: { x: 0, y: 0, z: 0 }, dead: true, inElysium: false });
  assert.equal(hud.opts.children.length, 6);
  assert.equal(hud.key('Digit6'), false);
  assert.equal(hud.key('KeyW'), false);
  assert.equal(hud.key('Numpad3'), true);
  assert.equal(hud.key('Digit1'), true);
  assert.deepEqual(sent, [2, 0]);
  assert.equal(hud.rise.textContent, 'Rising at Your base');
  assert.ok(hud.opts.children[0].classList.contains('chosen'));
  hud.opts.children[5].click();
  assert.deepEqual(sent, [2, 0, 255]);
  // A closed picker takes no key.
  hud.update({ view: epic({ stones }), now: 0, myTeam: 1, me: { x: 0, y: 0, z: 0 }, dead: false, inElysium: false });
  assert.equal(hud.key('Digit1'), false);
});

test('the picker map keeps each mark it drew, with the stones and bases fitted in', () => {
  const hud = new WarfrontHud({
    bases: () => new Map([[1, { x: 0, y: 0 }], [2, { x: 4000, y: 0 }]]),
    mates: () => [{ id: 7, x: 1000, y: 0, dead: false }],
  });
  const stones = [stone({ id: 'mid', name: 'Mid', owner: 1, x: 2000, y: 1000 })];
  hud.update({ view: epic({ stones }), now: 0, myTeam: 1, me: { x: 0, y: 0, z: 0 }, dead: true, inElysium: false });
  const marks = hud.pickMapState.marks;
  assert.deepEqual(marks.map((m) => m.kind), ['mate', 'base', 'base', 'stone']);
  for (const m of marks) assert.ok(m.x >= 0 && m.x <= 280 && m.y >= 0 && m.y <= 180, JSON.stringify(m));
  const [, own, other] = marks;
  assert.ok(own.x < other.x);
});

test('a stone that changes hands plays the captured shot for 640 ms, then its set returns', () => {
  const animator = new WaystoneAnimator();
  const slot = (set) => ({ frames: 4, frameMs: 200, set });
  assert.equal(animator.update(0, stone({ owner: 0, meter: 0 }), 0, slot).set, 'neutral-idle');
  const owned = stone({ owner: 2, meter: 100 });
  const first = animator.update(0, owned, 1000, slot);
  assert.deepEqual(first, { set: 'captured', frame: 0, team: 2, event: { kind: 'captured', frame: 0 } });
  assert.equal(animator.update(0, owned, 1639, slot).frame, 7);
  assert.equal(animator.update(0, owned, 1640, slot).set, 'owned-idle');
  assert.equal(animator.update(0, stone({ owner: 0, meter: 30, capturer: 3 }), 2000, slot).set, 'neutralised');
  const capturing = animator.update(0, stone({ owner: 0, meter: 30, capturer: 3 }), 3000, slot);
  assert.deepEqual([capturing.set, capturing.team, capturing.fill], ['capturing', 3, 0.3]);
});

test('the waystone billboards light the ring by the meter; without art twenty flames stand in', () => {
  const animator = new WaystoneAnimator();
  const list = waystoneArtBillboards([stone({ owner: 1, meter: 47, radius: 150 })], [{ stone: 0, x: 5, y: 5, z: 0 }], 0, animator);
  const ring = list.find((b) => b.decal);
  assert.deepEqual(ring.decal.ring, { team: 1, lit: 10, flash: false });
  assert.equal(ring.decal.size, 300);
  assert.equal(list.filter((b) => b.waystone).length, 2);
  const flames = waystoneSubstitutes([stone({ owner: 0, capturer: 2, meter: 50 })], 0, { ringDecal: false });
  assert.equal(flames.length, 21);
  assert.equal(flames.filter((b) => b.glow === 31).length, 10);
  assert.equal(flames[0].keystone.state, '66');
  const decal = waystoneSubstitutes([stone()], 0, { ringDecal: true });
  assert.deepEqual(decal.map((b) => (b.keystone ? b.keystone.state : b.decal.part)), ['broken', 'flight']);
});
