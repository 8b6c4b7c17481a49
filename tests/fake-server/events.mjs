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

// The Escort: the cradle at (x, y, z) heading `direction` (4,096 to a turn)
// at `velocity` units a second, `state` Pushing 1, Contested 2, RollingBack
// 3, Arrived 4; `event` Start 1, Checkpoint 2, Arrived 3, Overtime 4, Swap
// 5, Begin 8, Countdown 9 with its `eventIndex`; flags On 1, Overtime 2,
// Setup 16 (`setupS` counts only with it).
export const escortState = ({
  flags = 1, state = 1, event = 0, eventIndex = 0, attackers = 1, defenders = 2, attackersNear = 0, defendersNear = 0,
  x = 0, y = 0, z = 0, direction = 0, progressPm = 0, velocity = 0, remainingS = 600, radius = 192, reached = 0,
  round = 1, roundsMax = 1, firstAttackers = 1, scoreFirst = 0, scoreSecond = 0, setupS = 0, checkpointsPm = [],
} = {}) => ({
  type: 'escortState', flags, state, event, eventIndex, attackers, defenders, attackersNear, defendersNear, x, y, z, direction,
  progressPm, velocity, remainingS, radius, reached, round, roundsMax, firstAttackers, scoreFirst, scoreSecond, setupS,
  checkpointsPm: checkpointsPm.map((pm) => ({ pm })),
});

// A Warfront stone: owner and capturer orders, `meter` 0..100, `state`
// Capturing 1, Draining 2, Contested 3, `presence` bit n for order n.
export const waystone = ({ id = 'mill', name = 'The Mill', owner = 0, capturer = 0, meter = 0, presence = 0, state = 0, x = 0, y = 0, z = 0, radius = 192 } = {}) =>
  ({ owner, capturer, meter, presence, state, x, y, z, radius, id, name });

// The Warfront (flags On 1, Ended 2) with `event` Start 1, Captured 2,
// Neutralised 3, UnderAttack 4, AllStones 5, ShrineFallen 6, ShrineRelit 7,
// NoGround 8, Eliminated 9, VictoryNear 10, GroundRegained 11 of
// `eventTeam` at stone index `eventStone`.
export const epicState = ({
  flags = 1, event = 0, eventTeam = 0, eventStone = 0, remainingS = 900, scoreLimit = 500, scores = [0, 0, 0],
  bases = [0, 0, 0], biases = [0, 0, 0], eliminated = 0, noGround = 0, stones = [],
} = {}) => ({
  type: 'epicState', flags, event, eventTeam, eventStone, remainingS, scoreLimit,
  scoreCinder: scores[0], scoreVeil: scores[1], scoreReed: scores[2],
  baseCinder: bases[0], baseVeil: bases[1], baseReed: bases[2],
  biasCinder: biases[0], biasVeil: biases[1], biasReed: biases[2],
  eliminated, noGround, stones: stones.map((s) => waystone(s)),
});

// Marks on the ground landing `msLeft` from now: kind 2 a pulse of the
// monster `targetId`, any other kind a meteor aimed at `targetId`.
export const eventMarks = (marks) => ({
  type: 'eventMarks',
  marks: marks.map(({ kind = 1, targetId = 0, radius = 96, x = 0, y = 0, z = 0, msLeft = 3000 }) => ({ kind, targetId, radius, x, y, z, msLeft })),
});
