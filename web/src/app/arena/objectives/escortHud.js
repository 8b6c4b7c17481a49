// The Escort mode's HUD: who attacks, the cradle's state, who stands near
// it, the clock with its setup and overtime, the route bar with its
// checkpoints, the rounds line, and the marker at the screen's edge that
// points to the cradle when it is out of view. Also the cradle's state text
// and its position extrapolated from the last report, which the frame's
// obstacle, the billboards and the minimap share.

import { dom, setAttr, setClass, setText as set } from '../../ui/dom.js';
import { applyInfo, countdown, infoParts, objectiveClock, showClock } from './objectiveHud.js';
import { ESCORT, EscortPhase, escortTexts as T, shortOrder } from './objectivesTable.js';
import { fullName } from '../../../../engine/src/game/matches/ordersTable.js';

const TURN = 4096;
const MAX_EXTRAPOLATE_MS = 400;

const PHASE_WORDS = new Map([
  [EscortPhase.Pushing, 'Pushing'], [EscortPhase.Contested, 'Contested'], [EscortPhase.RollingBack, 'Rolling back'],
  [EscortPhase.Arrived, 'Arrived'],
]);
const PHASE_CLASSES = new Map([
  [EscortPhase.Pushing, 'pushing'], [EscortPhase.Contested, 'contested'], [EscortPhase.RollingBack, 'rolling'],
]);

export function cradleStateText(escort) {
  if (escort.setupS > 0) return 'Setup - no combat';
  const word = PHASE_WORDS.get(escort.phase) ?? 'Halted';
  return escort.overtime && escort.phase !== EscortPhase.Arrived ? `Overtime - ${word}` : word;
}

// Where the cradle is at `now` (the clock of the report's `at`).
export function cradlePosition(escort, now) {
  const t = Math.min(MAX_EXTRAPOLATE_MS, Math.max(0, now - (escort.at ?? now)));
  const theta = ((escort.direction ?? 0) / TURN) * 2 * Math.PI;
  const v = Number(escort.velocity) || 0;
  return { x: escort.x - Math.sin(theta) * v * t / 1000, y: escort.y + Math.cos(theta) * v * t / 1000, z: escort.z };
}

// {text, urgent, setup} of the Escort's clock at `now`.
export function escortClock(escort, now) {
  const a = (now - escort.at) / 1000;
  if (escort.setupS > 0) return { text: T.setup(objectiveClock(Math.max(0, escort.setupS - a))), urgent: false, setup: true };
  if (escort.overtime) return { text: T.overtime, urgent: true, setup: false };
  return { ...countdown(escort, now, ESCORT.urgentS), setup: false };
}

// The rounds line, or '' with a single round.
export function escortRounds(escort) {
  if (!(escort.roundsMax > 1)) return '';
  const first = escort.firstAttackers;
  const other = first === escort.attackers ? escort.defenders : escort.attackers;
  const [a, b] = escort.score ?? [0, 0];
  return T.rounds(escort.round, escort.roundsMax, shortOrder(first), a ?? 0, shortOrder(other), b ?? 0);
}

// The edge marker seen from `cam` {x, y, yaw} with field of view `fov`
// (radians): {side, arrow, text} or undefined while the cradle is in view.
export function escortEdge(cradle, cam, fov) {
  const dx = cradle.x - cam.x;
  const dy = cradle.y - cam.y;
  let angle = Math.atan2(dy, dx) - cam.yaw;
  while (angle > Math.PI) angle -= 2 * Math.PI;
  while (angle < -Math.PI) angle += 2 * Math.PI;
  if (Math.abs(angle) <= fov / 2) return undefined;
  const right = angle > 0;
  return { side: right ? 'right' : 'left', arrow: right ? T.right : T.left, text: T.edge(Math.round(Math.hypot(dx, dy) / ESCORT.cellUnits)) };
}

export class EscortHud {
  lastState = '';
  lastClock = '';
  lastUrgent = false;
  #ticksKey;
  #shown;

  constructor() {
    this.info = infoParts();
    this.round = dom('div.eh-round.hidden');
    this.state = dom('span.eh-state');
    this.near = dom('span.eh-near');
    this.clock = dom('span.eh-clock');
    this.fill = dom('div.eh-fill');
    this.ticks = dom('div.eh-ticks');
    this.cradle = dom('div.eh-cradle', { title: T.cradle }, T.cradleMark);
    this.root = dom('div.escort-hud.hidden', { 'data-escort-hud': '' },
      this.info.head, this.round,
      dom('div.eh-line', null, this.state, this.near, dom('span.eh-clockbox', null, this.info.match, this.clock)),
      dom('div.eh-bar', null, this.fill, this.ticks, this.cradle));
    this.arrow = dom('span.ee-arrow');
    this.edgeText = dom('span.ee-text');
    this.edge = dom('div.escort-edge.hidden', null, this.arrow, this.edgeText);
  }

  setInfo(mode, info) {
    applyInfo(this.root, this.info, mode, info);
  }

  #show(on) {
    if (this.#shown === on) return;
    this.#shown = on;
    this.root.classList.toggle('hidden', !on);
    globalThis.document?.body?.classList.toggle('eh-on', on);
    if (!on) setClass(this.edge, 'hidden', true);
  }

  // {view (the escort record), myTeam, now (its clock), cam {x, y, yaw}, fov}.
  update({ view, myTeam, now, cam, fov }) {
    if (!view?.on) {
      this.#show(false);
      return;
    }
    this.#show(true);
    const attacking = view.attackers === myTeam;
    setAttr(this.root, 'data-team', view.attackers ?? 0);
    this.root.classList.toggle('mine', attacking);

    let role = T.theyAttack(fullName(view.attackers));
    if (attacking) role = T.attack;
    else if (view.defenders === myTeam) role = T.defend;
    const state = T.stateLine(role, cradleStateText(view));
    const stateClass = view.setupS > 0 ? 'halted' : PHASE_CLASSES.get(view.phase) ?? 'halted';
    set(this.state, state);
    setAttr(this.state, 'class', `eh-state ${stateClass}`);
    this.lastState = state;

    const near = view.attackersNear > 0 || view.defendersNear > 0 ? T.near(view.attackersNear, view.defendersNear) : '';
    set(this.near, near);
    setAttr(this.near, 'title', T.nearTitle(fullName(view.attackers), fullName(view.defenders)));

    const clock = escortClock(view, now);
    showClock(this, clock);
    this.clock.classList.toggle('setup', clock.setup);

    const p = Math.min(1000, Math.max(0, Number(view.progressPm) || 0)) / 10;
    const width = `${p}%`;
    if (this.fill.style.width !== width) {
      this.fill.style.width = width;
      this.cradle.style.left = width;
    }
    this.cradle.classList.toggle('contested', view.phase === EscortPhase.Contested);

    const rounds = escortRounds(view);
    set(this.round, rounds);
    this.round.classList.toggle('hidden', !rounds);

    const ticksKey = `${(view.checkpointsPm ?? []).join(',')}|${view.reached}|${view.defenders}`;
    if (ticksKey !== this.#ticksKey) {
      this.#ticksKey = ticksKey;
      this.ticks.replaceChildren(...this.#tickEls(view));
    }

    const edge = cam && Number.isFinite(view.x) ? escortEdge(cradlePosition(view, now), cam, fov) : undefined;
    this.edge.classList.toggle('hidden', !edge);
    if (edge) {
      setAttr(this.edge, 'class', `escort-edge ${edge.side}`);
      setAttr(this.edge, 'data-team', view.attackers ?? 0);
      set(this.arrow, edge.arrow);
      set(this.edgeText, edge.text);
    }
  }

  #tickEls(view) {
    const out = (view.checkpointsPm ?? []).map((pm, i) => {
      const letter = String.fromCharCode(65 + i);
      const tick = dom(`div.eh-tick${i < (view.reached ?? 0) ? '.done' : ''}`, { title: T.checkpoint(letter) }, letter);
      tick.style.left = `${pm / 10}%`;
      return tick;
    });
    const goal = dom('div.eh-tick.goal', { title: T.goal(fullName(view.defenders)) }, T.goalMark);
    goal.style.left = '100%';
    out.push(goal);
    return out;
  }

  dispose() {
    this.root.remove();
    this.edge.remove();
    globalThis.document?.body?.classList.remove('eh-on');
  }
}
