// A whole match in the fake game server's arena, scripted the way a real
// server plays it and driven by what the client sends:
//
//   enterWorld      the entry (`arenaEntry`, the id, the spawn, both players),
//                   the rules, the match record, a short countdown, vitals and
//                   progress; the foe then steps in front of the spawn with
//                   time-stamped `moveState`s.
//   a cast          seen by everyone, its impact on the foe, the hit dealt
//                   (log line, confirmation, experience); then, in a message
//                   of its own, the foe hits back (hurt, log line, vitals).
//   the next move   (a `moveState` with speed, or another cast) after being
//                   hit: the foe's killing blow (death, kill, dead vitals).
//   tappedAtShrine  while dead: raised by the shrine (254), moved into
//                   Elysium, vitals alive.
//   the next move   in Elysium: the match ends (the record Ended with the
//                   first order the victor, then the result).
//   exitWorld       from the arena: the stay's wrap-up.
//
// A place held after a lost socket (heldPlaces.mjs) goes on where it was:
// `resume(session)` gives the new socket the roster, the rules, the match
// record on the same clock, the own vitals as the script left them and the
// foe where it stands, and the script carries on from its stage there.
//
// The own moves are never answered. The client's messages stay in the
// session's `received`, in order; `stage` names how far the script got.
//
//   const site = arenaSite({ arena: SCRIPTED_ARENA });
//   const match = scriptedMatch({ tavern });
//   for (const [type, fn] of Object.entries({ ...tavern, ...match.handlers })) game.handle(type, fn);
import { arenaCells } from '../web/engine/src/fixtures/arena.js';
import { ELYSIUM_CODE } from '../../web/engine/src/world/worldInfo.js';
import { ARENA_PLAYER_ID, SPAWN, enterArenaOrTavern } from './arena.mjs';
import { castAnswers } from './casting.mjs';
import { combatLog, death, expGain, hurt, kill, matchPhase, playerHit, raised } from './events.mjs';
import { arenaRules, progress, vitals } from './hud.mjs';
import { matchEnd, matchPlayer, matchStats, matchStatsDelta, stayWrapup } from './match.mjs';
import { OTHER_ID, walkPath } from './remotes.mjs';
import { playerEntry } from './scripts.mjs';

export const OWN_ORDER = 1;
export const FOE_ID = OTHER_ID;
export const FOE_ORDER = 2;
// Server text is shown as text: the foe's name carries markup characters.
export const FOE_NAME = '<b>Oren</b>';
// The foe steps sideways across the line straight ahead of the spawn and
// stops on it.
export const FOE_PATH = Object.freeze([Object.freeze({ x: 128, y: 400 }), Object.freeze({ x: 160, y: 400 })]);
export const HIT_DEALT = 24;
export const HIT_TAKEN = 45;
export const MAX_HP = 100;
export const SHRINE_RAISER = 254;
// Room C (cells 6..10 of row 8, behind the gateway door) is Elysium here.
export const ELYSIUM_CELLS = Object.freeze([6, 7, 8, 9, 10].map((x) => Object.freeze([x, 8])));
export const ELYSIUM_SPOT = Object.freeze({ x: 608, y: 544, z: 0 });
export const COUNTDOWN_S = 2;
// The seconds left on the match's clock at the entry, and the match's whole
// time: longer than any test takes to walk through the match on a starved
// machine, so that the clock a test watches tick has not already run out.
export const MATCH_SECONDS = 45 * 60;
const TIME_LIMIT = 60 * 60;

// The fixture arena with its Elysium, as arenaSite's `arena` option.
export function scriptedArena() {
  const cells = arenaCells();
  for (const [x, y] of ELYSIUM_CELLS) cells[`${x},${y}`] = { ...cells[`${x},${y}`], special: ELYSIUM_CODE };
  return { cells };
}

const CASTS = ['castProjectile', 'castBolt', 'castTargeted'];

// The own vitals, rested (fatigue counts what is left) and with spell points.
const own = (over) => vitals({ maxHp: MAX_HP, mana: 5000, maxMana: 5000, fatigue: 10000, maxFatigue: 10000, ...over });

export function scriptedMatch({ tavern = {}, playerName = 'Mira', foeName = FOE_NAME, clock } = {}) {
  const seen = castAnswers().handlers;
  const now = clock ?? (() => performance.now());
  let stage = 'outside';
  let walk;
  // The match clock: every record carries the seconds left since the entry,
  // as a server's does, so that a record sent later never turns it back.
  let enteredAt = 0;
  const remaining = () => Math.max(0, MATCH_SECONDS - Math.floor((now() - enteredAt) / 1000));
  const record = { me: { kills: 0, deaths: 0, exp: 0 }, foe: { kills: 0, deaths: 0 } };
  const rows = () => [
    matchPlayer(ARENA_PLAYER_ID, OWN_ORDER, { ...record.me, score: record.me.kills - record.me.deaths, damage: HIT_DEALT }),
    matchPlayer(FOE_ID, FOE_ORDER, { ...record.foe, score: record.foe.kills - record.foe.deaths, damage: HIT_TAKEN }),
  ];
  const list = (session) => ({
    type: 'playerEnterLarge',
    players: [
      playerEntry(ARENA_PLAYER_ID, session.arenaId, { name: playerName, team: OWN_ORDER, class: 2, level: 7 }),
      playerEntry(FOE_ID, session.arenaId, { name: foeName, team: FOE_ORDER, class: 0, level: 7 }),
    ],
  });

  // The foe answers the own cast: its spell, the hurt, the log line and the
  // lowered vitals.
  const hitBack = (session) => {
    session.send(
      { type: 'castBolt', id: FOE_ID, spellId: 10, direction: 2048, pitch: 0 },
      hurt({ attackerId: FOE_ID, damage: HIT_TAKEN, hp: MAX_HP - HIT_TAKEN, victimId: ARENA_PLAYER_ID }),
      combatLog({ kind: 1, otherId: FOE_ID, spellId: 10, amount: HIT_TAKEN }),
      own({ hp: MAX_HP - HIT_TAKEN }),
    );
    stage = 'hurt';
  };

  const slay = (session) => {
    record.me.deaths += 1;
    record.foe.kills += 1;
    session.send(
      hurt({ attackerId: FOE_ID, damage: MAX_HP - HIT_TAKEN, hp: 0, victimId: ARENA_PLAYER_ID }),
      death(ARENA_PLAYER_ID, FOE_ID),
      kill(ARENA_PLAYER_ID, FOE_ID, { spellId: 10 }),
      own({ hp: 0, dead: true }),
      matchStatsDelta({ timeLimit: TIME_LIMIT, remaining: remaining(), players: rows() }),
    );
    stage = 'dead';
  };

  const end = (session) => {
    session.send(
      matchStats({ state: 1, winner: OWN_ORDER, nextMatch: 30, timeLimit: TIME_LIMIT, remaining: 0, players: rows() }),
      matchEnd({ winner: OWN_ORDER, team: OWN_ORDER, combat: HIT_DEALT, total: HIT_DEALT, experience: 1500 + HIT_DEALT, nextLevel: 2000 }),
    );
    stage = 'ended';
  };

  const cast = (type) => (m, session) => {
    if (!session.arenaId) return;
    if (stage === 'hurt') {
      slay(session);
      return;
    }
    if (stage !== 'playing') return;
    seen[type](m, session);
    record.me.exp += HIT_DEALT;
    const foe = walk?.sent.at(-1) ?? FOE_PATH.at(-1);
    session.send(
      { type: 'spellImpact', casterId: ARENA_PLAYER_ID, group: 0, index: 0, spellId: m.spellId, x: foe.x, y: foe.y, z: 40, targetId: FOE_ID, kind: 0 },
      combatLog({ kind: 0, otherId: FOE_ID, spellId: m.spellId, amount: HIT_DEALT }),
      playerHit(FOE_ID),
      expGain({ amount: HIT_DEALT, kind: 0, otherId: FOE_ID }),
    );
    hitBack(session);
  };

  const ownNow = () => ({
    playing: own({ hp: MAX_HP }),
    hurt: own({ hp: MAX_HP - HIT_TAKEN }),
    dead: own({ hp: 0, dead: true }),
    risen: own({ hp: MAX_HP }),
  })[stage] ?? own({ hp: MAX_HP });

  // The foe standing where its walk got to, told to `session`.
  const foeAt = (session, path) => {
    walk?.stop();
    walk = walkPath(session, { id: FOE_ID, path, speed: 40, ...(clock ? { clock } : {}) });
  };

  const handlers = {
    enterWorld: enterArenaOrTavern(tavern, (m, session) => {
      session.place.team = OWN_ORDER;
      enteredAt = now();
      session.send(
        { type: 'arenaEntry' },
        { type: 'playerId', playerId: ARENA_PLAYER_ID },
        { type: 'playerYank', id: ARENA_PLAYER_ID, playerId: ARENA_PLAYER_ID, ...SPAWN },
        list(session),
        arenaRules(0),
        matchStats({ timeLimit: TIME_LIMIT, remaining: MATCH_SECONDS, players: rows() }),
        matchPhase({ phase: 2, countS: COUNTDOWN_S, leftMs: COUNTDOWN_S * 1000 }),
        own({ hp: MAX_HP }),
        progress(),
      );
      stage = 'playing';
      foeAt(session, FOE_PATH);
    }),
    moveState: (m, session) => {
      if (!session.arenaId || !(m.speed > 0)) return;
      if (stage === 'hurt') slay(session);
      else if (stage === 'risen') end(session);
    },
    tappedAtShrine: (m, session) => {
      if (stage !== 'dead') return;
      session.send(
        raised(ARENA_PLAYER_ID, SHRINE_RAISER),
        { type: 'playerYank', id: ARENA_PLAYER_ID, playerId: ARENA_PLAYER_ID, ...ELYSIUM_SPOT },
        own({ hp: MAX_HP }),
      );
      stage = 'risen';
    },
    exitWorld: (m, session) => {
      const arenaId = session.arenaId;
      walk?.stop();
      session.arenaId = 0;
      tavern.exitWorld?.(m, session);
      if (arenaId) {
        session.send(stayWrapup({ arenaId, team: OWN_ORDER, kills: record.me.kills, deaths: record.me.deaths, raises: 0, matches: 1, wins: 1 }));
      }
      stage = 'outside';
    },
    requestAllPlayers: (m, session) => {
      if (session.arenaId) session.send(list(session));
      else tavern.requestAllPlayers?.(m, session);
    },
  };
  for (const type of CASTS) handlers[type] = cast(type);

  // A held place taken back on `session`: the match as it stands.
  const resume = (session) => {
    session.send(
      list(session),
      arenaRules(0),
      matchStats({ timeLimit: TIME_LIMIT, remaining: remaining(), players: rows() }),
      ownNow(),
      progress(),
    );
    const foe = walk?.sent.at(-1) ?? FOE_PATH.at(-1);
    foeAt(session, [{ x: foe.x, y: foe.y }]);
  };

  return {
    handlers,
    resume,
    get stage() {
      return stage;
    },
    // The foe's reports so far.
    get foeMoves() {
      return walk?.sent ?? [];
    },
    stop() {
      walk?.stop();
    },
  };
}
