// Held arena places, kept as the game server keeps them: a player whose
// socket goes while in an arena keeps the place for `holdMs`; the account's
// next sign-in with a ticket hears of it (`heldPlace` in the sign-in batch,
// `signInExtra`), and `resumeSession` takes it back: `resumed` with result
// 1, the arena id of the own body (`playerId`), the body where it last was
// (`playerYank`, at the `resumeAt` of the new socket or the last move of the
// old one), and then `resume(session, place)`, with which the arena tells
// the new socket where its match stands. Past the hold, or with nothing
// held, `resumeSession` is answered with result 0.
//
//   const places = placeHolder(game, { resume: match.resume });
//   game.handle('authenticate', ticketSignIn(state, { extra: places.signInExtra }));
//   game.handle('resumeSession', places.handlers.resumeSession);
import { ARENA_PLAYER_ID, SPAWN } from './arena.mjs';

// Three minutes: the "few minutes" the page promises a player whose place
// was given up, longer than the resume token lives (60 s), so that a page
// reloaded after a crash on a busy machine, signed in afresh and loading the
// arena again, still finds its place.
export const HOLD_MS = 180_000;

const where = (m) => m && { x: m.x, y: m.y, z: m.z };

export function placeHolder(game, { holdMs = HOLD_MS, clock = () => Date.now(), resume = () => {} } = {}) {
  const held = new Map();
  // The place held for the account, if still held.
  const heldFor = (username) => {
    const place = held.get(username);
    if (place && clock() - place.since >= holdMs) held.delete(username);
    return held.get(username);
  };
  game.onClose((session) => {
    const { place } = session;
    if (!session.username || !session.arenaId || place?.arenaId !== session.arenaId) return;
    const last = session.received.findLast((m) => m.type === 'moveState' || m.type === 'resumeAt');
    held.set(session.username, { ...place, at: where(last) ?? place.at ?? SPAWN, since: clock() });
    session.arenaId = 0;
  });
  return {
    heldFor,
    // The sign-in batch's news of a held place: only for a sign-in with a
    // ticket; a token's resume asks for the place in the same batch.
    signInExtra(session, message) {
      const place = message.type === 'authenticate' ? heldFor(session.username) : undefined;
      return place ? [{ type: 'heldPlace', arenaId: place.arenaId, team: place.team, name: place.name }] : [];
    },
    handlers: {
      resumeSession: (m, session) => {
        const place = heldFor(session.username);
        if (!place) {
          session.send({ type: 'resumed', result: 0, arenaId: 0, team: 0, arenaPlayerId: 0, playerId: session.playerId ?? 0 });
          return;
        }
        held.delete(session.username);
        const { since, ...kept } = place;
        const at = where(session.received.findLast((r) => r.type === 'resumeAt')) ?? kept.at;
        const id = kept.arenaPlayerId ?? ARENA_PLAYER_ID;
        session.arenaId = kept.arenaId;
        session.place = { ...kept, at };
        session.send(
          { type: 'resumed', result: 1, arenaId: kept.arenaId, team: kept.team, arenaPlayerId: id, playerId: session.playerId ?? 0 },
          { type: 'playerId', playerId: id },
          { type: 'playerYank', id, playerId: id, ...at },
        );
        resume(session, session.place);
      },
    },
  };
}
