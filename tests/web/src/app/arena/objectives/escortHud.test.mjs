// The Escort HUD: its clock through setup and overtime, the rounds line, the
// state line and the marker at the edge that points to the cradle.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import {
  EscortHud, cradlePosition, cradleStateText, escortClock, escortEdge, escortRounds,
} from '../../../../../../web/src/app/arena/objectives/escortHud.js';
import { objectiveClock } from '../../../../../../web/src/app/arena/objectives/objectiveHud.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

const escort = (over = {}) => ({
  on: true, attackers: 1, defenders: 2, phase: 1, overtime: false, setupS: 0, remainingS: 300, at: 10000, progressPm: 250,
  checkpointsPm: [300, 600], reached: 1, attackersNear: 0, defendersNear: 0, round: 1, roundsMax: 1, firstAttackers: 1,
  score: [0, 0], x: 1000, y: 1000, z: 0, direction: 0, velocity: 0, ...over,
});

test('the clock reads setup time while the match clock stands still, never urgent, then the match time', () => {
  const setup = escort({ setupS: 20, remainingS: 25 });
  assert.deepEqual(escortClock(setup, 10000 + 5000), { text: 'Setup 0:15', urgent: false, setup: true });
  assert.deepEqual(escortClock(setup, 10000 + 30000), { text: 'Setup 0:00', urgent: false, setup: true });
  const hud = new EscortHud();
  hud.update({ view: setup, myTeam: 1, now: 15000 });
  assert.equal(hud.lastClock, 'Setup 0:15');
  assert.equal(hud.lastUrgent, false);
  assert.ok(hud.clock.classList.contains('setup'));
  assert.ok(!hud.clock.classList.contains('urgent'));
  assert.equal(hud.state.className, 'eh-state halted');
  assert.equal(hud.lastState, 'Attack · Setup - no combat');

  const cases = [
    [escort({ remainingS: 100 }), 10000 + 40000, '1:00', false],
    [escort({ remainingS: 100 }), 10000 + 70000, '0:30', true],
    [escort({ remainingS: 100 }), 10000 + 69500, '0:31', false],
    [escort({ overtime: true, remainingS: 100 }), 10000, 'OVERTIME', true],
    [escort({ remainingS: 5 }), 10000 + 9000, '0:00', true],
  ];
  for (const [view, now, text, urgent] of cases) assert.deepEqual(escortClock(view, now), { text, urgent, setup: false }, text);
});

test('the rounds line shows only with more than one round and names the first attackers first', () => {
  assert.equal(escortRounds(escort({ roundsMax: 1 })), '');
  assert.equal(escortRounds(escort({ roundsMax: 2, round: 2, attackers: 2, defenders: 1, firstAttackers: 1, score: [1, 0] })), 'Round 2 of 2 · Cinder 1 - Veil 0');
  assert.equal(escortRounds(escort({ roundsMax: 3, firstAttackers: 3, attackers: 3, defenders: 1, score: [0, 2] })), 'Round 1 of 3 · Reed 0 - Cinder 2');
  const hud = new EscortHud();
  hud.update({ view: escort(), myTeam: 2, now: 10000 });
  assert.ok(hud.round.classList.contains('hidden'));
  hud.update({ view: escort({ roundsMax: 2 }), myTeam: 2, now: 10000 });
  assert.ok(!hud.round.classList.contains('hidden'));
});

test('the state line names the role and the cradle state; the ticks mark passed checkpoints and the goal', () => {
  const cases = [
    [escort(), 1, 'Attack · Pushing', 'pushing'],
    [escort({ phase: 2 }), 2, 'Defend · Contested', 'contested'],
    [escort({ phase: 3, overtime: true }), 3, 'Cinder Vow attack · Overtime - Rolling back', 'rolling'],
    [escort({ phase: 4, overtime: true }), 1, 'Attack · Arrived', 'halted'],
    [escort({ phase: 9 }), 1, 'Attack · Halted', 'halted'],
  ];
  for (const [view, me, text, cls] of cases) {
    const hud = new EscortHud();
    hud.update({ view, myTeam: me, now: 10000 });
    assert.equal(hud.state.textContent, text);
    assert.equal(hud.state.className, `eh-state ${cls}`);
  }
  assert.equal(cradleStateText(escort({ setupS: 3, phase: 2 })), 'Setup - no combat');
  const hud = new EscortHud();
  hud.update({ view: escort({ attackersNear: 2, defendersNear: 0, progressPm: 1200 }), myTeam: 1, now: 10000 });
  assert.equal(hud.near.textContent, '2 : 0');
  assert.equal(hud.fill.style.width, '100%');
  const ticks = hud.ticks.children;
  assert.deepEqual(ticks.map((t) => t.textContent), ['A', 'B', '⌂']);
  assert.deepEqual(ticks.map((t) => t.classList.contains('done')), [true, false, false]);
  assert.equal(ticks[2].getAttribute('title'), 'The goal: the Moon Veil shrine');
  assert.ok(page.document.body.classList.contains('eh-on'));
  hud.update({ view: undefined, myTeam: 1, now: 10000 });
  assert.ok(hud.root.classList.contains('hidden'));
  assert.ok(!page.document.body.classList.contains('eh-on'));
});

test('the edge marker shows a cradle behind the player with its distance in cells and hides it in view', () => {
  const cam = { x: 0, y: 0, yaw: 0 };
  const fov = Math.PI / 2;
  assert.equal(escortEdge({ x: 640, y: 10 }, cam, fov), undefined);
  assert.deepEqual(escortEdge({ x: -640, y: 1 }, cam, fov), { side: 'right', arrow: '▶', text: 'Cradle 10 cells' });
  assert.deepEqual(escortEdge({ x: -640, y: -1 }, cam, fov), { side: 'left', arrow: '◀', text: 'Cradle 10 cells' });
  // The angle is brought into -π..π: a yaw past a half turn still sees ahead.
  assert.equal(escortEdge({ x: 640, y: 0 }, { x: 0, y: 0, yaw: 2 * Math.PI }, fov), undefined);
  const hud = new EscortHud();
  hud.update({ view: escort({ x: -1280, y: 5 }), myTeam: 2, now: 10000, cam, fov });
  assert.ok(!hud.edge.classList.contains('hidden'));
  assert.equal(hud.edgeText.textContent, 'Cradle 20 cells');
  assert.equal(hud.edge.dataset.team, '1');
  hud.update({ view: escort({ x: 1280, y: 5 }), myTeam: 2, now: 10000, cam, fov });
  assert.ok(hud.edge.classList.contains('hidden'));
});

test('the cradle moves along its heading for at most 400 ms after a report', () => {
  const e = escort({ x: 100, y: 100, direction: 0, velocity: 50, at: 1000 });
  assert.deepEqual(cradlePosition(e, 1200), { x: 100, y: 110, z: 0 });
  assert.deepEqual(cradlePosition(e, 5000), { x: 100, y: 120, z: 0 });
  assert.deepEqual(cradlePosition(e, 500), { x: 100, y: 100, z: 0 });
  const turned = cradlePosition({ ...e, direction: 1024 }, 1400);
  assert.ok(Math.abs(turned.x - 80) < 1e-9 && Math.abs(turned.y - 100) < 1e-9);
  assert.equal(objectiveClock(61.2), '1:02');
});

test('the match-info line: compact and hidden layouts, the match number and the head line', () => {
  const hud = new EscortHud();
  hud.setInfo('compact', { match: '#4', head: 'Cinder Vow conquers in 0:20', team: 1, urgent: true });
  assert.ok(hud.root.classList.contains('oc'));
  assert.equal(hud.info.match.textContent, '#4');
  assert.equal(hud.info.head.textContent, 'Cinder Vow conquers in 0:20');
  assert.deepEqual([hud.info.head.classList.contains('hidden'), hud.info.head.classList.contains('urgent'), hud.info.head.dataset.team], [false, true, '1']);
  hud.setInfo('hidden', { match: '#4', head: '' });
  assert.deepEqual([hud.root.classList.contains('oc'), hud.root.classList.contains('mi-off')], [false, true]);
  assert.ok(hud.info.head.classList.contains('hidden'));
});
