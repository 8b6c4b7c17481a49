// Where the other players' bodies are drawn. The game client's play-out
// buffer places every body it can; a body it cannot place (interpolation off,
// a word without time, no track yet) eases toward its last report instead.
// The buffer takes the server's remote-motion settings when the arena starts,
// when the client configuration answers and every two minutes; an ask that
// got no answer (a slow server or a busy machine let it time out) is made
// again after five seconds, not left for two minutes without the settings.

import { askClientConfig, remoteMotionSettings } from '../services/clientConfig.js';
import { BODY_SNAP_DISTANCE, GOBLIN_SNAP_DISTANCE } from '../../../engine/src/rules/remoteMotion.js';
import { takePorts } from '../ui/ports.js';

const EASE_RATE = 14;
const MAX_STEP_S = 0.1;
export const CLIENT_CONFIG_EVERY_MS = 120000;
export const CLIENT_CONFIG_RETRY_MS = 5000;

// Moves `shown` (mutated, or made when missing) toward the report `to`: a
// jump when there is nothing shown yet or the gap is beyond `snap`, else the
// fraction min(1, 14 × dt) of the way.
export function easeToward(shown, to, dt, snap = BODY_SNAP_DISTANCE) {
  if (!shown || Math.hypot(to.x - shown.x, to.y - shown.y) > snap) return { x: to.x, y: to.y, z: to.z };
  const f = Math.min(1, EASE_RATE * Math.min(MAX_STEP_S, Math.max(0, dt)));
  shown.x += (to.x - shown.x) * f;
  shown.y += (to.y - shown.y) * f;
  shown.z += (to.z - shown.z) * f;
  return shown;
}

// A part of its own, `RemotePlayers`, made by the controller with its
// ports:
//
//   client                   the game client (players, motion, arenaEvents)
//   running()                whether the arena runs
//   clientConfigAnswered()   the client configuration answered (the renderer choice decides again)
//
// It alone keeps where each remote body is drawn this frame; the other
// parts read it through `shownAt` and drop a body that died or left
// through `forget`. `now`: the page time the frames run on (the refresh
// every two minutes is driven by the frames, so nothing of it outlives the
// controller); `load` replaces the page's configuration loader (tests).
export class RemotePlayers {
  static PORTS = Object.freeze(['client', 'running', 'clientConfigAnswered']);

  #p;
  #shown = new Map();
  #load;
  #configAt;
  // Whether the last ask was answered (until one is, the first counts as answered).
  #answered = true;

  constructor(ports, { now, load = askClientConfig }) {
    this.#p = takePorts('The remote players', ports, RemotePlayers.PORTS);
    this.#load = load;
    this.#configAt = now;
    this.#configureMotion();
    this.#refreshClientConfig();
  }

  #configureMotion() {
    this.#p.client.motion.configure(remoteMotionSettings());
  }

  #refreshClientConfig() {
    this.#load().then((answered) => {
      this.#answered = answered !== false;
      if (!this.#p.running()) return;
      this.#p.clientConfigAnswered();
      this.#configureMotion();
    });
  }

  // Every two minutes of frames, the client configuration again; five
  // seconds after an ask that got no answer.
  clientConfigTick(now) {
    const every = this.#answered ? CLIENT_CONFIG_EVERY_MS : CLIENT_CONFIG_RETRY_MS;
    if (!(now - this.#configAt >= every)) return;
    this.#configAt = now;
    this.#refreshClientConfig();
  }

  // Where the remote body `id` is drawn this frame, or nothing.
  shownAt(id) {
    return this.#shown.get(id);
  }

  // Every shown body by id (the debug view's).
  shownBodies() {
    return this.#shown;
  }

  // A body that died or left is placed afresh when it is seen again.
  forget(id) {
    this.#shown.delete(id);
  }

  // Places every placed remote body for this frame; answers the placed
  // players. `now` is the play-out buffer's clock.
  placeRemotes(now, dt) {
    const client = this.#p.client;
    const motion = client.motion;
    const shown = this.#shown;
    const placed = [];
    for (const p of client.players.values()) {
      if (!p.placed || p.id === client.arenaPlayerId) continue;
      placed.push(p);
      const was = shown.get(p.id);
      const at = motion.sample(p.id, now, was);
      if (at) {
        shown.set(p.id, at);
        continue;
      }
      const snap = client.arenaEvents?.goblin?.id === p.id ? GOBLIN_SNAP_DISTANCE : BODY_SNAP_DISTANCE;
      const eased = easeToward(was, p, dt, snap);
      if (eased !== was) shown.set(p.id, eased);
    }
    if (shown.size > placed.length) {
      for (const id of shown.keys()) if (!client.players.get(id)?.placed) shown.delete(id);
    }
    return placed;
  }
}
