// What the fake game server says during a match, each a message to send on
// cue (`session.send(combatLog({ kind: 0, otherId: 7, amount: 12 }))`):
// combat-log entries, confirmed hits, hurts, deaths and kills, raises,
// experience, pools, spell objects, statuses, ultimates, Escort and
// Warfront events and match phases.

export const combatLog = ({ kind = 0, otherId = 0, spellId = 0, amount = 0, flags = 0, power = 0, exp = 0 } = {}) =>
  ({ type: 'combatLog', kind, otherId, spellId, amount, flags, power, exp });

// The server confirms the player's spell hit `victimId`.
export const playerHit = (victimId) => ({ type: 'playerHit', victimId, deaths: 0, kills: 0, dead: 0 });

export const hurt = ({ attackerId = 0, damage = 0, power = 0, hp = 0, victimId = 0 } = {}) =>
  ({ type: 'updateHealth', attackerId, damage, power, hp, victimId });

export const death = (victimId, killerId) => ({ type: 'playerDeath', victimId, killerId });

export const kill = (victimId, killerId, { spellId = 0, cause = 0 } = {}) => ({ type: 'kill', victimId, killerId, spellId, cause });

export const raised = (targetId, sourceId, flag = 0) => ({ type: 'playerResurrect', targetId, sourceId, flag });

export const expGain = ({ amount = 0, kind = 0, otherId = 0, gapPct = 0 } = {}) => ({ type: 'expGain', amount, kind, otherId, gapPct });

export const biasedPool = ({ id = 1, team = 0, bias = 0, amount = 0, playerId = 0 } = {}) => ({ type: 'biasedPool', id, team, bias, amount, playerId });

// [{id, kind (1 wall, 2 rune), state, owner, spellId, x, y, z, ...}].
export const spellObjects = (objects) => ({ type: 'spellObjects', objects });

export const spellStatus = (fields) => ({ type: 'spellStatus', ...fields });

// The own ultimate: chosen `ultimate`, `charge` in tenths of a percent,
// flags Ready 1, Off 2, WindingUp 4, TeamWait 8.
export const ultimateState = ({ ultimate = 2, flags = 0, charge = 0, teamWaitDs = 0 } = {}) =>
  ({ type: 'ultimateState', ultimate, flags, charge, teamWaitDs, used: 0, choice: 0 });

export const ultimateCast = ({ casterId, ultimate, phase = 0, team = 0, x = 0, y = 0, z = 0, radius = 0, durationMs = 0, targetId = 0, count = 0 }) =>
  ({ type: 'ultimateCast', casterId, ultimate, phase, team, x, y, z, direction: 0, radius, durationMs, targetId, otherId: 0, count });

// Phase 1 or 2 counts to the start `leftMs` away (counting the last
// `countS` seconds), 3 is the start, 4 the match's last `leftMs`.
export const matchPhase = ({ phase, countS = 10, leftMs = 0, match = 1, waitS = 0, guardMs = 0 }) =>
  ({ type: 'matchPhase', phase, waitS, countS, leftMs, match, guardMs });
