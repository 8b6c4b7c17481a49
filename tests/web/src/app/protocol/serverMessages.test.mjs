import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { recordSize } from '../../../../../web/src/app/protocol/codec.js';
import {
  ArenaEntry,
  BiasEvent,
  MatchStatsFields,
  NameCheck,
  OrbRecord,
  PlayerEntry,
  SiteState,
  serverMessages,
} from '../../../../../web/src/app/protocol/serverMessages.js';
import { FrameDecoder } from '../../../../../web/src/app/protocol/frames.js';
import { serverMessageFrame } from '../../../../../web/src/app/protocol/messages.js';
import { decodeFrame, pushFrames } from './fixtures.mjs';
import { checkTable } from './tableChecks.mjs';

// Payload sizes as the protocol states them, apart from the field lists.
const statedSizes = {
  moveState: 12, playerJoin: '≥ 23', playerLeave: 2, playerDeath: 4, chat: '≥ 8',
  objectDeath: 6, moveStateShort: 8, updateHealth: 6, playerHit: 2, playerState: 20,
  arenaCreated: '≥ 42', arenaState: 80, playerResurrect: 4, arenaDeleted: 1, castBolt: 34,
  biasedPool: 8, biasedShrine: 8, castDispell: 10, castTargeted: 28, thinDamage: 6,
  calledGhost: 5, activatedTrigger: 5, playerEnterLarge: '≥ 0', worldEnterLarge: '≥ 0',
  shrinePoolState: 184, tableCreated: 46, tableDeleted: 1, playWebMusic: '≥ 0',
  inviteToTable: 68, switchedToTable: 4, characterInSlot: '≥ 24', saveSuccess: 21,
  accountState: '≥ 2', mendingBloomRules: 32, playSound: 8, nameTaken: 51, nameValid: 51,
  playerId: 2, heartbeatReply: 4, loginConnected: 43, arenaEntry: 2, loginError: 5,
  enteredWorld: 2, mageUnlocks: '≥ 2', bardSong: '≥ 10', accountShareState: '≥ 228',
  highScores: '≥ 8', tourneyState: '≥ 4', shareState: '≥ 4', playerYank: 8,
  lifegivingRules: 32, voiceState: '≥ 4', accountDeleteState: '≥ 2', resumeToken: 28,
  playerJump: 4, playerGod: 2, updateExperience: 12, guildChat: '≥ 16', castProjectile: 16,
  banners: '≥ 4', castSign: 20, castEffect: 4, castWall: 18, godEvent: 100, funExp: 12,
  funExpResults: '≥ 48', guildTags: '≥ 4', myFeedback: '≥ 4', spellStatus: 16,
  guildState: '≥ 268', privateState: '≥ 536', teamHealth: '≥ 2', epicBanners: '≥ 0',
  epicState: '≥ 22', vitals: 16, spellImpact: 14, castFailed: 6, progress: '≥ 20',
  combatLog: 10, expGain: 7, effects: '≥ 0', mechanics: '≥ 0', characterUpdate: '≥ 8',
  kill: 6, arenaRules: 29, tavernLine: '≥ 20', online: '≥ 0', matchStats: '≥ 28',
  matchEnd: 68, stayWrapup: '≥ 124', leaderboard: '≥ 12', characterStats: '≥ 0',
  escortState: '≥ 32', characterDeleted: 24, ultimateState: 8, ultimateCast: 20,
  loadouts: '≥ 212', ultimateEffects: '≥ 0', spellObjects: '≥ 0', orbState: 40,
  arenaSummaries: '≥ 0', statRules: '≥ 31', arenaModes: '≥ 0', serverHello: '≥ 0',
  resumed: 8, announcement: '≥ 4', chronicle: '≥ 212', chronicleMatch: '≥ 84',
  personalBest: '≥ 8', feedbackState: '≥ 220', rotationState: 116, respecDone: '≥ 8',
  feats: '≥ 24', featEarned: '≥ 136', heldPlace: 14, quests: '≥ 688', questDone: 84,
  titles: '≥ 4', seasonBoard: '≥ 40', expEvent: 192, arenaEffects: 16,
  appearances: '≥ 148', spellSkins: '≥ 148', arenaEvents: '≥ 12', eventMarks: '≥ 0',
  directMessage: '≥ 16', tips: '≥ 4', matchStatsDelta: '≥ 28', biasPace: 88,
  matchPhase: 16, wildHotbar: '≥ 4', monsters: '≥ 0', spellObjectsList: 4,
  seasonBanner: '≥ 60', idleNotice: 8, ultimateFailed: 4, playerBodies: '≥ 0',
  chatModeration: 16,
};

describe('serverMessages', () => {
  checkTable(serverMessages, statedSizes, (message) => {
    const frames = pushFrames(new FrameDecoder(), serverMessageFrame(message));
    assert.equal(frames.length, 1);
    return decodeFrame(frames[0]);
  });

  it('has the stated shared record sizes', () => {
    const records = { PlayerEntry, ArenaEntry, SiteState, BiasEvent, OrbRecord, NameCheck };
    const sizes = Object.fromEntries(Object.entries(records).map(([name, fields]) => [name, recordSize(fields)]));
    assert.deepEqual(sizes, { PlayerEntry: 21, ArenaEntry: 52, SiteState: 8, BiasEvent: 8, OrbRecord: 12, NameCheck: 51 });
  });

  it('reads match-stats players as 32-byte records, as their fields add up', () => {
    const players = MatchStatsFields.find(([name]) => name === 'players')[1];
    assert.equal(recordSize(players.array), 32);
  });

  it('uses each function code once', () => {
    const codes = Object.values(serverMessages).map((e) => e.op);
    assert.equal(new Set(codes).size, codes.length);
  });

  it('names head fields only where the frame head byte carries them', () => {
    const heads = Object.entries(serverMessages)
      .filter(([, e]) => e.head !== undefined)
      .map(([type, e]) => `${type}:${e.head}`);
    assert.deepEqual(heads.sort(), [
      'castBolt:id', 'castDispell:id', 'castEffect:id', 'castProjectile:id', 'castSign:id',
      'castTargeted:id', 'moveState:id', 'moveStateShort:id', 'playerGod:id', 'playerJoin:id',
      'playerJump:id', 'playerLeave:id', 'playerState:id', 'playerYank:id', 'spellImpact:casterId',
    ]);
  });
});
