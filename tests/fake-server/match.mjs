// What the fake game server says about the match, each a message to send on
// cue (`session.send(matchStats({ remaining: 300 }))`): the match record and
// its deltas, the pre-match phase, the end with the result, personal bests,
// fun-experience results and the stay's wrap-up. Fields left out go on the
// wire as zeros.
//
// `matchArenaHandlers` wraps the HUD arena's handlers so that leaving the
// arena (`exitWorld`) answers with a stay wrap-up, as the server does.
import { ARENA_PLAYER_ID } from './arena.mjs';
import { hudArenaHandlers } from './hud.mjs';

// A player row of the match record.
export const matchPlayer = (id, team, over = {}) => ({
  id, team, class: 0, level: 7, flags: 0, ultimates: 0, ping: 40, kills: 0, deaths: 0, raises: 0, score: 0,
  damage: 0, healing: 0, shrine: 0, shrinesDestroyed: 0, pools: 0, exp: 0, ...over,
});

// A conquest match of 15 minutes with the own player and one other, three
// normal shrines at full health.
export function matchStats(over = {}) {
  return {
    type: 'matchStats', state: 0, winner: 0, countdown: 0, flags: 0, timeLimit: 900, remaining: 600, killLimit: 0,
    nextMatch: 0, match: 3, godLevel: 0, godMinLevel: 0,
    shrines: [1, 2, 3].map((team) => ({ team, bias: 100, kind: 0 })),
    players: [matchPlayer(ARENA_PLAYER_ID, 1)],
    ...over,
  };
}

// Changed player rows only; the rest stays as the last full record.
export const matchStatsDelta = (over = {}) => ({ ...matchStats(over), type: 'matchStatsDelta' });

// The match ended: the record turns Ended, then the result.
export function matchEnd(over = {}) {
  return {
    type: 'matchEnd', winner: 1, reason: 1, team: 1, flags: 0, nextMatch: 30, match: 3, secondsPlayed: 600, timeLimit: 900,
    level: 7, combat: 120, objective: 80, bonus: 0, total: 200, experience: 5000, nextLevel: 6000, victory: 0, ...over,
  };
}

export const personalBest = (bests, over = {}) => ({ type: 'personalBest', arenaId: 5, slot: 2, match: 3, entry: 1, bests, ...over });

export const funExpResults = (rows, over = {}) => ({ type: 'funExpResults', match: 3, flags: 0, mine: 0, title: '', rows, ...over });

// The stay's wrap-up (flags bit 0 = a running snapshot, not the exit's).
export function stayWrapup(over = {}) {
  return {
    type: 'stayWrapup', flags: 0, arenaId: 5, team: 1, class: 2, levelFrom: 7, level: 7, matches: 2, wins: 1,
    seconds: 1500, experience: 5200, combat: 150, objective: 50, bonus: 0, total: 200, nextLevel: 6000,
    kills: 4, deaths: 2, raises: 1, score: 2, arenaName: 'Ring of Stones',
    players: [{ id: ARENA_PLAYER_ID, team: 1, class: 2, level: 7, flags: 4, kills: 4, deaths: 2, raises: 1, score: 2, exp: 200, seconds: 1500, name: 'Mira' }],
    ...over,
  };
}

// The HUD arena's handlers; leaving answers with `wrapup()` (a stay
// wrap-up) when one is given.
export function matchArenaHandlers({ wrapup, ...options } = {}) {
  const handlers = hudArenaHandlers(options);
  const exit = handlers.exitWorld;
  return {
    ...handlers,
    exitWorld: (m, session) => {
      const inArena = Boolean(session.arenaId);
      exit(m, session);
      const w = inArena ? wrapup?.() : undefined;
      if (w) session.send(w);
    },
  };
}
