// Written by web/build/wireDecoders.mjs from serverMessages.js; do not edit.
// Each decoder reads one server message's payload, held in b[p, end), whose
// length the caller has checked against the message's fixed part, and gives
// the message record: its type, the head byte's field, then its fields in
// wire order, as decodeServerPayload's table walk would.

import { isZeroAt, textAt, unpackZ12, unpackZ12c } from './codec.js';

function record0(b, p) {
  return { name: textAt(b, p, p + 12), playerId: ((b[p + 12] << 24 | b[p + 13] << 16) >> 16), worldId: b[p + 14], team: b[p + 15], class: b[p + 16], level: b[p + 17], opLevel: b[p + 18], look: b[p + 19], skin: b[p + 20] };
}

function record1(b, p) {
  return { arenaId: b[p], gameName: textAt(b, p + 2, p + 22), gridName: textAt(b, p + 22, p + 32), founder: textAt(b, p + 32, p + 42), shortName: textAt(b, p + 42, p + 52) };
}

function record2(b, p) {
  return { id: b[p], team: b[p + 1], bias: b[p + 2], power: b[p + 5] };
}

function record3(b, p) {
  return { wire: b[p] };
}

function record4(b, p) {
  return { id: b[p] };
}

function record5(b, p) {
  return { kind: b[p], flags: b[p + 1], id: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), name: textAt(b, p + 8, p + 40), tag: textAt(b, p + 40, p + 48), text: textAt(b, p + 48, p + 168) };
}

function record6(b, p) {
  return { name: textAt(b, p, p + 60), level: ((b[p + 60] << 24 | b[p + 61] << 16 | b[p + 62] << 8 | b[p + 63]) >>> 0), experience: ((b[p + 64] << 24 | b[p + 65] << 16 | b[p + 66] << 8 | b[p + 67]) >>> 0) };
}

function record7(b, p) {
  return { kind: b[p], team: b[p + 1], flags: b[p + 2], place: b[p + 3], exp: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), matches: (b[p + 8] << 8 | b[p + 9]), name: textAt(b, p + 12, p + 28) };
}

function record8(b, p) {
  return { name: textAt(b, p, p + 12), tag: textAt(b, p + 12, p + 20), guild: textAt(b, p + 20, p + 52) };
}

function record9(b, p) {
  return { kind: b[p], flags: b[p + 1], class: b[p + 2], level: b[p + 3], id: (b[p + 4] << 8 | b[p + 5]), count: (b[p + 6] << 8 | b[p + 7]), at: ((b[p + 8] << 24 | b[p + 9] << 16 | b[p + 10] << 8 | b[p + 11]) >>> 0), experience: ((b[p + 12] << 24 | b[p + 13] << 16 | b[p + 14] << 8 | b[p + 15]) >>> 0), kills: ((b[p + 16] << 24 | b[p + 17] << 16 | b[p + 18] << 8 | b[p + 19]) >>> 0), botKills: ((b[p + 20] << 24 | b[p + 21] << 16 | b[p + 22] << 8 | b[p + 23]) >>> 0), deaths: ((b[p + 24] << 24 | b[p + 25] << 16 | b[p + 26] << 8 | b[p + 27]) >>> 0), raises: ((b[p + 28] << 24 | b[p + 29] << 16 | b[p + 30] << 8 | b[p + 31]) >>> 0), matches: ((b[p + 32] << 24 | b[p + 33] << 16 | b[p + 34] << 8 | b[p + 35]) >>> 0), wins: ((b[p + 36] << 24 | b[p + 37] << 16 | b[p + 38] << 8 | b[p + 39]) >>> 0), seconds: ((b[p + 40] << 24 | b[p + 41] << 16 | b[p + 42] << 8 | b[p + 43]) >>> 0), name: textAt(b, p + 44, p + 76), tag: textAt(b, p + 76, p + 84), by: textAt(b, p + 84, p + 96) };
}

function record10(b, p) {
  return { arenaId: b[p], modes: b[p + 1], flags: b[p + 2], title: textAt(b, p + 4, p + 44) };
}

function record11(b, p) {
  return { id: b[p], pct: b[p + 1] };
}

function record12(b, p) {
  return { stone: b[p], x: ((b[p + 1] << 24 | b[p + 2] << 16) >> 16), y: ((b[p + 3] << 24 | b[p + 4] << 16) >> 16), z: ((b[p + 5] << 24 | b[p + 6] << 16) >> 16) };
}

function record13(b, p) {
  return { owner: b[p], capturer: b[p + 1], meter: b[p + 2], presence: b[p + 3], state: b[p + 4], x: ((b[p + 5] << 24 | b[p + 6] << 16) >> 16), y: ((b[p + 7] << 24 | b[p + 8] << 16) >> 16), z: ((b[p + 9] << 24 | b[p + 10] << 16) >> 16), radius: (b[p + 11] << 8 | b[p + 12]), id: textAt(b, p + 13, p + 25), name: textAt(b, p + 25, p + 49) };
}

function record14(b, p) {
  return { spellId: ((b[p] << 24 | b[p + 1] << 16) >> 16), remainingMs: ((b[p + 2] << 24 | b[p + 3] << 16 | b[p + 4] << 8 | b[p + 5]) >>> 0) };
}

function record15(b, p) {
  return { id: b[p], flags: b[p + 1], height: ((b[p + 2] << 24 | b[p + 3] << 16) >> 16), position: (b[p + 4] << 8 | b[p + 5]), hold: ((b[p + 6] << 24 | b[p + 7] << 16 | b[p + 8] << 8 | b[p + 9]) >>> 0) };
}

function record16(b, p) {
  return { playerId: ((b[p] << 24 | b[p + 1] << 16) >> 16), where: b[p + 2], team: b[p + 3], class: b[p + 4], level: b[p + 5], flags: b[p + 6], realLevel: b[p + 7], name: textAt(b, p + 8, p + 20) };
}

function record17(b, p) {
  return { team: b[p], bias: b[p + 1], kind: b[p + 2] };
}

function record18(b, p) {
  return { id: b[p], team: b[p + 1], class: b[p + 2], level: b[p + 3], flags: b[p + 4], ultimates: b[p + 5], ping: (b[p + 6] << 8 | b[p + 7]), kills: (b[p + 8] << 8 | b[p + 9]), deaths: (b[p + 10] << 8 | b[p + 11]), raises: (b[p + 12] << 8 | b[p + 13]), score: ((b[p + 14] << 24 | b[p + 15] << 16) >> 16), damage: ((b[p + 16] << 24 | b[p + 17] << 16 | b[p + 18] << 8 | b[p + 19]) >>> 0), healing: ((b[p + 20] << 24 | b[p + 21] << 16 | b[p + 22] << 8 | b[p + 23]) >>> 0), shrine: (b[p + 24] << 8 | b[p + 25]), shrinesDestroyed: b[p + 26], pools: b[p + 27], exp: ((b[p + 28] << 24 | b[p + 29] << 16 | b[p + 30] << 8 | b[p + 31]) >>> 0) };
}

function record19(b, p) {
  return { id: b[p], team: b[p + 1], class: b[p + 2], level: b[p + 3], flags: b[p + 4], kills: (b[p + 6] << 8 | b[p + 7]), deaths: (b[p + 8] << 8 | b[p + 9]), raises: (b[p + 10] << 8 | b[p + 11]), score: ((b[p + 12] << 24 | b[p + 13] << 16) >> 16), damage: ((b[p + 14] << 24 | b[p + 15] << 16 | b[p + 16] << 8 | b[p + 17]) >>> 0), healing: ((b[p + 18] << 24 | b[p + 19] << 16 | b[p + 20] << 8 | b[p + 21]) >>> 0), exp: ((b[p + 22] << 24 | b[p + 23] << 16 | b[p + 24] << 8 | b[p + 25]) >>> 0), seconds: ((b[p + 26] << 24 | b[p + 27] << 16 | b[p + 28] << 8 | b[p + 29]) >>> 0), name: textAt(b, p + 30, p + 42) };
}

function record20(b, p) {
  return { position: (b[p] << 8 | b[p + 1]), name: textAt(b, p + 2, p + 14), class: b[p + 14], level: b[p + 15], team: b[p + 16], flags: b[p + 17], experience: ((b[p + 18] << 24 | b[p + 19] << 16 | b[p + 20] << 8 | b[p + 21]) >>> 0), kills: ((b[p + 22] << 24 | b[p + 23] << 16 | b[p + 24] << 8 | b[p + 25]) >>> 0), deaths: ((b[p + 26] << 24 | b[p + 27] << 16 | b[p + 28] << 8 | b[p + 29]) >>> 0), botKills: ((b[p + 30] << 24 | b[p + 31] << 16 | b[p + 32] << 8 | b[p + 33]) >>> 0), botDeaths: ((b[p + 34] << 24 | b[p + 35] << 16 | b[p + 36] << 8 | b[p + 37]) >>> 0), raises: ((b[p + 38] << 24 | b[p + 39] << 16 | b[p + 40] << 8 | b[p + 41]) >>> 0), matches: ((b[p + 42] << 24 | b[p + 43] << 16 | b[p + 44] << 8 | b[p + 45]) >>> 0), wins: ((b[p + 46] << 24 | b[p + 47] << 16 | b[p + 48] << 8 | b[p + 49]) >>> 0), losses: ((b[p + 50] << 24 | b[p + 51] << 16 | b[p + 52] << 8 | b[p + 53]) >>> 0), draws: ((b[p + 54] << 24 | b[p + 55] << 16 | b[p + 56] << 8 | b[p + 57]) >>> 0) };
}

function record21(b, p) {
  return { slot: b[p], class: b[p + 1], level: b[p + 2], team: b[p + 3], name: textAt(b, p + 4, p + 16), rank: (b[p + 16] << 8 | b[p + 17]), classRank: (b[p + 18] << 8 | b[p + 19]), since: ((b[p + 20] << 24 | b[p + 21] << 16 | b[p + 22] << 8 | b[p + 23]) >>> 0), experience: ((b[p + 24] << 24 | b[p + 25] << 16 | b[p + 26] << 8 | b[p + 27]) >>> 0), kills: ((b[p + 28] << 24 | b[p + 29] << 16 | b[p + 30] << 8 | b[p + 31]) >>> 0), deaths: ((b[p + 32] << 24 | b[p + 33] << 16 | b[p + 34] << 8 | b[p + 35]) >>> 0), botKills: ((b[p + 36] << 24 | b[p + 37] << 16 | b[p + 38] << 8 | b[p + 39]) >>> 0), botDeaths: ((b[p + 40] << 24 | b[p + 41] << 16 | b[p + 42] << 8 | b[p + 43]) >>> 0), raises: ((b[p + 44] << 24 | b[p + 45] << 16 | b[p + 46] << 8 | b[p + 47]) >>> 0), botRaises: ((b[p + 48] << 24 | b[p + 49] << 16 | b[p + 50] << 8 | b[p + 51]) >>> 0), damage: ((b[p + 52] << 24 | b[p + 53] << 16 | b[p + 54] << 8 | b[p + 55]) >>> 0), healing: ((b[p + 56] << 24 | b[p + 57] << 16 | b[p + 58] << 8 | b[p + 59]) >>> 0), shrineBias: ((b[p + 60] << 24 | b[p + 61] << 16 | b[p + 62] << 8 | b[p + 63]) >>> 0), shrinesDestroyed: ((b[p + 64] << 24 | b[p + 65] << 16 | b[p + 66] << 8 | b[p + 67]) >>> 0), pools: ((b[p + 68] << 24 | b[p + 69] << 16 | b[p + 70] << 8 | b[p + 71]) >>> 0), matches: ((b[p + 72] << 24 | b[p + 73] << 16 | b[p + 74] << 8 | b[p + 75]) >>> 0), wins: ((b[p + 76] << 24 | b[p + 77] << 16 | b[p + 78] << 8 | b[p + 79]) >>> 0), losses: ((b[p + 80] << 24 | b[p + 81] << 16 | b[p + 82] << 8 | b[p + 83]) >>> 0), draws: ((b[p + 84] << 24 | b[p + 85] << 16 | b[p + 86] << 8 | b[p + 87]) >>> 0), left: ((b[p + 88] << 24 | b[p + 89] << 16 | b[p + 90] << 8 | b[p + 91]) >>> 0), sable: ((b[p + 92] << 24 | b[p + 93] << 16 | b[p + 94] << 8 | b[p + 95]) >>> 0), argent: ((b[p + 96] << 24 | b[p + 97] << 16 | b[p + 98] << 8 | b[p + 99]) >>> 0), vert: ((b[p + 100] << 24 | b[p + 101] << 16 | b[p + 102] << 8 | b[p + 103]) >>> 0), bestKills: ((b[p + 104] << 24 | b[p + 105] << 16 | b[p + 106] << 8 | b[p + 107]) >>> 0), seconds: ((b[p + 108] << 24 | b[p + 109] << 16 | b[p + 110] << 8 | b[p + 111]) >>> 0) };
}

function record22(b, p) {
  return { pm: (b[p] << 8 | b[p + 1]) };
}

function record24(b, p) {
  return { spell: (b[p] << 8 | b[p + 1]) };
}

function record23(b, p) {
  return { name: textAt(b, p, p + 24), keys: [record24(b, p + 24), record24(b, p + 26), record24(b, p + 28), record24(b, p + 30), record24(b, p + 32), record24(b, p + 34), record24(b, p + 36), record24(b, p + 38), record24(b, p + 40), record24(b, p + 42), record24(b, p + 44), record24(b, p + 46), record24(b, p + 48), record24(b, p + 50)] };
}

function record25(b, p) {
  return { kind: b[p], remainingMs: (b[p + 2] << 8 | b[p + 3]), amount: (b[p + 4] << 8 | b[p + 5]) };
}

function record26(b, p) {
  return { id: (b[p] << 8 | b[p + 1]), kind: b[p + 2], state: b[p + 3], spellId: ((b[p + 4] << 24 | b[p + 5] << 16) >> 16), ownerId: b[p + 6], team: b[p + 7], x: ((b[p + 8] << 24 | b[p + 9] << 16) >> 16), y: ((b[p + 10] << 24 | b[p + 11] << 16) >> 16), z: ((b[p + 12] << 24 | b[p + 13] << 16) >> 16), direction: (b[p + 14] << 8 | b[p + 15]), height: (b[p + 16] << 8 | b[p + 17]), startHeight: (b[p + 18] << 8 | b[p + 19]), ageMs: ((b[p + 20] << 24 | b[p + 21] << 16 | b[p + 22] << 8 | b[p + 23]) >>> 0), lifeMs: ((b[p + 24] << 24 | b[p + 25] << 16 | b[p + 26] << 8 | b[p + 27]) >>> 0), otherId: b[p + 28] };
}

function record27(b, p) {
  return { team: b[p], state: b[p + 1], carrier: b[p + 2], returnS: b[p + 3], x: ((b[p + 4] << 24 | b[p + 5] << 16) >> 16), y: ((b[p + 6] << 24 | b[p + 7] << 16) >> 16), z: ((b[p + 8] << 24 | b[p + 9] << 16) >> 16), captures: b[p + 10] };
}

function record29(b, p) {
  return { players: b[p], bots: b[p + 1], bias: b[p + 2], kind: b[p + 3], captures: b[p + 4], levels: b[p + 5], kills: (b[p + 6] << 8 | b[p + 7]) };
}

function record28(b, p) {
  return { arenaId: b[p], state: b[p + 1], winner: b[p + 2], flags: b[p + 3], countdown: b[p + 4], godLevel: b[p + 5], timeLimit: (b[p + 6] << 8 | b[p + 7]), remaining: (b[p + 8] << 8 | b[p + 9]), nextMatch: (b[p + 10] << 8 | b[p + 11]), killLimit: (b[p + 12] << 8 | b[p + 13]), match: (b[p + 14] << 8 | b[p + 15]), godMinLevel: b[p + 16], finale: b[p + 17], eventKind: b[p + 18], eventPhase: b[p + 19], eventLeft: (b[p + 20] << 8 | b[p + 21]), teams: [record29(b, p + 22), record29(b, p + 30), record29(b, p + 38)] };
}

function record30(b, p) {
  return { spellId: ((b[p] << 24 | b[p + 1] << 16) >> 16), pct: (b[p + 2] << 8 | b[p + 3]) };
}

function record31(b, p) {
  return { arenaId: b[p], mode: b[p + 1], baseId: b[p + 2], flags: b[p + 3], rules: (b[p + 4] << 8 | b[p + 5]), flags2: b[p + 6], maxLevel: b[p + 7], name: textAt(b, p + 8, p + 40), about: textAt(b, p + 40, p + 136) };
}

function record32(b, p) {
  return { stat: b[p], value: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), entry: ((b[p + 8] << 24 | b[p + 9] << 16 | b[p + 10] << 8 | b[p + 11]) >>> 0), at: ((b[p + 12] << 24 | b[p + 13] << 16 | b[p + 14] << 8 | b[p + 15]) >>> 0) };
}

function record33(b, p) {
  return { id: ((b[p] << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3]) >>> 0), at: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), arenaId: b[p + 8], mode: b[p + 9], team: b[p + 10], result: b[p + 11], place: b[p + 12], of: b[p + 13], winner: b[p + 14], reason: b[p + 15], flags: b[p + 16], level: b[p + 17], match: (b[p + 18] << 8 | b[p + 19]), kills: (b[p + 20] << 8 | b[p + 21]), deaths: (b[p + 22] << 8 | b[p + 23]), raises: (b[p + 24] << 8 | b[p + 25]), botKills: (b[p + 26] << 8 | b[p + 27]), pools: b[p + 28], shrinesDestroyed: b[p + 29], captures: b[p + 30], bests: (b[p + 32] << 8 | b[p + 33]), score: ((b[p + 34] << 24 | b[p + 35] << 16) >> 16), damage: ((b[p + 36] << 24 | b[p + 37] << 16 | b[p + 38] << 8 | b[p + 39]) >>> 0), healing: ((b[p + 40] << 24 | b[p + 41] << 16 | b[p + 42] << 8 | b[p + 43]) >>> 0), shrine: ((b[p + 44] << 24 | b[p + 45] << 16 | b[p + 46] << 8 | b[p + 47]) >>> 0), exp: ((b[p + 48] << 24 | b[p + 49] << 16 | b[p + 50] << 8 | b[p + 51]) >>> 0), duration: (b[p + 52] << 8 | b[p + 53]), played: (b[p + 54] << 8 | b[p + 55]), timeLimit: (b[p + 56] << 8 | b[p + 57]), questPoints: (b[p + 58] << 8 | b[p + 59]), events: ((b[p + 60] << 24 | b[p + 61] << 16 | b[p + 62] << 8 | b[p + 63]) >>> 0), arena: textAt(b, p + 64, p + 112), feats: textAt(b, p + 112, p + 208), quests: textAt(b, p + 208, p + 272) };
}

function record34(b, p) {
  return { name: textAt(b, p, p + 12), team: b[p + 12], class: b[p + 13], level: b[p + 14], flags: b[p + 15], score: ((b[p + 16] << 24 | b[p + 17] << 16) >> 16), kills: (b[p + 18] << 8 | b[p + 19]), deaths: (b[p + 20] << 8 | b[p + 21]), raises: (b[p + 22] << 8 | b[p + 23]), damage: ((b[p + 24] << 24 | b[p + 25] << 16 | b[p + 26] << 8 | b[p + 27]) >>> 0), healing: ((b[p + 28] << 24 | b[p + 29] << 16 | b[p + 30] << 8 | b[p + 31]) >>> 0), shrine: (b[p + 32] << 8 | b[p + 33]), shrinesDestroyed: b[p + 34], pools: b[p + 35] };
}

function record35(b, p) {
  return { stat: b[p], value: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), previous: ((b[p + 8] << 24 | b[p + 9] << 16 | b[p + 10] << 8 | b[p + 11]) >>> 0) };
}

function record36(b, p) {
  return { id: ((b[p] << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3]) >>> 0), at: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), kind: b[p + 8], status: b[p + 9], name: textAt(b, p + 12, p + 44), subject: textAt(b, p + 44, p + 124), text: textAt(b, p + 124, p + 324) };
}

function record37(b, p) {
  return { id: textAt(b, p, p + 24), name: textAt(b, p + 24, p + 56), description: textAt(b, p + 56, p + 136), icon: textAt(b, p + 136, p + 160), category: b[p + 160], tier: b[p + 161], flags: b[p + 162], class: b[p + 163], at: ((b[p + 164] << 24 | b[p + 165] << 16 | b[p + 166] << 8 | b[p + 167]) >>> 0), value: ((b[p + 168] << 24 | b[p + 169] << 16 | b[p + 170] << 8 | b[p + 171]) >>> 0), target: ((b[p + 172] << 24 | b[p + 173] << 16 | b[p + 174] << 8 | b[p + 175]) >>> 0) };
}

function record38(b, p) {
  return { kind: b[p], flags: b[p + 1], class: b[p + 2], progress: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), target: ((b[p + 8] << 24 | b[p + 9] << 16 | b[p + 10] << 8 | b[p + 11]) >>> 0), points: (b[p + 12] << 8 | b[p + 13]), label: textAt(b, p + 16, p + 64) };
}

function record39(b, p) {
  return { rank: b[p], wire: b[p + 1] };
}

function record40(b, p) {
  return { rank: b[p], flags: b[p + 1], season: b[p + 2], mage: b[p + 3], points: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), title: textAt(b, p + 8, p + 32) };
}

function record41(b, p) {
  return { name: textAt(b, p, p + 12), rank: b[p + 12], honour: b[p + 13], flags: b[p + 14], season: b[p + 15], title: textAt(b, p + 16, p + 40) };
}

function record42(b, p) {
  return { place: (b[p] << 8 | b[p + 1]), rank: b[p + 2], flags: b[p + 3], points: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), name: textAt(b, p + 8, p + 20), title: textAt(b, p + 20, p + 44) };
}

function record43(b, p) {
  return { id: textAt(b, p, p + 24), name: textAt(b, p + 24, p + 48), model: b[p + 48], wire: b[p + 49], flags: b[p + 50], rank: b[p + 51] };
}

function record44(b, p) {
  return { id: textAt(b, p, p + 24), name: textAt(b, p + 24, p + 48), wire: b[p + 48], flags: b[p + 49], rank: b[p + 50], season: b[p + 51] };
}

function record45(b, p) {
  return { kind: b[p], phase: b[p + 1], msLeft: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0) };
}

function record46(b, p) {
  return { kind: b[p], targetId: b[p + 1], radius: (b[p + 2] << 8 | b[p + 3]), x: (b[p + 4] << 8 | b[p + 5]), y: (b[p + 6] << 8 | b[p + 7]), z: ((b[p + 8] << 24 | b[p + 9] << 16) >> 16), msLeft: (b[p + 10] << 8 | b[p + 11]) };
}

function record47(b, p) {
  return { id: textAt(b, p, p + 12) };
}

function record48(b, p) {
  return { id: b[p], step: (b[p + 2] << 8 | b[p + 3]) };
}

function record49(b, p) {
  return { spell: (b[p] << 8 | b[p + 1]), level: b[p + 2] };
}

function record50(b, p) {
  return { id: b[p], kind: b[p + 1], hpPct: b[p + 2], flags: b[p + 3] };
}

function record51(b, p) {
  return { playerId: ((b[p] << 24 | b[p + 1] << 16) >> 16), mage: b[p + 2], tone: b[p + 3] };
}

function readMoveState(b, p, _end, head) {
  return { type: 'moveState', id: head, status: b[p], speed: b[p + 1], z: unpackZ12(b[p + 2] << 8 | b[p + 3]), x: ((b[p + 4] << 24 | b[p + 5] << 16) >> 16), y: ((b[p + 6] << 24 | b[p + 7] << 16) >> 16), direction: (b[p + 8] << 8 | b[p + 9]), unknown: (b[p + 10] << 8 | b[p + 11]) };
}

function readPlayerLeave(b, p, _end, head) {
  return { type: 'playerLeave', id: head, playerId: ((b[p] << 24 | b[p + 1] << 16) >> 16) };
}

function readPlayerDeath(b, p, _end, _head) {
  return { type: 'playerDeath', victimId: b[p + 1], killerId: b[p + 3] };
}

function readChat(b, p, end, _head) {
  return { type: 'chat', from: ((b[p] << 24 | b[p + 1] << 16) >> 16), target: ((b[p + 2] << 24 | b[p + 3] << 16) >> 16), chatType: b[p + 4], text: textAt(b, p + 8, end) };
}

function readObjectDeath(b, p, _end, _head) {
  return { type: 'objectDeath', objectId: ((b[p] << 24 | b[p + 1] << 16) >> 16), playerId: b[p + 3] };
}

function readMoveStateShort(b, p, _end, head) {
  return { type: 'moveStateShort', id: head, direction: (b[p] << 8 | b[p + 1]), unknown: b.slice(p + 2, p + 8) };
}

function readUpdateHealth(b, p, _end, _head) {
  return { type: 'updateHealth', attackerId: b[p + 1], damage: b[p + 2], power: b[p + 3], hp: ((b[p + 5] << 24 | b[p + 4] << 16) >> 16) };
}

function readPlayerHit(b, p, _end, _head) {
  return { type: 'playerHit', victimId: b[p + 1] };
}

function readPlayerState(b, p, _end, head) {
  return { type: 'playerState', id: head, deaths: b[p + 2], kills: b[p + 3], dead: b[p + 6], class: b[p + 7], level: b[p + 8], raises: b[p + 9] };
}

function readArenaCreated(b, p, end, _head) {
  return { type: 'arenaCreated', arenaId: b[p], gameName: textAt(b, p + 2, p + 22), gridName: textAt(b, p + 22, p + 32), founder: textAt(b, p + 32, p + 42), shortName: textAt(b, p + 42, end) };
}

function readArenaState(b, p, _end, _head) {
  return { type: 'arenaState', arenaId: b[p], enabled: b[p + 1], maxPlayers: b[p + 2], botsOff: b[p + 3], winner: b[p + 4], levelRange: b[p + 5], tableId: b[p + 6], playerCount: b[p + 7], sable: b[p + 9], argent: b[p + 10], vert: b[p + 11], timeLimit: ((b[p + 30] << 24 | b[p + 31] << 16) >> 16), elapsed: ((b[p + 34] << 24 | b[p + 35] << 16) >> 16), state: b[p + 39], countdown: b[p + 58], lastArenaId: b[p + 79] };
}

function readPlayerResurrect(b, p, _end, _head) {
  return { type: 'playerResurrect', targetId: b[p + 1], flag: b[p + 2], sourceId: b[p + 3] };
}

function readArenaDeleted(b, p, _end, _head) {
  return { type: 'arenaDeleted', arenaId: b[p] };
}

function readCastBolt(b, p, _end, head) {
  return { type: 'castBolt', id: head, spellId: ((b[p + 1] << 24 | b[p] << 16) >> 16), group: (b[p + 2] << 8 | b[p + 3]), speed: (b[p + 4] << 8 | b[p + 5]), unknown0: b.slice(p + 6, p + 7), targetId: b[p + 7], distance: ((b[p + 8] << 24 | b[p + 9] << 16) >> 16), direction: (b[p + 10] << 8 | b[p + 11]), pitch: b[p + 12], homeId: b[p + 13], homeConeDeg: b[p + 14], homeTurnDegS: (b[p + 15] << 8 | b[p + 16]), unknown1: b.slice(p + 17, p + 34) };
}

function readBiasedPool(b, p, _end, _head) {
  return { type: 'biasedPool', id: b[p], team: b[p + 1], bias: b[p + 2], amount: b[p + 4], power: b[p + 5], playerId: b[p + 7] };
}

function readBiasedShrine(b, p, _end, _head) {
  return { type: 'biasedShrine', id: b[p], team: b[p + 1], bias: b[p + 2], amount: b[p + 4], power: b[p + 5], playerId: b[p + 7] };
}

function readCastDispell(b, p, _end, head) {
  return { type: 'castDispell', id: head, spellId: ((b[p] << 24 | b[p + 1] << 16) >> 16), objectId: (b[p + 2] << 8 | b[p + 3]), x: ((b[p + 4] << 24 | b[p + 5] << 16) >> 16), y: ((b[p + 6] << 24 | b[p + 7] << 16) >> 16), z: ((b[p + 8] << 24 | b[p + 9] << 16) >> 16) };
}

function readCastTargeted(b, p, _end, head) {
  return { type: 'castTargeted', id: head, spellId: ((b[p] << 24 | b[p + 1] << 16) >> 16), range: ((b[p + 2] << 24 | b[p + 3] << 16) >> 16), sourceId: ((b[p + 4] << 24 | b[p + 5] << 16) >> 16), targetId: ((b[p + 6] << 24 | b[p + 7] << 16) >> 16), direction: (b[p + 8] << 8 | b[p + 9]), pitch: b[p + 10], aimed: b[p + 11], unknown0: b.slice(p + 12, p + 16), resisted: b[p + 16], unknown1: b.slice(p + 17, p + 28) };
}

function readThinDamage(b, p, _end, _head) {
  return { type: 'thinDamage', objectId: ((b[p + 2] << 24 | b[p + 3] << 16) >> 16), damage: ((b[p + 4] << 24 | b[p + 5] << 16) >> 16) };
}

function readCalledGhost(b, p, _end, _head) {
  return { type: 'calledGhost', playerId: b[p + 1], targetId: b[p + 3], kind: b[p + 4] };
}

function readActivatedTrigger(b, p, _end, _head) {
  return { type: 'activatedTrigger', triggerId: b[p + 3], state: b[p + 4] };
}

function readPlayerEnterLarge(b, p, end, _head) {
  const list = [];
  for (let q = p; end - q >= 21; q += 21) {
    if (!isZeroAt(b, q, 21)) list.push(record0(b, q));
  }
  return { type: 'playerEnterLarge', players: list };
}

function readWorldEnterLarge(b, p, end, _head) {
  const list = [];
  for (let q = p; end - q >= 52; q += 52) {
    if (!isZeroAt(b, q, 52)) list.push(record1(b, q));
  }
  return { type: 'worldEnterLarge', arenas: list };
}

function readShrinePoolState(b, p, _end, _head) {
  return { type: 'shrinePoolState', shrines: [record2(b, p), record2(b, p + 8), record2(b, p + 16)], pools: [record2(b, p + 24), record2(b, p + 32), record2(b, p + 40), record2(b, p + 48), record2(b, p + 56), record2(b, p + 64), record2(b, p + 72), record2(b, p + 80), record2(b, p + 88), record2(b, p + 96), record2(b, p + 104), record2(b, p + 112), record2(b, p + 120), record2(b, p + 128), record2(b, p + 136), record2(b, p + 144), record2(b, p + 152), record2(b, p + 160), record2(b, p + 168), record2(b, p + 176)] };
}

function readTableCreated(b, p, _end, _head) {
  return { type: 'tableCreated', tableId: b[p], tableType: b[p + 1], name: textAt(b, p + 4, p + 24), founder: textAt(b, p + 24, p + 34) };
}

function readTableDeleted(b, p, _end, _head) {
  return { type: 'tableDeleted', tableId: b[p] };
}

function readPlayWebMusic(b, p, end, _head) {
  return { type: 'playWebMusic', song: textAt(b, p, end) };
}

function readInviteToTable(b, p, _end, _head) {
  return { type: 'inviteToTable', tableId: b[p], invite: b.slice(p + 4, p + 68) };
}

function readSwitchedToTable(b, p, _end, _head) {
  return { type: 'switchedToTable', playerId: ((b[p] << 24 | b[p + 1] << 16) >> 16), tableId: b[p + 3] };
}

function readSaveSuccess(b, p, _end, _head) {
  return { type: 'saveSuccess', username: textAt(b, p, p + 20), slot: b[p + 20] };
}

function readAccountState(b, p, end, _head) {
  return { type: 'accountState', flags: b[p], json: textAt(b, p + 2, end) };
}

function readMendingBloomRules(b, p, _end, _head) {
  return { type: 'mendingBloomRules', radius: (b[p] << 8 | b[p + 1]), primaryPct: (b[p + 2] << 8 | b[p + 3]), burstPct: (b[p + 4] << 8 | b[p + 5]), edgePct: b[p + 6], maxTargets: b[p + 7], fatiguePct: (b[p + 8] << 8 | b[p + 9]), range: (b[p + 12] << 8 | b[p + 13]), range2: (b[p + 16] << 8 | b[p + 17]), radius2: (b[p + 18] << 8 | b[p + 19]), range3: (b[p + 20] << 8 | b[p + 21]), radius3: (b[p + 22] << 8 | b[p + 23]), range4: (b[p + 24] << 8 | b[p + 25]), radius4: (b[p + 26] << 8 | b[p + 27]), range5: (b[p + 28] << 8 | b[p + 29]), radius5: (b[p + 30] << 8 | b[p + 31]) };
}

function readPlaySound(b, p, _end, _head) {
  return { type: 'playSound', sound: ((b[p] << 24 | b[p + 1] << 16) >> 16), range: ((b[p + 2] << 24 | b[p + 3] << 16) >> 16), x: ((b[p + 4] << 24 | b[p + 5] << 16) >> 16), y: ((b[p + 6] << 24 | b[p + 7] << 16) >> 16) };
}

function readNameTaken(b, p, _end, _head) {
  return { type: 'nameTaken', name: textAt(b, p, p + 30), username: textAt(b, p + 30, p + 50), result: b[p + 50] };
}

function readNameValid(b, p, _end, _head) {
  return { type: 'nameValid', name: textAt(b, p, p + 30), username: textAt(b, p + 30, p + 50), result: b[p + 50] };
}

function readPlayerId(b, p, _end, _head) {
  return { type: 'playerId', playerId: (b[p + 1] << 8 | b[p]) };
}

function readHeartbeatReply(b, p, _end, _head) {
  return { type: 'heartbeatReply', time: ((b[p] << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3]) >>> 0) };
}

function readLoginConnected(b, p, _end, _head) {
  return { type: 'loginConnected', version: b.slice(p + 1, p + 5), username: textAt(b, p + 5, p + 17), flags: b[p + 17], encryption: ((b[p + 31] << 24 | b[p + 32] << 16 | b[p + 33] << 8 | b[p + 34]) >>> 0), unknown0: ((b[p + 35] << 24 | b[p + 36] << 16 | b[p + 37] << 8 | b[p + 38]) >>> 0), unknown1: ((b[p + 39] << 24 | b[p + 40] << 16 | b[p + 41] << 8 | b[p + 42]) >>> 0) };
}

function readArenaEntry(b, p, _end, _head) {
  return { type: 'arenaEntry' };
}

function readLoginError(b, p, _end, _head) {
  return { type: 'loginError', error: b[p] };
}

function readEnteredWorld(b, p, _end, _head) {
  return { type: 'enteredWorld' };
}

function readMageUnlocks(b, p, end, _head) {
  const list = [];
  for (let q = p + 2; end - q >= 1; q += 1) {
    if (!isZeroAt(b, q, 1)) list.push(record3(b, q));
  }
  return { type: 'mageUnlocks', flags: b[p], season: b[p + 1], mages: list };
}

function readBardSong(b, p, end, _head) {
  const list = [];
  for (let q = p + 10; end - q >= 1; q += 1) {
    if (!isZeroAt(b, q, 1)) list.push(record4(b, q));
  }
  return { type: 'bardSong', bardId: b[p], kind: b[p + 1], songId: (b[p + 2] << 8 | b[p + 3]), stacks: b[p + 4], flags: b[p + 5], radius: (b[p + 6] << 8 | b[p + 7]), ms: (b[p + 8] << 8 | b[p + 9]), targets: list };
}

function readAccountShareState(b, p, end, _head) {
  const list = [];
  for (let q = p + 228; end - q >= 168; q += 168) {
    if (!isZeroAt(b, q, 168)) list.push(record5(b, q));
  }
  return { type: 'accountShareState', flags: b[p], settings: b[p + 1], guildId: (b[p + 2] << 8 | b[p + 3]), name: textAt(b, p + 4, p + 16), account: textAt(b, p + 16, p + 28), note: textAt(b, p + 28, p + 228), rows: list };
}

function readHighScores(b, p, end, _head) {
  const list = [];
  for (let q = p + 8; end - q >= 68; q += 68) {
    if (!isZeroAt(b, q, 68)) list.push(record6(b, q));
  }
  return { type: 'highScores', classId: ((b[p] << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3]) >>> 0), count: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), entries: list };
}

function readTourneyState(b, p, end, _head) {
  return { type: 'tourneyState', flags: b[p], result: b[p + 1], json: textAt(b, p + 4, end) };
}

function readShareState(b, p, end, _head) {
  return { type: 'shareState', flags: b[p], json: textAt(b, p + 4, end) };
}

function readPlayerYank(b, p, _end, head) {
  return { type: 'playerYank', id: head, playerId: ((b[p] << 24 | b[p + 1] << 16) >> 16), x: ((b[p + 2] << 24 | b[p + 3] << 16) >> 16), y: ((b[p + 4] << 24 | b[p + 5] << 16) >> 16), z: ((b[p + 6] << 24 | b[p + 7] << 16) >> 16) };
}

function readLifegivingRules(b, p, _end, _head) {
  return { type: 'lifegivingRules', immunityMs: (b[p] << 8 | b[p + 1]), costSpellPointsPct: b[p + 2], costFatiguePct: b[p + 3], grandLevel: b[p + 4], health2: b[p + 8], spellPoints2: b[p + 9], fatigue2: b[p + 10], health3: b[p + 12], spellPoints3: b[p + 13], fatigue3: b[p + 14], health4: b[p + 16], spellPoints4: b[p + 17], fatigue4: b[p + 18], health5: b[p + 20], spellPoints5: b[p + 21], fatigue5: b[p + 22], health6: b[p + 24], spellPoints6: b[p + 25], fatigue6: b[p + 26], health7: b[p + 28], spellPoints7: b[p + 29], fatigue7: b[p + 30] };
}

function readVoiceState(b, p, end, _head) {
  return { type: 'voiceState', flags: b[p], json: textAt(b, p + 4, end) };
}

function readAccountDeleteState(b, p, end, _head) {
  return { type: 'accountDeleteState', flags: b[p], json: textAt(b, p + 2, end) };
}

function readResumeToken(b, p, _end, _head) {
  return { type: 'resumeToken', flags: b[p], ttl: (b[p + 2] << 8 | b[p + 3]), token: textAt(b, p + 4, p + 28) };
}

function readPlayerJump(b, p, _end, head) {
  return { type: 'playerJump', id: head, targetId: ((b[p] << 24 | b[p + 1] << 16) >> 16) };
}

function readPlayerGod(b, p, _end, head) {
  return { type: 'playerGod', id: head, god: (b[p] << 8 | b[p + 1]) };
}

function readUpdateExperience(b, p, _end, _head) {
  return { type: 'updateExperience', combat: ((b[p] << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3]) >>> 0), bonus: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), objective: ((b[p + 8] << 24 | b[p + 9] << 16 | b[p + 10] << 8 | b[p + 11]) >>> 0) };
}

function readGuildChat(b, p, end, _head) {
  return { type: 'guildChat', flags: b[p], name: textAt(b, p + 4, p + 16), text: textAt(b, p + 16, end) };
}

function readCastProjectile(b, p, _end, head) {
  return { type: 'castProjectile', id: head, spellId: ((b[p] << 24 | b[p + 1] << 16) >> 16), x: ((b[p + 2] << 24 | b[p + 3] << 16) >> 16), y: ((b[p + 4] << 24 | b[p + 5] << 16) >> 16), z: unpackZ12c(b[p + 6] << 8 | b[p + 7]), direction: (b[p + 8] << 8 | b[p + 9]), unknown0: b.slice(p + 10, p + 12), angle: b[p + 12], unknown1: b.slice(p + 13, p + 16) };
}

function readBanners(b, p, end, _head) {
  return { type: 'banners', flags: b[p], count: (b[p + 2] << 8 | b[p + 3]), json: textAt(b, p + 4, end) };
}

function readCastSign(b, p, _end, head) {
  return { type: 'castSign', id: head, spellId: ((b[p] << 24 | b[p + 1] << 16) >> 16), objectId: ((b[p + 2] << 24 | b[p + 3] << 16) >> 16), x: ((b[p + 4] << 24 | b[p + 5] << 16) >> 16), y: ((b[p + 6] << 24 | b[p + 7] << 16) >> 16), z: unpackZ12c(b[p + 8] << 8 | b[p + 9]), direction: (b[p + 10] << 8 | b[p + 11]), unknown0: b.slice(p + 12, p + 16), team: b[p + 16], unknown1: b.slice(p + 17, p + 20) };
}

function readCastEffect(b, p, _end, head) {
  return { type: 'castEffect', id: head, spellId: ((b[p] << 24 | b[p + 1] << 16) >> 16) };
}

function readCastWall(b, p, _end, _head) {
  return { type: 'castWall', spellId: ((b[p] << 24 | b[p + 1] << 16) >> 16), objectId: ((b[p + 2] << 24 | b[p + 3] << 16) >> 16), x: ((b[p + 4] << 24 | b[p + 5] << 16) >> 16), y: ((b[p + 6] << 24 | b[p + 7] << 16) >> 16), z: unpackZ12c(b[p + 8] << 8 | b[p + 9]), direction: (b[p + 10] << 8 | b[p + 11]), unknown0: b.slice(p + 12, p + 18) };
}

function readGodEvent(b, p, _end, _head) {
  return { type: 'godEvent', phase: b[p], flags: b[p + 1], endsAt: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), capAt: ((b[p + 8] << 24 | b[p + 9] << 16 | b[p + 10] << 8 | b[p + 11]) >>> 0), nextStartsAt: ((b[p + 12] << 24 | b[p + 13] << 16 | b[p + 14] << 8 | b[p + 15]) >>> 0), nextEndsAt: ((b[p + 16] << 24 | b[p + 17] << 16 | b[p + 18] << 8 | b[p + 19]) >>> 0), title: textAt(b, p + 20, p + 60), nextTitle: textAt(b, p + 60, p + 100) };
}

function readFunExp(b, p, _end, _head) {
  return { type: 'funExp', amount: ((b[p] << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3]) >>> 0), total: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), kind: b[p + 8] };
}

function readFunExpResults(b, p, end, _head) {
  const list = [];
  for (let q = p + 48; end - q >= 28; q += 28) {
    if (!isZeroAt(b, q, 28)) list.push(record7(b, q));
  }
  return { type: 'funExpResults', match: (b[p] << 8 | b[p + 1]), flags: b[p + 2], mine: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), title: textAt(b, p + 8, p + 48), rows: list };
}

function readGuildTags(b, p, end, _head) {
  const list = [];
  for (let q = p + 4; end - q >= 52; q += 52) {
    if (!isZeroAt(b, q, 52)) list.push(record8(b, q));
  }
  return { type: 'guildTags', flags: b[p], rows: list };
}

function readMyFeedback(b, p, end, _head) {
  return { type: 'myFeedback', flags: b[p], unread: (b[p + 2] << 8 | b[p + 3]), json: textAt(b, p + 4, end) };
}

function readSpellStatus(b, p, _end, _head) {
  return { type: 'spellStatus', bodyId: b[p], kind: b[p + 1], flags: b[p + 2], sourceId: b[p + 3], remainingMs: (b[p + 4] << 8 | b[p + 5]), heading: (b[p + 6] << 8 | b[p + 7]), x: ((b[p + 8] << 24 | b[p + 9] << 16) >> 16), y: ((b[p + 10] << 24 | b[p + 11] << 16) >> 16), z: ((b[p + 12] << 24 | b[p + 13] << 16) >> 16) };
}

function readGuildState(b, p, end, _head) {
  const list = [];
  for (let q = p + 268; end - q >= 96; q += 96) {
    if (!isZeroAt(b, q, 96)) list.push(record9(b, q));
  }
  return { type: 'guildState', flags: b[p], result: b[p + 1], canCreate: b[p + 2], minLevel: b[p + 3], guildId: (b[p + 4] << 8 | b[p + 5]), role: b[p + 6], gflags: b[p + 7], createdAt: ((b[p + 8] << 24 | b[p + 9] << 16 | b[p + 10] << 8 | b[p + 11]) >>> 0), maxMembers: (b[p + 12] << 8 | b[p + 13]), rank: b[p + 14], invitePerm: b[p + 15], name: textAt(b, p + 16, p + 48), tag: textAt(b, p + 48, p + 56), leader: textAt(b, p + 56, p + 68), note: textAt(b, p + 68, p + 268), rows: list };
}

function readPrivateState(b, p, end, _head) {
  const list = [];
  for (let q = p + 536; end - q >= 44; q += 44) {
    if (!isZeroAt(b, q, 44)) list.push(record10(b, q));
  }
  return { type: 'privateState', flags: b[p], result: b[p + 1], canHost: b[p + 2], active: b[p + 3], maxActive: b[p + 4], maxBots: b[p + 5], maxHumans: b[p + 6], warnMin: b[p + 7], maxMinutes: (b[p + 8] << 8 | b[p + 9]), publicActive: b[p + 10], publicMax: b[p + 11], cooldownS: ((b[p + 12] << 24 | b[p + 13] << 16 | b[p + 14] << 8 | b[p + 15]) >>> 0), arenaId: b[p + 16], isHost: b[p + 17], mode: b[p + 18], bots: b[p + 19], startedAt: ((b[p + 20] << 24 | b[p + 21] << 16 | b[p + 22] << 8 | b[p + 23]) >>> 0), endsAt: ((b[p + 24] << 24 | b[p + 25] << 16 | b[p + 26] << 8 | b[p + 27]) >>> 0), code: textAt(b, p + 28, p + 36), title: textAt(b, p + 36, p + 84), host: textAt(b, p + 84, p + 96), note: textAt(b, p + 96, p + 296), members: textAt(b, p + 296, p + 536), maps: list };
}

function readTeamHealth(b, p, end, _head) {
  const list = [];
  for (let q = p + 2; end - q >= 2; q += 2) {
    if (!isZeroAt(b, q, 2)) list.push(record11(b, q));
  }
  return { type: 'teamHealth', full: b[p], rows: list };
}

function readEpicBanners(b, p, end, _head) {
  const list = [];
  for (let q = p; end - q >= 7; q += 7) {
    if (!isZeroAt(b, q, 7)) list.push(record12(b, q));
  }
  return { type: 'epicBanners', banners: list };
}

function readEpicState(b, p, end, _head) {
  const list = [];
  for (let q = p + 22; end - q >= 49; q += 49) {
    if (!isZeroAt(b, q, 49)) list.push(record13(b, q));
  }
  return { type: 'epicState', flags: b[p], event: b[p + 1], eventTeam: b[p + 2], eventStone: b[p + 3], remainingS: (b[p + 4] << 8 | b[p + 5]), scoreLimit: (b[p + 6] << 8 | b[p + 7]), scoreCinder: (b[p + 8] << 8 | b[p + 9]), scoreVeil: (b[p + 10] << 8 | b[p + 11]), scoreReed: (b[p + 12] << 8 | b[p + 13]), baseCinder: b[p + 14], baseVeil: b[p + 15], baseReed: b[p + 16], biasCinder: b[p + 17], biasVeil: b[p + 18], biasReed: b[p + 19], eliminated: b[p + 20], noGround: b[p + 21], stones: list };
}

function readVitals(b, p, _end, _head) {
  return { type: 'vitals', hp: (b[p] << 8 | b[p + 1]), maxHp: (b[p + 2] << 8 | b[p + 3]), mana: (b[p + 4] << 8 | b[p + 5]), maxMana: (b[p + 6] << 8 | b[p + 7]), fatigue: (b[p + 8] << 8 | b[p + 9]), maxFatigue: (b[p + 10] << 8 | b[p + 11]), flags: b[p + 12], ley: b[p + 13], respawnMs: (b[p + 14] << 8 | b[p + 15]) };
}

function readSpellImpact(b, p, _end, head) {
  return { type: 'spellImpact', casterId: head, group: (b[p] << 8 | b[p + 1]), index: b[p + 2], spellId: ((b[p + 4] << 24 | b[p + 5] << 16) >> 16), x: ((b[p + 6] << 24 | b[p + 7] << 16) >> 16), y: ((b[p + 8] << 24 | b[p + 9] << 16) >> 16), z: ((b[p + 10] << 24 | b[p + 11] << 16) >> 16), targetId: b[p + 12], kind: b[p + 13] };
}

function readCastFailed(b, p, _end, _head) {
  return { type: 'castFailed', spellId: ((b[p] << 24 | b[p + 1] << 16) >> 16), reason: b[p + 2], waitMs: (b[p + 4] << 8 | b[p + 5]) };
}

function readCombatLog(b, p, _end, _head) {
  return { type: 'combatLog', kind: b[p], otherId: b[p + 1], spellId: ((b[p + 2] << 24 | b[p + 3] << 16) >> 16), amount: (b[p + 4] << 8 | b[p + 5]), flags: b[p + 6], power: b[p + 7], exp: (b[p + 8] << 8 | b[p + 9]) };
}

function readExpGain(b, p, _end, _head) {
  return { type: 'expGain', amount: (b[p] << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3]), kind: b[p + 4], otherId: b[p + 5], gapPct: b[p + 6] };
}

function readEffects(b, p, end, _head) {
  const list = [];
  for (let q = p; end - q >= 6; q += 6) {
    if (!isZeroAt(b, q, 6)) list.push(record14(b, q));
  }
  return { type: 'effects', effects: list };
}

function readMechanics(b, p, end, _head) {
  const list = [];
  for (let q = p; end - q >= 10; q += 10) {
    if (!isZeroAt(b, q, 10)) list.push(record15(b, q));
  }
  return { type: 'mechanics', triggers: list };
}

function readKill(b, p, _end, _head) {
  return { type: 'kill', victimId: b[p], killerId: b[p + 1], spellId: ((b[p + 2] << 24 | b[p + 3] << 16) >> 16), cause: b[p + 4] };
}

function readArenaRules(b, p, _end, _head) {
  return { type: 'arenaRules', ghostSpeed: (b[p] << 8 | b[p + 1]), flags: b[p + 2], callDeadS: b[p + 3], shrineRange: (b[p + 4] << 8 | b[p + 5]), rules: (b[p + 6] << 8 | b[p + 7]), gravityPm: (b[p + 8] << 8 | b[p + 9]), jumpPm: (b[p + 10] << 8 | b[p + 11]), projectileGravityPm: (b[p + 12] << 8 | b[p + 13]), callAgainS: b[p + 14], lookPitchDeg: b[p + 15], speedPm: (b[p + 16] << 8 | b[p + 17]), healAim1: b[p + 18], mindWalls1: b[p + 19], hitRadius: b[p + 20], hitRadiusCrouch: b[p + 21], poolBrakePm: (b[p + 22] << 8 | b[p + 23]), airControlPm: (b[p + 24] << 8 | b[p + 25]), feelFlags: b[p + 26], supportRadius1: b[p + 27], ffaRefillS: b[p + 28] };
}

function readTavernLine(b, p, end, _head) {
  return { type: 'tavernLine', at: ((b[p] << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3]) >>> 0), class: b[p + 4], level: b[p + 5], flags: b[p + 6], rank: b[p + 7], name: textAt(b, p + 8, p + 20), text: textAt(b, p + 20, end) };
}

function readOnline(b, p, end, _head) {
  const list = [];
  for (let q = p; end - q >= 20; q += 20) {
    if (!isZeroAt(b, q, 20)) list.push(record16(b, q));
  }
  return { type: 'online', players: list };
}

function readMatchStats(b, p, end, _head) {
  const list = [];
  for (let q = p + 28; end - q >= 32; q += 32) {
    if (!isZeroAt(b, q, 32)) list.push(record18(b, q));
  }
  return { type: 'matchStats', state: b[p], winner: b[p + 1], countdown: b[p + 2], flags: b[p + 3], timeLimit: (b[p + 4] << 8 | b[p + 5]), remaining: (b[p + 6] << 8 | b[p + 7]), killLimit: (b[p + 8] << 8 | b[p + 9]), nextMatch: (b[p + 10] << 8 | b[p + 11]), match: (b[p + 12] << 8 | b[p + 13]), godLevel: b[p + 14], godMinLevel: b[p + 15], shrines: [record17(b, p + 16), record17(b, p + 20), record17(b, p + 24)], players: list };
}

function readMatchEnd(b, p, _end, _head) {
  return { type: 'matchEnd', winner: b[p], reason: b[p + 1], team: b[p + 2], flags: b[p + 3], nextMatch: (b[p + 4] << 8 | b[p + 5]), match: (b[p + 6] << 8 | b[p + 7]), secondsPlayed: (b[p + 8] << 8 | b[p + 9]), timeLimit: (b[p + 10] << 8 | b[p + 11]), level: b[p + 12], combat: ((b[p + 16] << 24 | b[p + 17] << 16 | b[p + 18] << 8 | b[p + 19]) >>> 0), objective: ((b[p + 20] << 24 | b[p + 21] << 16 | b[p + 22] << 8 | b[p + 23]) >>> 0), bonus: ((b[p + 24] << 24 | b[p + 25] << 16 | b[p + 26] << 8 | b[p + 27]) >>> 0), total: ((b[p + 28] << 24 | b[p + 29] << 16 | b[p + 30] << 8 | b[p + 31]) >>> 0), experience: ((b[p + 32] << 24 | b[p + 33] << 16 | b[p + 34] << 8 | b[p + 35]) >>> 0), nextLevel: ((b[p + 36] << 24 | b[p + 37] << 16 | b[p + 38] << 8 | b[p + 39]) >>> 0), victory: ((b[p + 40] << 24 | b[p + 41] << 16 | b[p + 42] << 8 | b[p + 43]) >>> 0), levelGap: ((b[p + 44] << 24 | b[p + 45] << 16 | b[p + 46] << 8 | b[p + 47]) >>> 0), victoryCut: ((b[p + 48] << 24 | b[p + 49] << 16 | b[p + 50] << 8 | b[p + 51]) >>> 0), companionDamage: ((b[p + 52] << 24 | b[p + 53] << 16 | b[p + 54] << 8 | b[p + 55]) >>> 0), selfHealing: ((b[p + 56] << 24 | b[p + 57] << 16 | b[p + 58] << 8 | b[p + 59]) >>> 0), damageTaken: ((b[p + 60] << 24 | b[p + 61] << 16 | b[p + 62] << 8 | b[p + 63]) >>> 0), bestHit: (b[p + 64] << 8 | b[p + 65]), bestStreak: (b[p + 66] << 8 | b[p + 67]) };
}

function readStayWrapup(b, p, end, _head) {
  const list = [];
  for (let q = p + 124; end - q >= 42; q += 42) {
    if (!isZeroAt(b, q, 42)) list.push(record19(b, q));
  }
  return { type: 'stayWrapup', flags: b[p], arenaId: b[p + 1], team: b[p + 2], class: b[p + 3], levelFrom: b[p + 4], level: b[p + 5], matches: (b[p + 6] << 8 | b[p + 7]), wins: (b[p + 8] << 8 | b[p + 9]), seconds: ((b[p + 12] << 24 | b[p + 13] << 16 | b[p + 14] << 8 | b[p + 15]) >>> 0), experience: ((b[p + 16] << 24 | b[p + 17] << 16 | b[p + 18] << 8 | b[p + 19]) >>> 0), combat: ((b[p + 20] << 24 | b[p + 21] << 16 | b[p + 22] << 8 | b[p + 23]) >>> 0), objective: ((b[p + 24] << 24 | b[p + 25] << 16 | b[p + 26] << 8 | b[p + 27]) >>> 0), bonus: ((b[p + 28] << 24 | b[p + 29] << 16 | b[p + 30] << 8 | b[p + 31]) >>> 0), total: ((b[p + 32] << 24 | b[p + 33] << 16 | b[p + 34] << 8 | b[p + 35]) >>> 0), nextLevel: ((b[p + 36] << 24 | b[p + 37] << 16 | b[p + 38] << 8 | b[p + 39]) >>> 0), kills: (b[p + 40] << 8 | b[p + 41]), deaths: (b[p + 42] << 8 | b[p + 43]), raises: (b[p + 44] << 8 | b[p + 45]), score: ((b[p + 46] << 24 | b[p + 47] << 16) >> 16), botKills: (b[p + 48] << 8 | b[p + 49]), botDeaths: (b[p + 50] << 8 | b[p + 51]), damage: ((b[p + 52] << 24 | b[p + 53] << 16 | b[p + 54] << 8 | b[p + 55]) >>> 0), damageTaken: ((b[p + 56] << 24 | b[p + 57] << 16 | b[p + 58] << 8 | b[p + 59]) >>> 0), healing: ((b[p + 60] << 24 | b[p + 61] << 16 | b[p + 62] << 8 | b[p + 63]) >>> 0), shrineBias: ((b[p + 64] << 24 | b[p + 65] << 16 | b[p + 66] << 8 | b[p + 67]) >>> 0), shrinesDestroyed: (b[p + 68] << 8 | b[p + 69]), pools: (b[p + 70] << 8 | b[p + 71]), orbs: (b[p + 72] << 8 | b[p + 73]), arenaName: textAt(b, p + 76, p + 124), players: list };
}

function readLeaderboard(b, p, end, _head) {
  const list = [];
  for (let q = p + 12; end - q >= 58; q += 58) {
    if (!isZeroAt(b, q, 58)) list.push(record20(b, q));
  }
  return { type: 'leaderboard', classId: b[p], sort: b[p + 1], total: (b[p + 2] << 8 | b[p + 3]), minFights: (b[p + 4] << 8 | b[p + 5]), minMatches: (b[p + 6] << 8 | b[p + 7]), age: (b[p + 8] << 8 | b[p + 9]), rows: list };
}

function readCharacterStats(b, p, end, _head) {
  const list = [];
  for (let q = p; end - q >= 112; q += 112) {
    if (!isZeroAt(b, q, 112)) list.push(record21(b, q));
  }
  return { type: 'characterStats', rows: list };
}

function readEscortState(b, p, end, _head) {
  const list = [];
  for (let q = p + 32; end - q >= 2; q += 2) {
    if (!isZeroAt(b, q, 2)) list.push(record22(b, q));
  }
  return { type: 'escortState', flags: b[p], state: b[p + 1], event: b[p + 2], eventIndex: b[p + 3], attackers: b[p + 4], defenders: b[p + 5], attackersNear: b[p + 6], defendersNear: b[p + 7], x: ((b[p + 8] << 24 | b[p + 9] << 16) >> 16), y: ((b[p + 10] << 24 | b[p + 11] << 16) >> 16), z: ((b[p + 12] << 24 | b[p + 13] << 16) >> 16), direction: (b[p + 14] << 8 | b[p + 15]), progressPm: (b[p + 16] << 8 | b[p + 17]), velocity: ((b[p + 18] << 24 | b[p + 19] << 16) >> 16), remainingS: (b[p + 20] << 8 | b[p + 21]), radius: (b[p + 22] << 8 | b[p + 23]), reached: b[p + 24], round: b[p + 25], roundsMax: b[p + 26], firstAttackers: b[p + 27], scoreFirst: b[p + 28], scoreSecond: b[p + 29], setupS: (b[p + 30] << 8 | b[p + 31]), checkpointsPm: list };
}

function readCharacterDeleted(b, p, _end, _head) {
  return { type: 'characterDeleted', slot: b[p], keepDays: b[p + 1], name: textAt(b, p + 4, p + 24) };
}

function readUltimateState(b, p, _end, _head) {
  return { type: 'ultimateState', ultimate: b[p], flags: b[p + 1], charge: (b[p + 2] << 8 | b[p + 3]), teamWaitDs: (b[p + 4] << 8 | b[p + 5]), used: b[p + 6], choice: b[p + 7] };
}

function readUltimateCast(b, p, _end, _head) {
  return { type: 'ultimateCast', casterId: b[p], ultimate: b[p + 1], phase: b[p + 2], team: b[p + 3], x: ((b[p + 4] << 24 | b[p + 5] << 16) >> 16), y: ((b[p + 6] << 24 | b[p + 7] << 16) >> 16), z: ((b[p + 8] << 24 | b[p + 9] << 16) >> 16), direction: (b[p + 10] << 8 | b[p + 11]), radius: (b[p + 12] << 8 | b[p + 13]), durationMs: (b[p + 14] << 8 | b[p + 15]), targetId: b[p + 16], otherId: b[p + 17], count: b[p + 18], index: b[p + 19] };
}

function readLoadouts(b, p, end, _head) {
  return { type: 'loadouts', slot: b[p], action: b[p + 1], index: b[p + 2], active: b[p + 3], loadouts: [record23(b, p + 4), record23(b, p + 56), record23(b, p + 108), record23(b, p + 160)], note: textAt(b, p + 212, end) };
}

function readUltimateEffects(b, p, end, _head) {
  const list = [];
  for (let q = p; end - q >= 6; q += 6) {
    if (!isZeroAt(b, q, 6)) list.push(record25(b, q));
  }
  return { type: 'ultimateEffects', effects: list };
}

function readSpellObjects(b, p, end, _head) {
  const list = [];
  for (let q = p; end - q >= 30; q += 30) {
    if (!isZeroAt(b, q, 30)) list.push(record26(b, q));
  }
  return { type: 'spellObjects', objects: list };
}

function readOrbState(b, p, _end, _head) {
  return { type: 'orbState', flags: b[p], event: b[p + 1], eventTeam: b[p + 2], eventPlayer: b[p + 3], orbs: [record27(b, p + 4), record27(b, p + 16), record27(b, p + 28)] };
}

function readArenaSummaries(b, p, end, _head) {
  const list = [];
  for (let q = p; end - q >= 46; q += 46) {
    if (!isZeroAt(b, q, 46)) list.push(record28(b, q));
  }
  return { type: 'arenaSummaries', arenas: list };
}

function readStatRules(b, p, end, _head) {
  const list = [];
  for (let q = p + 31; end - q >= 4; q += 4) {
    if (!isZeroAt(b, q, 4)) list.push(record30(b, q));
  }
  return { type: 'statRules', flags: b[p], featMaxStacked: b[p + 1], castDelayMs: (b[p + 2] << 8 | b[p + 3]), quicknessCast: (b[p + 4] << 8 | b[p + 5]), quicknessArea: (b[p + 6] << 8 | b[p + 7]), disciplineEffect: (b[p + 8] << 8 | b[p + 9]), disciplineFatigue: (b[p + 10] << 8 | b[p + 11]), memorySlotAt1: b[p + 12], memorySlotAt2: b[p + 13], mentalBarrierPct: b[p + 14], penetrateMindPct: b[p + 15], stunningForceChance: b[p + 16], energizedBoltsPct: b[p + 17], stunningForceMs: (b[p + 18] << 8 | b[p + 19]), bleedResistance1Pct: b[p + 20], bleedResistance2Pct: b[p + 21], exceptionalHealthPct: b[p + 22], maxLevel: b[p + 23], manaCostPct: (b[p + 24] << 8 | b[p + 25]), featToastSec: b[p + 26], featLevelUpSec: b[p + 27], lateCostFrom: b[p + 28], lateCostPct: (b[p + 29] << 8 | b[p + 30]), spellCosts: list };
}

function readArenaModes(b, p, end, _head) {
  const list = [];
  for (let q = p; end - q >= 136; q += 136) {
    if (!isZeroAt(b, q, 136)) list.push(record31(b, q));
  }
  return { type: 'arenaModes', arenas: list };
}

function readServerHello(b, p, end, _head) {
  return { type: 'serverHello', build: textAt(b, p, end) };
}

function readResumed(b, p, _end, _head) {
  return { type: 'resumed', result: b[p], arenaId: b[p + 1], team: b[p + 2], arenaPlayerId: b[p + 3], playerId: ((b[p + 4] << 24 | b[p + 5] << 16) >> 16) };
}

function readAnnouncement(b, p, end, _head) {
  return { type: 'announcement', at: ((b[p] << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3]) >>> 0), text: textAt(b, p + 4, end) };
}

function readChronicle(b, p, end, _head) {
  const list = [];
  for (let q = p + 212; end - q >= 272; q += 272) {
    if (!isZeroAt(b, q, 272)) list.push(record33(b, q));
  }
  return { type: 'chronicle', slot: b[p], flags: b[p + 1], class: b[p + 2], level: b[p + 3], name: textAt(b, p + 4, p + 16), kept: b[p + 16], total: (b[p + 18] << 8 | b[p + 19]), bests: [record32(b, p + 20), record32(b, p + 36), record32(b, p + 52), record32(b, p + 68), record32(b, p + 84), record32(b, p + 100), record32(b, p + 116), record32(b, p + 132), record32(b, p + 148), record32(b, p + 164), record32(b, p + 180), record32(b, p + 196)], entries: list };
}

function readChronicleMatch(b, p, end, _head) {
  const list = [];
  for (let q = p + 84; end - q >= 36; q += 36) {
    if (!isZeroAt(b, q, 36)) list.push(record34(b, q));
  }
  return { type: 'chronicleMatch', slot: b[p], flags: b[p + 1], mode: b[p + 2], winner: b[p + 3], reason: b[p + 4], arenaId: b[p + 5], match: (b[p + 6] << 8 | b[p + 7]), entry: ((b[p + 8] << 24 | b[p + 9] << 16 | b[p + 10] << 8 | b[p + 11]) >>> 0), at: ((b[p + 12] << 24 | b[p + 13] << 16 | b[p + 14] << 8 | b[p + 15]) >>> 0), duration: (b[p + 16] << 8 | b[p + 17]), timeLimit: (b[p + 18] << 8 | b[p + 19]), me: (b[p + 20] << 8 | b[p + 21]), team: b[p + 22], result: b[p + 23], shrines: [record17(b, p + 24), record17(b, p + 28), record17(b, p + 32)], arena: textAt(b, p + 36, p + 84), rows: list };
}

function readPersonalBest(b, p, end, _head) {
  const list = [];
  for (let q = p + 8; end - q >= 12; q += 12) {
    if (!isZeroAt(b, q, 12)) list.push(record35(b, q));
  }
  return { type: 'personalBest', arenaId: b[p], slot: b[p + 1], match: (b[p + 2] << 8 | b[p + 3]), entry: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), bests: list };
}

function readFeedbackState(b, p, end, _head) {
  const list = [];
  for (let q = p + 220; end - q >= 324; q += 324) {
    if (!isZeroAt(b, q, 324)) list.push(record36(b, q));
  }
  return { type: 'feedbackState', flags: b[p], result: b[p + 1], newCount: (b[p + 2] << 8 | b[p + 3]), note: textAt(b, p + 4, p + 124), link: textAt(b, p + 124, p + 220), rows: list };
}

function readRotationState(b, p, _end, _head) {
  return { type: 'rotationState', arenaId: b[p], phase: b[p + 1], team: b[p + 2], mapIndex: b[p + 3], mapCount: b[p + 4], remaining: (b[p + 6] << 8 | b[p + 7]), mapTime: (b[p + 8] << 8 | b[p + 9]), cooldown: (b[p + 10] << 8 | b[p + 11]), currentId: b[p + 12], currentGrid: b[p + 13], nextId: b[p + 14], nextGrid: b[p + 15], teamSize: b[p + 16], teams: b[p + 17], nextTeams: b[p + 18], current: textAt(b, p + 20, p + 52), next: textAt(b, p + 52, p + 84), mode: b[p + 84], nextMode: b[p + 85], nextTeamSize: b[p + 86], flags: b[p + 87], name: textAt(b, p + 88, p + 108), eventKind: b[p + 108], eventPhase: b[p + 109], eventLeft: (b[p + 110] << 8 | b[p + 111]), nextEvent: (b[p + 112] << 8 | b[p + 113]), finale: b[p + 114] };
}

function readRespecDone(b, p, end, _head) {
  return { type: 'respecDone', slot: b[p], cleared: b[p + 1], refunded: (b[p + 2] << 8 | b[p + 3]), picks: (b[p + 4] << 8 | b[p + 5]), note: textAt(b, p + 8, end) };
}

function readFeats(b, p, end, _head) {
  const list = [];
  for (let q = p + 24; end - q >= 176; q += 176) {
    if (!isZeroAt(b, q, 176)) list.push(record37(b, q));
  }
  return { type: 'feats', slot: b[p], flags: b[p + 1], class: b[p + 2], level: b[p + 3], name: textAt(b, p + 4, p + 16), accountEarned: (b[p + 16] << 8 | b[p + 17]), accountTotal: (b[p + 18] << 8 | b[p + 19]), backfilled: ((b[p + 20] << 24 | b[p + 21] << 16 | b[p + 22] << 8 | b[p + 23]) >>> 0), rows: list };
}

function readFeatEarned(b, p, end, _head) {
  return { type: 'featEarned', at: ((b[p] << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3]) >>> 0), flags: b[p + 4], tier: b[p + 5], category: b[p + 6], class: b[p + 7], id: textAt(b, p + 8, p + 32), icon: textAt(b, p + 32, p + 56), name: textAt(b, p + 56, p + 88), goal: textAt(b, p + 88, p + 136), description: textAt(b, p + 136, end) };
}

function readHeldPlace(b, p, _end, _head) {
  return { type: 'heldPlace', arenaId: b[p], team: b[p + 1], name: textAt(b, p + 2, p + 14) };
}

function readQuests(b, p, end, _head) {
  const list = [];
  for (let q = p + 688; end - q >= 32; q += 32) {
    if (!isZeroAt(b, q, 32)) list.push(record40(b, q));
  }
  return { type: 'quests', flags: b[p], rerolls: b[p + 1], rank: b[p + 2], ranks: b[p + 3], points: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), rankPoints: ((b[p + 8] << 24 | b[p + 9] << 16 | b[p + 10] << 8 | b[p + 11]) >>> 0), nextPoints: ((b[p + 12] << 24 | b[p + 13] << 16 | b[p + 14] << 8 | b[p + 15]) >>> 0), resetAt: ((b[p + 16] << 24 | b[p + 17] << 16 | b[p + 18] << 8 | b[p + 19]) >>> 0), weeklyResetAt: ((b[p + 20] << 24 | b[p + 21] << 16 | b[p + 22] << 8 | b[p + 23]) >>> 0), seasonEnds: ((b[p + 24] << 24 | b[p + 25] << 16 | b[p + 26] << 8 | b[p + 27]) >>> 0), completed: ((b[p + 28] << 24 | b[p + 29] << 16 | b[p + 30] << 8 | b[p + 31]) >>> 0), season: textAt(b, p + 32, p + 64), title: textAt(b, p + 64, p + 88), nextTitle: textAt(b, p + 88, p + 112), quests: [record38(b, p + 112), record38(b, p + 176), record38(b, p + 240), record38(b, p + 304), record38(b, p + 368), record38(b, p + 432), record38(b, p + 496), record38(b, p + 560)], lookRewards: [record39(b, p + 624), record39(b, p + 626), record39(b, p + 628), record39(b, p + 630), record39(b, p + 632), record39(b, p + 634), record39(b, p + 636), record39(b, p + 638), record39(b, p + 640), record39(b, p + 642), record39(b, p + 644), record39(b, p + 646), record39(b, p + 648), record39(b, p + 650), record39(b, p + 652), record39(b, p + 654), record39(b, p + 656), record39(b, p + 658), record39(b, p + 660), record39(b, p + 662), record39(b, p + 664), record39(b, p + 666), record39(b, p + 668), record39(b, p + 670)], skinRewards: [record39(b, p + 672), record39(b, p + 674), record39(b, p + 676), record39(b, p + 678), record39(b, p + 680), record39(b, p + 682), record39(b, p + 684), record39(b, p + 686)], titles: list };
}

function readQuestDone(b, p, _end, _head) {
  return { type: 'questDone', kind: b[p], flags: b[p + 1], rank: b[p + 2], season: b[p + 3], points: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), total: ((b[p + 8] << 24 | b[p + 9] << 16 | b[p + 10] << 8 | b[p + 11]) >>> 0), label: textAt(b, p + 12, p + 60), title: textAt(b, p + 60, p + 84) };
}

function readTitles(b, p, end, _head) {
  const list = [];
  for (let q = p + 4; end - q >= 40; q += 40) {
    if (!isZeroAt(b, q, 40)) list.push(record41(b, q));
  }
  return { type: 'titles', flags: b[p], season: b[p + 1], rows: list };
}

function readSeasonBoard(b, p, end, _head) {
  const list = [];
  for (let q = p + 40; end - q >= 44; q += 44) {
    if (!isZeroAt(b, q, 44)) list.push(record42(b, q));
  }
  return { type: 'seasonBoard', flags: b[p], seasonNo: b[p + 1], total: (b[p + 2] << 8 | b[p + 3]), ends: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), season: textAt(b, p + 8, p + 40), rows: list };
}

function readExpEvent(b, p, _end, _head) {
  return { type: 'expEvent', multiplier: b[p], arenaId: b[p + 1], endsAt: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), arenaName: textAt(b, p + 8, p + 40), label: textAt(b, p + 40, p + 72), alsoMultiplier: b[p + 72], alsoArenaId: b[p + 73], nextMultiplier: b[p + 74], nextArenaId: b[p + 75], alsoEndsAt: ((b[p + 76] << 24 | b[p + 77] << 16 | b[p + 78] << 8 | b[p + 79]) >>> 0), nextStartsAt: ((b[p + 80] << 24 | b[p + 81] << 16 | b[p + 82] << 8 | b[p + 83]) >>> 0), nextEndsAt: ((b[p + 84] << 24 | b[p + 85] << 16 | b[p + 86] << 8 | b[p + 87]) >>> 0), alsoArenaName: textAt(b, p + 88, p + 120), nextArenaName: textAt(b, p + 120, p + 152), nextLabel: textAt(b, p + 152, p + 184), pct: (b[p + 184] << 8 | b[p + 185]), alsoPct: (b[p + 186] << 8 | b[p + 187]), nextPct: (b[p + 188] << 8 | b[p + 189]) };
}

function readArenaEffects(b, p, _end, _head) {
  return { type: 'arenaEffects', flags: b[p], light: b[p + 1], baseLight: b[p + 2], flyMs: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), pauseMs: ((b[p + 8] << 24 | b[p + 9] << 16 | b[p + 10] << 8 | b[p + 11]) >>> 0), lightMs: ((b[p + 12] << 24 | b[p + 13] << 16 | b[p + 14] << 8 | b[p + 15]) >>> 0) };
}

function readAppearances(b, p, end, _head) {
  const list = [];
  for (let q = p + 148; end - q >= 52; q += 52) {
    if (!isZeroAt(b, q, 52)) list.push(record43(b, q));
  }
  return { type: 'appearances', slot: b[p], flags: b[p + 1], current: textAt(b, p + 4, p + 28), note: textAt(b, p + 28, p + 148), rows: list };
}

function readSpellSkins(b, p, end, _head) {
  const list = [];
  for (let q = p + 148; end - q >= 52; q += 52) {
    if (!isZeroAt(b, q, 52)) list.push(record44(b, q));
  }
  return { type: 'spellSkins', slot: b[p], flags: b[p + 1], current: textAt(b, p + 4, p + 28), note: textAt(b, p + 28, p + 148), rows: list };
}

function readArenaEvents(b, p, end, _head) {
  const list = [];
  for (let q = p + 12; end - q >= 8; q += 8) {
    if (!isZeroAt(b, q, 8)) list.push(record45(b, q));
  }
  return { type: 'arenaEvents', goblinId: b[p], bountyId: b[p + 1], finale: b[p + 2], goblinHp: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), goblinMaxHp: ((b[p + 8] << 24 | b[p + 9] << 16 | b[p + 10] << 8 | b[p + 11]) >>> 0), events: list };
}

function readEventMarks(b, p, end, _head) {
  const list = [];
  for (let q = p; end - q >= 12; q += 12) {
    if (!isZeroAt(b, q, 12)) list.push(record46(b, q));
  }
  return { type: 'eventMarks', marks: list };
}

function readDirectMessage(b, p, end, _head) {
  return { type: 'directMessage', flags: b[p], place: b[p + 1], name: textAt(b, p + 4, p + 16), text: textAt(b, p + 16, end) };
}

function readTips(b, p, end, _head) {
  const list = [];
  for (let q = p + 4; end - q >= 12; q += 12) {
    if (!isZeroAt(b, q, 12)) list.push(record47(b, q));
  }
  return { type: 'tips', flags: b[p], quietSec: b[p + 1], gapSec: (b[p + 2] << 8 | b[p + 3]), seen: list };
}

function readMatchStatsDelta(b, p, end, _head) {
  const list = [];
  for (let q = p + 28; end - q >= 32; q += 32) {
    if (!isZeroAt(b, q, 32)) list.push(record18(b, q));
  }
  return { type: 'matchStatsDelta', state: b[p], winner: b[p + 1], countdown: b[p + 2], flags: b[p + 3], timeLimit: (b[p + 4] << 8 | b[p + 5]), remaining: (b[p + 6] << 8 | b[p + 7]), killLimit: (b[p + 8] << 8 | b[p + 9]), nextMatch: (b[p + 10] << 8 | b[p + 11]), match: (b[p + 12] << 8 | b[p + 13]), godLevel: b[p + 14], godMinLevel: b[p + 15], shrines: [record17(b, p + 16), record17(b, p + 20), record17(b, p + 24)], players: list };
}

function readBiasPace(b, p, _end, _head) {
  return { type: 'biasPace', flags: b[p], average: b[p + 1], poolTickDs: (b[p + 2] << 8 | b[p + 3]), shrineTickDs: (b[p + 4] << 8 | b[p + 5]), shrineStep: (b[p + 6] << 8 | b[p + 7]), pools: [record48(b, p + 8), record48(b, p + 12), record48(b, p + 16), record48(b, p + 20), record48(b, p + 24), record48(b, p + 28), record48(b, p + 32), record48(b, p + 36), record48(b, p + 40), record48(b, p + 44), record48(b, p + 48), record48(b, p + 52), record48(b, p + 56), record48(b, p + 60), record48(b, p + 64), record48(b, p + 68), record48(b, p + 72), record48(b, p + 76), record48(b, p + 80), record48(b, p + 84)] };
}

function readMatchPhase(b, p, _end, _head) {
  return { type: 'matchPhase', phase: b[p], waitS: b[p + 1], countS: b[p + 2], leftMs: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), match: (b[p + 8] << 8 | b[p + 9]), guardMs: ((b[p + 12] << 24 | b[p + 13] << 16 | b[p + 14] << 8 | b[p + 15]) >>> 0) };
}

function readWildHotbar(b, p, end, _head) {
  const list = [];
  for (let q = p + 4; end - q >= 4; q += 4) {
    if (!isZeroAt(b, q, 4)) list.push(record49(b, q));
  }
  return { type: 'wildHotbar', flags: b[p], deaths: b[p + 1], every: b[p + 2], slots: list };
}

function readMonsters(b, p, end, _head) {
  const list = [];
  for (let q = p; end - q >= 4; q += 4) {
    if (!isZeroAt(b, q, 4)) list.push(record50(b, q));
  }
  return { type: 'monsters', monsters: list };
}

function readSpellObjectsList(b, p, _end, _head) {
  return { type: 'spellObjectsList', flags: b[p] };
}

function readSeasonBanner(b, p, end, _head) {
  return { type: 'seasonBanner', flags: b[p], startsAt: ((b[p + 4] << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]) >>> 0), endsAt: ((b[p + 8] << 24 | b[p + 9] << 16 | b[p + 10] << 8 | b[p + 11]) >>> 0), id: textAt(b, p + 12, p + 36), name: textAt(b, p + 36, p + 60), banner: textAt(b, p + 60, end) };
}

function readIdleNotice(b, p, _end, _head) {
  return { type: 'idleNotice', flags: b[p], seconds: (b[p + 2] << 8 | b[p + 3]), minutes: (b[p + 4] << 8 | b[p + 5]) };
}

function readUltimateFailed(b, p, _end, _head) {
  return { type: 'ultimateFailed', reason: b[p], waitDs: (b[p + 2] << 8 | b[p + 3]) };
}

function readPlayerBodies(b, p, end, _head) {
  const list = [];
  for (let q = p; end - q >= 4; q += 4) {
    if (!isZeroAt(b, q, 4)) list.push(record51(b, q));
  }
  return { type: 'playerBodies', players: list };
}

function readChatModeration(b, p, _end, _head) {
  return { type: 'chatModeration', action: b[p], count: b[p + 1], name: textAt(b, p + 4, p + 16) };
}

// By function code; undefined where the table walk decodes.
export const serverDecoders = new Array(256).fill(undefined);
serverDecoders[1] = readMoveState;
serverDecoders[4] = readPlayerLeave;
serverDecoders[6] = readPlayerDeath;
serverDecoders[7] = readChat;
serverDecoders[10] = readObjectDeath;
serverDecoders[18] = readMoveStateShort;
serverDecoders[19] = readUpdateHealth;
serverDecoders[20] = readPlayerHit;
serverDecoders[24] = readPlayerState;
serverDecoders[25] = readArenaCreated;
serverDecoders[26] = readArenaState;
serverDecoders[33] = readPlayerResurrect;
serverDecoders[36] = readArenaDeleted;
serverDecoders[37] = readCastBolt;
serverDecoders[41] = readBiasedPool;
serverDecoders[43] = readBiasedShrine;
serverDecoders[44] = readCastDispell;
serverDecoders[45] = readCastTargeted;
serverDecoders[47] = readThinDamage;
serverDecoders[48] = readCalledGhost;
serverDecoders[49] = readActivatedTrigger;
serverDecoders[52] = readPlayerEnterLarge;
serverDecoders[54] = readWorldEnterLarge;
serverDecoders[55] = readShrinePoolState;
serverDecoders[66] = readTableCreated;
serverDecoders[67] = readTableDeleted;
serverDecoders[81] = readPlayWebMusic;
serverDecoders[82] = readInviteToTable;
serverDecoders[83] = readSwitchedToTable;
serverDecoders[88] = readSaveSuccess;
serverDecoders[92] = readAccountState;
serverDecoders[93] = readMendingBloomRules;
serverDecoders[97] = readPlaySound;
serverDecoders[100] = readNameTaken;
serverDecoders[107] = readNameValid;
serverDecoders[128] = readPlayerId;
serverDecoders[129] = readHeartbeatReply;
serverDecoders[130] = readLoginConnected;
serverDecoders[131] = readArenaEntry;
serverDecoders[132] = readLoginError;
serverDecoders[133] = readEnteredWorld;
serverDecoders[134] = readMageUnlocks;
serverDecoders[158] = readBardSong;
serverDecoders[160] = readAccountShareState;
serverDecoders[162] = readHighScores;
serverDecoders[165] = readTourneyState;
serverDecoders[166] = readShareState;
serverDecoders[167] = readPlayerYank;
serverDecoders[168] = readLifegivingRules;
serverDecoders[169] = readVoiceState;
serverDecoders[170] = readAccountDeleteState;
serverDecoders[171] = readResumeToken;
serverDecoders[172] = readPlayerJump;
serverDecoders[173] = readPlayerGod;
serverDecoders[174] = readUpdateExperience;
serverDecoders[175] = readGuildChat;
serverDecoders[176] = readCastProjectile;
serverDecoders[177] = readBanners;
serverDecoders[178] = readCastSign;
serverDecoders[179] = readCastEffect;
serverDecoders[180] = readCastWall;
serverDecoders[181] = readGodEvent;
serverDecoders[182] = readFunExp;
serverDecoders[183] = readFunExpResults;
serverDecoders[184] = readGuildTags;
serverDecoders[185] = readMyFeedback;
serverDecoders[186] = readSpellStatus;
serverDecoders[187] = readGuildState;
serverDecoders[188] = readPrivateState;
serverDecoders[189] = readTeamHealth;
serverDecoders[190] = readEpicBanners;
serverDecoders[191] = readEpicState;
serverDecoders[192] = readVitals;
serverDecoders[193] = readSpellImpact;
serverDecoders[194] = readCastFailed;
serverDecoders[196] = readCombatLog;
serverDecoders[197] = readExpGain;
serverDecoders[198] = readEffects;
serverDecoders[199] = readMechanics;
serverDecoders[201] = readKill;
serverDecoders[202] = readArenaRules;
serverDecoders[203] = readTavernLine;
serverDecoders[204] = readOnline;
serverDecoders[205] = readMatchStats;
serverDecoders[206] = readMatchEnd;
serverDecoders[207] = readStayWrapup;
serverDecoders[208] = readLeaderboard;
serverDecoders[209] = readCharacterStats;
serverDecoders[210] = readEscortState;
serverDecoders[211] = readCharacterDeleted;
serverDecoders[212] = readUltimateState;
serverDecoders[213] = readUltimateCast;
serverDecoders[214] = readLoadouts;
serverDecoders[215] = readUltimateEffects;
serverDecoders[216] = readSpellObjects;
serverDecoders[217] = readOrbState;
serverDecoders[218] = readArenaSummaries;
serverDecoders[219] = readStatRules;
serverDecoders[220] = readArenaModes;
serverDecoders[221] = readServerHello;
serverDecoders[222] = readResumed;
serverDecoders[223] = readAnnouncement;
serverDecoders[224] = readChronicle;
serverDecoders[225] = readChronicleMatch;
serverDecoders[226] = readPersonalBest;
serverDecoders[227] = readFeedbackState;
serverDecoders[228] = readRotationState;
serverDecoders[229] = readRespecDone;
serverDecoders[230] = readFeats;
serverDecoders[231] = readFeatEarned;
serverDecoders[232] = readHeldPlace;
serverDecoders[233] = readQuests;
serverDecoders[234] = readQuestDone;
serverDecoders[235] = readTitles;
serverDecoders[236] = readSeasonBoard;
serverDecoders[237] = readExpEvent;
serverDecoders[238] = readArenaEffects;
serverDecoders[239] = readAppearances;
serverDecoders[240] = readSpellSkins;
serverDecoders[241] = readArenaEvents;
serverDecoders[242] = readEventMarks;
serverDecoders[243] = readDirectMessage;
serverDecoders[244] = readTips;
serverDecoders[245] = readMatchStatsDelta;
serverDecoders[246] = readBiasPace;
serverDecoders[247] = readMatchPhase;
serverDecoders[248] = readWildHotbar;
serverDecoders[249] = readMonsters;
serverDecoders[250] = readSpellObjectsList;
serverDecoders[251] = readSeasonBanner;
serverDecoders[252] = readIdleNotice;
serverDecoders[253] = readUltimateFailed;
serverDecoders[254] = readPlayerBodies;
serverDecoders[255] = readChatModeration;
