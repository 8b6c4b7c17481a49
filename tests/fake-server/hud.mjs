// What the fake game server says to the arena's HUD: vitals, progress,
// effects and chat lines, each a message to send on cue
// (`session.send(vitals({ hp: 35 }))`), the arena rules of a free for all,
// and entry handlers that greet the player with vitals and progress after
// the arena's own entry. Chat the page sends is in the session's `received`
// (`session.of('chat')`).
import { ARENA_PLAYER_ID, arenaHandlers } from './arena.mjs';

const bit = (on, value) => (on ? value : 0);

// The vitals message; spell points and fatigue in hundredths.
export function vitals({
  hp = 80, maxHp = 100, mana = 2500, maxMana = 5000, fatigue = 0, maxFatigue = 10000, ley = 10, respawnMs = 0,
  dead = false, inPool = false, running = false, invulnerable = false, god = false,
} = {}) {
  const flags = bit(dead, 1) | bit(inPool, 4) | bit(running, 16) | bit(invulnerable, 32) | bit(god, 128);
  return { type: 'vitals', hp, maxHp, mana, maxMana, fatigue, maxFatigue, flags, ley, respawnMs };
}

export function progress({ level = 7, experience = 1500, levelStart = 1000, nextLevel = 2000, realLevel, statPoints = 0 } = {}) {
  const m = { type: 'progress', level, spellPicks: 0, statPoints, spellLevel: level, experience, levelStart, nextLevel, maxHp: 100, maxMana: 50 };
  if (realLevel) m.sync = { realLevel };
  return m;
}

// [{spellId, remainingMs}].
export const effects = (list) => ({ type: 'effects', effects: list });

// A chat line: from 0 is the system ("[System] " in front, as the server
// writes it), chat type 0 all, 2 team, 3 whisper.
export function chatLine(from, text, chatType = 0) {
  return { type: 'chat', from, target: 0, chatType, text: from === 0 ? `[System] ${text}` : text };
}

// Default rules, with the rule bits given (32: no teams, a free for all).
export function arenaRules(rules = 0) {
  return {
    type: 'arenaRules', ghostSpeed: 0, flags: 0, callDeadS: 5, shrineRange: 0, rules, gravityPm: 1000, jumpPm: 1000,
    projectileGravityPm: 1000, callAgainS: 20, lookPitchDeg: 30, speedPm: 1000, healAim1: 0, mindWalls1: 0, hitRadius: 0,
    hitRadiusCrouch: 0, poolBrakePm: 0, airControlPm: 0, feelFlags: 0, supportRadius1: 0, ffaRefillS: 0,
  };
}

// The arena's handlers with the HUD's greeting after an arena entry: the
// given vitals and progress (and rules, for a free for all), and any other
// players `others` ([{playerId, name, team}]).
export function hudArenaHandlers({ tavern, playerName, greet = () => [vitals(), progress()], others = [] } = {}) {
  const handlers = arenaHandlers({ tavern, playerName });
  const enter = handlers.enterWorld;
  return {
    ...handlers,
    enterWorld: (m, session) => {
      enter(m, session);
      if (m.worldId === 255 || m.worldId === 0) return;
      if (others.length) {
        session.send({ type: 'playerEnterLarge', players: others.map((p) => ({ class: 0, level: 5, opLevel: 0, look: 1, skin: 0, team: 1, worldId: m.worldId, ...p })) });
      }
      const greeting = greet(m);
      if (greeting.length) session.send(...greeting);
    },
  };
}

export { ARENA_PLAYER_ID };
