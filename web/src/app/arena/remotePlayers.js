// Where the other players' bodies are drawn. The game client's play-out
// buffer places every body it can; a body it cannot place (interpolation off,
// a word without time, no track yet) eases toward its last report instead.
// The buffer takes the server's remote-motion settings when the arena starts,
// when the client configuration answers and every two minutes; an ask that
// got no answer (a slow server or a busy machine let it time out) is made
// again after five seconds, not left for two minutes without the settings.

import { askClientConfig, remoteMotionSettings } from '../services/clientConfig.js';
import { BODY_SNAP_DISTANCE, GOBLIN_SNAP_DISTANCE } from '../../../engine/src/rules/remoteMotion.js';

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

// `now`: the page time the frames run on. The refresh every two minutes is
// driven by the frames, so nothing of it outlives the controller.
export function initRemotePlayers(c, now, load = askClientConfig) {
  c.shown ??= new Map();
  c.configLoad = load;
  c.configAt = now;
  c.configureMotion();
  c.refreshClientConfig();
}

export const remotePlayersMethods = {
  configureMotion() {
    this.o.client.motion.configure(remoteMotionSettings());
  },

  refreshClientConfig() {
    this.configLoad().then((answered) => {
      this.configAnswered = answered !== false;
      if (!this.running) return;
      this.clientConfigAnswered?.();
      this.configureMotion();
    });
  },

  // Every two minutes of frames, the client configuration again; five
  // seconds after an ask that got no answer.
  clientConfigTick(now) {
    const every = this.configAnswered === false ? CLIENT_CONFIG_RETRY_MS : CLIENT_CONFIG_EVERY_MS;
    if (!(now - this.configAt >= every)) return;
    this.configAt = now;
    this.refreshClientConfig();
  },

  // Places every placed remote body for this frame in `shown`; answers the
  // placed players. `now` is the play-out buffer's clock.
  placeRemotes(now, dt) {
    const client = this.o.client;
    const motion = client.motion;
    const placed = [];
    for (const p of client.players.values()) {
      if (!p.placed || p.id === client.arenaPlayerId) continue;
      placed.push(p);
      const was = this.shown.get(p.id);
      const at = motion.sample(p.id, now, was);
      if (at) {
        this.shown.set(p.id, at);
        continue;
      }
      const snap = client.arenaEvents?.goblin?.id === p.id ? GOBLIN_SNAP_DISTANCE : BODY_SNAP_DISTANCE;
      const eased = easeToward(was, p, dt, snap);
      if (eased !== was) this.shown.set(p.id, eased);
    }
    if (this.shown.size > placed.length) {
      for (const id of this.shown.keys()) if (!client.players.get(id)?.placed) this.shown.delete(id);
    }
    return placed;
  },
};
