// The player's own body: each frame the view turns, the body steps through
// the arena with the walker (ladders, crouching, flying, levitation, rune
// launches, footsteps, moving floors), and then the controller decides
// whether to tell the server where it is. Reports carry whole-unit points
// the walker can reach and go out through the `MoveOutbox`; the server stays
// the authority and corrects the body with `playerYank`.
//
// A part of its own, `OwnMovement`, with its own state (the gait, what was
// last reported, the outbox, the predicted launch, the corrections…), made by
// the controller with its ports:
//
//   client, arena, book, character, team   the match's client, the arena's
//                         world, the spell book (or null), the character played
//   sounds                the arena's sounds (footsteps), or null
//   pose                  the own body and view, which the controller owns:
//                         {body, yaw, pitch, crouching}, each read and written
//   input()               the input's movement record this frame
//   held(action)          whether the input holds an action
//   lookKeys(now, dt)     the key look's turn this frame, in degrees
//   lookBy(radians)       the input's look up or down
//   toast(text)           the HUD's toast
//   clock()               page time, for what happens between frames
//   launchRunes()         the rune launcher of the spell objects, or nothing
//   running()             whether the arena still runs
//
// It offers `move` (the frame's step), `flush` (the outbox, before it),
// `report`, `yanked`, `resumePlace`, `useLadder` (the use key at a ladder)
// and `motion` (the gait and what was last sent, for casting and the view).

import {
  CROUCH_HIT_HEIGHT, HIT_HEIGHT, LADDER_REGRAB_MS, TURN_ACCELERATION, TURN_SPEED, adoptReported, arenaSpeedMods, canStandUp,
  climbLadder, directionToYaw, footstep, gaitSpeed, jumpFactor, ladderAhead, launchSpeed, levitatePush, maxWalkDistance,
  moveMods, ownSpeedFactor, reachablePoint, walkerStep, waterSpeedFactor, yawToDirection,
} from '../../../../engine/src/world/walker.js';
import { liftBody } from '../../../../engine/src/world/triggers.js';
import { cellLocation } from '../../../../engine/src/world/worldInfo.js';
import { inSwarm, swarmSway } from '../../../../engine/src/render/viewScale.js';
import { spellProp } from '../../../../engine/src/game/spells/spellBook.js';
import { EffectKind } from '../../../../engine/src/game/spells/spellBookTable.js';
import { statValue } from '../../../../engine/src/rules/vitals.js';
import { MoveOutbox } from './moveOutbox.js';
import { fearOf, frozenAtStart, isConfused } from './input.js';
import { takePorts } from '../../ui/ports.js';

export const MOVEMENT = Object.freeze({
  reportMs: 66,
  slowCap: 16,
  runeSpareMs: 5500,
  launchMs: 1000,
  fullTurn: 4096,
  crouched: 16,
  backwards: 8,
  signKind: 2,
  canRunFatigue: 100,
  ladderToast: 'On Ladder: Space climbs, C climbs down, E (or Forward away from it) lets go',
});

const TURN = 2 * Math.PI;
const STOPPED = Object.freeze({ forward: 0 });

const sameXY = (a, b) => a.x === b.x && a.y === b.y;


function walkerOptions(rules, crouching) {
  return {
    passOperable: false,
    retailSteps: Boolean(rules?.retailSteps),
    waterStepOut: Boolean(rules?.waterStepOut),
    retailThins: !rules?.solidThins,
    crouching,
    autoCrouch: true,
  };
}

const effectIds = (client) => (client.effects ?? []).map((e) => e.spellId);
const bodyHeight = (crouching) => (crouching ? CROUCH_HIT_HEIGHT : HIT_HEIGHT);

function inElysium(arena, body) {
  const cx = Math.floor(body.x / 64);
  const cy = Math.floor(body.y / 64);
  const raw = arena.grid?.fields?.(cx, cy);
  return raw ? cellLocation(raw[8]).kind === 'elysium' : false;
}

// The own body and view that `holder` (the controller) keeps, as the
// movement's `pose`: each of them read and written through to the holder.
export function poseOf(holder) {
  return {
    get body() { return holder.body; },
    set body(body) { holder.body = body; },
    get yaw() { return holder.yaw; },
    set yaw(yaw) { holder.yaw = yaw; },
    get pitch() { return holder.pitch; },
    set pitch(pitch) { holder.pitch = pitch; },
    get crouching() { return holder.crouching; },
    set crouching(on) { holder.crouching = on; },
  };
}

export class OwnMovement {
  static PORTS = Object.freeze([
    'client', 'arena', 'book', 'character', 'team', 'sounds', 'pose', 'input', 'held', 'lookKeys', 'lookBy', 'toast', 'clock', 'launchRunes',
    'running',
  ]);

  #p;
  gait = { forward: 0 };
  turnVel = 0;
  swayWas = { yaw: 0, pitch: 0 };
  ownSpeed = 1;
  slow = false;
  flyingNow = false;
  forwardHeld = false;
  ladderUse = false;
  ladderLeftAt = -Infinity;
  lastStep = { dx: 0, dy: 0 };
  stepTex = undefined;
  pendingLaunch = undefined;
  runeSparedUntil = 0;
  spent = [];
  // Nothing reported yet, so the first frame reports.
  lastSent = { x: NaN, y: NaN, z: NaN, direction: -1, status: -1, speed: -1, at: -Infinity };
  sentBody = { x: NaN, y: NaN };
  corrections = 0;
  moveOut;
  runesSeen = new Set();

  constructor(ports) {
    this.#p = takePorts('The own movement', ports, OwnMovement.PORTS);
    this.moveOut = new MoveOutbox(ports.client.moveLink());
  }

  dispose() {
    this.moveOut.clear();
  }

  // The outbox's turn of the frame, before the step.
  flush(now) {
    this.moveOut.flush(now);
  }

  // The use key next to a ladder: the next step takes or leaves it.
  useLadder() {
    this.ladderUse = true;
  }

  // What casting and the view read of the movement: the gait, the own speed
  // factor, whether the body flies, the last report, the corrections and a
  // predicted launch.
  motion() {
    return {
      gait: this.gait, ownSpeed: this.ownSpeed, flying: this.flyingNow, lastSent: this.lastSent, corrections: this.corrections,
      pendingLaunch: this.pendingLaunch,
    };
  }

  get body() {
    return this.#p.pose.body;
  }

  set body(body) {
    this.#p.pose.body = body;
  }

  get crouching() {
    return this.#p.pose.crouching;
  }

  set crouching(on) {
    this.#p.pose.crouching = on;
  }

  // The record a report would carry for the body now.
  moveRecord() {
    const status = (this.crouching ? MOVEMENT.crouched : 0) + ((this.gait?.forward ?? 0) < 0 ? MOVEMENT.backwards : 0);
    const speed = Math.min(255, Math.max(0, Math.round(Math.max(0, gaitSpeed(this.gait)) / 2)));
    return { direction: yawToDirection(this.#p.pose.yaw), status, speed };
  }

  // Decides and makes a move report; with `capture` the record goes there
  // instead of the outbox. Gives the record reported, or nothing.
  report(now, force = false, capture = undefined) {
    const { arena, client } = this.#p;
    const { direction, status, speed } = this.moveRecord();
    const last = this.lastSent;
    if (!force) {
      const same =
        sameXY(this.body, this.sentBody) &&
        Math.round(this.body.z) === last.z &&
        direction === last.direction &&
        status === last.status &&
        speed > 0 === last.speed > 0;
      if (same || now - last.at < MOVEMENT.reportMs) return undefined;
    }
    const opts = walkerOptions(client.rules, this.crouching);
    const point = reachablePoint(arena, this.body, opts, last);
    if (!point) return undefined;
    this.body = adoptReported(arena, this.body, point, last, this.slow, opts);
    this.sentBody = { x: this.body.x, y: this.body.y };
    const move = { x: point.x, y: point.y, z: point.z, direction, status, speed };
    if (capture) capture(move);
    else this.moveOut.offer(move, now, force);
    this.lastSent = { ...move, z: Math.round(point.z), at: now };
    if (!capture) this.#p.launchRunes()?.reported(this.runeRows(), this.lastSent, bodyHeight(this.crouching));
    return move;
  }

  // The server's correction: the body goes where it says, and nothing is
  // sent back (not even the next unforced report of the same place).
  yanked(x, y, z) {
    this.corrections += 1;
    this.body = { x, y, z, vz: 0, grounded: true, air: false, peak: z };
    this.gait = { ...STOPPED };
    this.lastSent = { ...this.lastSent, x, y, z, at: this.#p.clock() };
    this.sentBody = { x, y };
    this.moveOut.clear();
    this.pendingLaunch = undefined;
  }

  // After a reconnect the client asks where to resume the player's place.
  resumePlace() {
    if (!this.#p.running()) return undefined;
    this.moveOut.clear();
    let captured;
    this.report(this.#p.clock(), true, (move) => {
      captured = move;
    });
    return captured;
  }

  // Uses up the own movement effects of a kind (and a predicted launch).
  spendEffect(kind) {
    const { client, book } = this.#p;
    const ids = effectIds(client).filter((id) => spellProp(book?.get(id), 'effect') === kind);
    let predicted = false;
    if (kind === EffectKind.Expulse && this.pendingLaunch) {
      ids.push(this.pendingLaunch.effectId);
      this.pendingLaunch = undefined;
      predicted = true;
    }
    if (ids.length === 0) return;
    this.spent.push(...ids);
    client.useEffect(kind, ids, predicted);
  }

  // The signs a rune could launch the body from.
  runeRows(now = this.#p.clock()) {
    const { client, team } = this.#p;
    const me = client.arenaPlayerId;
    const spared = this.runeSparedUntil > now;
    const setup = Boolean(client.escort?.on) && client.escort.setupS > 0;
    const rows = [];
    for (const row of client.spellObjects?.values?.() ?? []) {
      if (row.kind !== MOVEMENT.signKind) continue;
      if (spared && row.ownerId !== me) continue;
      if (setup && row.team !== team) continue;
      rows.push(row);
    }
    return rows;
  }

  // Tells the rune launcher of runes that appeared since the last frame (an
  // own rune laid underfoot stays unarmed until the body is reported off
  // it) and of runes that are gone.
  noteRunes() {
    const runes = this.#p.launchRunes();
    const { client } = this.#p;
    if (!runes) return;
    const now = new Set();
    for (const row of client.spellObjects?.values?.() ?? []) {
      if (row.kind !== MOVEMENT.signKind) continue;
      now.add(row.id);
      if (!this.runesSeen.has(row.id)) runes.placed(row, client.arenaPlayerId, this.lastSent, bodyHeight(this.crouching));
    }
    for (const id of this.runesSeen) if (!now.has(id)) runes.gone(id);
    this.runesSeen = now;
  }

  // A launching rune the body walked into throws it before the server says
  // so; the server's own launch then finds the effect already used.
  predictLaunch(now) {
    const runes = this.#p.launchRunes();
    const { client, book, arena } = this.#p;
    this.noteRunes();
    if (!runes || !Number.isFinite(this.lastSent.at) || frozenAtStart(client) || this.pendingLaunch) return;
    const rows = this.runeRows(now);
    if (rows.length === 0) return;
    let level = 0;
    for (const id of effectIds(client)) {
      const spell = book?.get(id);
      if (spellProp(spell, 'effect') === EffectKind.Expulse) level = Math.max(level, spellProp(spell, 'level'));
    }
    const at = { x: Math.round(this.body.x), y: Math.round(this.body.y), z: Math.round(this.body.z) };
    const hit = runes.hit(rows, client.arenaPlayerId, this.lastSent, at, bodyHeight(this.crouching), level);
    if (!hit) return;
    runes.take(hit.rune.id);
    this.report(now, true);
    const speed = launchSpeed(hit.level);
    this.pendingLaunch = {
      speed,
      effectId: hit.effect.id,
      runeId: hit.rune.id,
      until: now + (spellProp(hit.effect, 'duration') || MOVEMENT.launchMs),
    };
    if (this.body.grounded && !this.crouching) {
      this.body = { ...this.body, vz: speed * jumpFactor(arena), grounded: false, air: true };
      this.spendEffect(EffectKind.Expulse);
    }
  }

  // One movement step of `dt` seconds (at most a tenth).
  move(dt, now) {
    const { arena, client, book, character, pose, sounds } = this.#p;
    const rules = client.rules ?? {};
    const vitals = client.vitals ?? {};
    const dead = Boolean(vitals.dead);

    // 1. The arena's rules of motion.
    arena.physics = rules.physics;
    arena.feel = rules.feel;
    if (arena.props) {
      arena.props.on = rules.propCollision !== false;
      arena.props.projectiles = rules.propBlocksProjectiles !== false;
    }

    // 2. What the effects, death and strength do to moving.
    const mods = arenaSpeedMods(arena, moveMods(book, effectIds(client), dead, statValue(character, 'strength'), rules.ghostSpeed));
    this.ownSpeed = ownSpeedFactor(mods, arena.physics);

    // 3. Input.
    const input = this.#p.input();
    const confused = isConfused(client);
    let turn = (this.#p.held('turnRight') ? 1 : 0) - (this.#p.held('turnLeft') ? 1 : 0);
    if (confused) turn = -turn;
    const water = waterSpeedFactor(arena, this.body);
    this.slow = maxWalkDistance(mods, water) < MOVEMENT.slowCap;

    // 4. Turning keys, with their acceleration.
    const target = ((turn * TURN_SPEED) / MOVEMENT.fullTurn) * TURN * (mods.speed ?? 1) * water;
    const accel = (TURN_ACCELERATION / MOVEMENT.fullTurn) * TURN * water * dt;
    this.turnVel += Math.max(-accel, Math.min(accel, target - this.turnVel));
    pose.yaw += this.turnVel * dt;

    // 5. The Druid swarm sways the view; only the change is applied.
    const sway = inSwarm(effectIds(client)) ? swarmSway(now) : { yaw: 0, pitch: 0 };
    pose.yaw += sway.yaw - this.swayWas.yaw;
    pose.pitch += sway.pitch - this.swayWas.pitch;
    this.swayWas = sway;

    // 6. Key look.
    const look = this.#p.lookKeys(now, dt);
    if (look) this.#p.lookBy((look * Math.PI) / 180);

    // 7-8. Ladders.
    const opts = walkerOptions(rules, this.crouching);
    if (this.body.ladder !== undefined && !dead) {
      const climbed = climbLadder(arena, this.body, dt, {
        up: this.#p.held('jump'), down: input.crouch, forward: input.forward, back: input.back, use: this.ladderUse,
      }, pose.yaw);
      this.ladderUse = false;
      this.crouching = false;
      this.body = climbed.body;
      this.gait = { forward: climbed.left ?? 0 };
      if (climbed.left !== undefined) this.ladderLeftAt = now;
      this.forwardHeld = input.forward;
      this.report(now, false);
      return;
    }
    this.ladderUse = false;
    if (this.body.ladder !== undefined) {
      const { ladder, ...rest } = this.body;
      this.body = rest;
    }

    // 9. Crouching and flight.
    const flying = (mods.fly ?? 0) > 0;
    this.flyingNow = flying;
    if (flying) this.crouching = false;
    else if (!this.body.air && input.crouch) this.crouching = true;
    else if (this.crouching && !input.crouch && canStandUp(arena, this.body, opts, this.lastStep.dx, this.lastStep.dy)) {
      this.crouching = false;
    }

    // 10. Levitation: each fresh push forward.
    if (mods.levitate && input.forward && !this.forwardHeld) {
      this.gait = levitatePush(this.gait, mods, water);
      this.spendEffect(EffectKind.Levitate);
    }
    this.forwardHeld = input.forward;

    // 11-12. A predicted launch, and the heading.
    if (this.pendingLaunch && (dead || now > this.pendingLaunch.until)) this.pendingLaunch = undefined;
    const launch = Math.max(mods.launch ?? 0, this.pendingLaunch?.speed ?? 0);
    const fear = fearOf(client);
    const heading = fear ? directionToYaw(fear.heading) : pose.yaw;

    // 13-14. The walker.
    const frozen = frozenAtStart(client);
    const stepped = walkerStep(
      arena,
      { body: this.body, gait: this.gait, crouching: this.crouching },
      { ...input, jump: this.#p.held('jump') && !fear && !frozen, down: flying && input.crouch && !frozen },
      heading,
      dt,
      {
        agility: statValue(character, 'agility'),
        mods,
        canRun: (vitals.fatigue ?? 0) >= MOVEMENT.canRunFatigue || !vitals.maxFatigue,
        opts: walkerOptions(rules, this.crouching),
        launch,
      },
    );
    const next = stepped.walker;
    this.lastStep = { dx: next.body.x - this.body.x, dy: next.body.y - this.body.y };
    this.body = next.body;
    this.gait = next.gait;
    this.crouching = next.crouching;
    if (dead || inElysium(arena, this.body)) this.runeSparedUntil = now + MOVEMENT.runeSpareMs;

    // 15. Effects the step used up, and a rune underfoot.
    if (stepped.launched) this.spendEffect(EffectKind.Expulse);
    else if (!flying && !dead) this.predictLaunch(now);
    if (stepped.jumped && mods.leap !== undefined) this.spendEffect(EffectKind.Leaping);

    // 16. Walking into a ladder takes it.
    const moving = input.forward || input.back || input.left || input.right;
    if (!flying && !dead && moving && now - this.ladderLeftAt > LADDER_REGRAB_MS) {
      const slot = ladderAhead(arena, this.body, pose.yaw);
      if (slot !== undefined) {
        this.body = { ...this.body, ladder: slot, vz: 0 };
        this.gait = { ...STOPPED };
        this.crouching = false;
        this.#p.toast(MOVEMENT.ladderToast);
      }
    }

    // 17. Footsteps.
    const step = footstep(arena.grid, arena.misc, this.body, this.body.grounded, this.stepTex);
    this.stepTex = step.tex;
    if (step.sound && !dead) sounds?.play?.(step.sound);

    // 18. Moving floors carry the body.
    const moves = arena.mechanics?.update(dt, false);
    if (moves?.length) liftBody(this.body, moves);

    // 19. The report, forced on landing.
    this.report(now, stepped.fell !== undefined && !flying);
  }
}
