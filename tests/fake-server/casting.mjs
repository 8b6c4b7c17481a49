// Casting against the fake game server: each cast the page sends is answered
// as the server would, either seen by everyone in the arena (the cast sent
// back under the caster's id) or refused with `castFailed` and a chosen
// reason; a fired ultimate can be refused with `ultimateFailed`. The casts
// themselves are in the session's `received` (`session.of('castProjectile')`).
//
//   const casts = castAnswers();
//   for (const [type, fn] of Object.entries(casts.handlers)) game.handle(type, fn);
//   casts.refuseNext(7);                 // the next cast: "No line of sight."
//   casts.refuseUltimate(7, 30);         // the next ultimate: the team's wait
import { ARENA_PLAYER_ID } from './arena.mjs';

// The page's request types and how the server shows each to everyone.
const SEEN = {
  castProjectile: (m, id) => ({ type: 'castProjectile', id, spellId: m.spellId, x: m.x, y: m.y, z: m.z, direction: m.direction, angle: m.angle }),
  castBolt: (m, id) => ({ type: 'castBolt', id, spellId: m.spellId, direction: m.direction, pitch: m.pitch }),
  castTargeted: (m, id) => ({ type: 'castTargeted', id, spellId: m.spellId, sourceId: id, targetId: m.targetId, direction: m.direction, pitch: m.pitch }),
  castEffect: (m, id) => ({ type: 'castEffect', id, spellId: m.spellId }),
  castWall: (m) => ({ type: 'castWall', spellId: m.spellId, objectId: 1, x: m.x, y: m.y, z: m.z, direction: m.direction }),
  castSign: (m, id) => ({ type: 'castSign', id, spellId: m.spellId, objectId: 1, x: m.x, y: m.y, z: m.z, direction: m.direction, team: m.team }),
  castDispell: (m, id) => ({ type: 'castDispell', id, spellId: m.spellId, objectId: m.objectId, x: 0, y: 0, z: 0 }),
  calledGhost: (m, id) => ({ type: 'calledGhost', playerId: id, targetId: m.targetId, kind: 0 }),
};

export function castAnswers({ playerId = ARENA_PLAYER_ID } = {}) {
  const refusals = [];
  const ultimateRefusals = [];
  const handlers = {};
  for (const [type, seen] of Object.entries(SEEN)) {
    handlers[type] = (m, session) => {
      const refusal = refusals.shift();
      if (refusal) session.send({ type: 'castFailed', spellId: m.spellId, reason: refusal.reason, waitMs: refusal.waitMs });
      else session.send(seen(m, playerId));
    };
  }
  handlers.castUltimate = (m, session) => {
    const refusal = ultimateRefusals.shift();
    if (refusal) session.send({ type: 'ultimateFailed', reason: refusal.code, waitDs: refusal.waitDs });
  };
  return {
    handlers,
    // The next cast is refused with the reason (and, for a cooldown, the
    // wait in milliseconds).
    refuseNext(reason, waitMs = 0) {
      refusals.push({ reason, waitMs });
    },
    refuseUltimate(code, waitDs = 0) {
      ultimateRefusals.push({ code, waitDs });
    },
  };
}
