import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { recordSize } from '../../../../../web/src/app/protocol/codec.js';
import {
  BoltFields,
  CharacterRecord,
  MoveState,
  ProjectileFields,
  SignFields,
  TargetedFields,
  WallFields,
  clientMessages,
} from '../../../../../web/src/app/protocol/clientMessages.js';
import { ClientFrameDecoder } from '../../../../../web/src/app/protocol/frames.js';
import { decodeClientMessage, messageFrame } from '../../../../../web/src/app/protocol/messages.js';
import { checkTable } from './tableChecks.mjs';

// Payload sizes as the protocol states them, apart from the field lists.
const statedSizes = {
  moveState: 12, enterWorld: 16, exitWorld: 0, chat: '≥ 8', heartbeat: 4, authenticate: 95,
  logoff: 0, requestArenaStatus: 0, moveStateShort: 8, hasEnteredWorld: 0, createArena: 2,
  deleteArena: 1, castBolt: 34, requestPlayer: 4, biasedPool: 1, biasedShrine: 1,
  castDispell: 4, castTargeted: 28, thinDamage: 6, calledGhost: 4, activatedTrigger: 4,
  requestArena: 4, requestAllPlayers: 0, requestAllArenas: 0, createTable: 1,
  deleteTable: 1, requestAllTables: 0, inviteToTable: 68, switchedToTable: 4,
  requestCharacterInSlot: 21, saveCharacter: 145, isNameTaken: 12, deleteCharacter: 20,
  isNameValid: 12, accountShare: 16, highScores: 4, tourneyAction: 12, yank: 2,
  shareResults: 4, voiceAction: 4, accountDelete: 38, jump: 2, god: 2, castProjectile: 16,
  tappedAtShrine: 0, castSign: 20, castEffect: 2, castWall: 18, requestLeaderboard: 2,
  requestMyStats: 0, effectUsed: 2, resumeSession: 0, botPreference: 2, watchTavern: 2,
  loadoutAction: 56, watchArenas: 2, respec: 2, requestFeats: 14, questAction: 28,
  appearanceAction: 28, skinAction: 28, ignoreList: '≥ 0', tipAction: '≥ 2',
  feedbackAction: '≥ 148', requestChronicle: 8, interfaceMode: 2, activity: 0,
  deleteOwnCharacter: 24, castUltimate: 4, ultimateChoice: 2, resetStats: 2,
  spawnChoice: 1, guildAction: 56, rendererReport: 2, frameStats: 72, accountAction: 14,
  privateAction: '≥ 24', tokenResume: 52, resumeAt: 12, levelSync: 1,
};

describe('clientMessages', () => {
  checkTable(clientMessages, statedSizes, (message) => {
    const frames = new ClientFrameDecoder().push(messageFrame(message, 42));
    assert.equal(frames.length, 1);
    return decodeClientMessage(frames[0]);
  });

  it('has the stated shared record sizes', () => {
    const records = { MoveState, CharacterRecord, BoltFields, TargetedFields, ProjectileFields, SignFields, WallFields };
    const sizes = Object.fromEntries(Object.entries(records).map(([name, fields]) => [name, recordSize(fields)]));
    assert.deepEqual(sizes, {
      MoveState: 12,
      CharacterRecord: 116,
      BoltFields: 34,
      TargetedFields: 28,
      ProjectileFields: 16,
      SignFields: 20,
      WallFields: 18,
    });
  });

  it('uses each function code once, aliases included', () => {
    const codes = Object.values(clientMessages).flatMap((e) => (e.alias === undefined ? [e.op] : [e.op, e.alias]));
    assert.equal(new Set(codes).size, codes.length);
    assert.equal(clientMessages.enterWorld.op, 3);
    assert.equal(clientMessages.enterWorld.alias, 184);
  });
});
