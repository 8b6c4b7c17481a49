// What the guild dialog offers by rank and state, how guilds show beside
// names, the lenient reading of who may invite, and the display mode store.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../memoryStorage.mjs';
import {
  confirmText, foundingRefusal, guildTagSuffix, hasRankTools, mayDisband, mayInvite, mayLeave, mayRemove, mayRename, nameplateText, needsYou, promotion,
} from '../../../../../web/src/app/display/guildRules.js';
import { guildNamesMode, onGuildNamesMode, setGuildNamesMode } from '../../../../../web/src/app/display/guildNames.js';
import { invitePermOf } from '../../../../../web/src/app/client/records/lobbyRecords.js';
import { guildStatsLine } from '../../../../../web/src/app/display/guildTexts.js';

const member = (name, rank) => ({ name, rank });
const guild = (rank, over = {}) => ({
  name: 'Iron Wolves', tag: 'IRW', rank, isLeader: rank === 4, archived: false, invitePerm: 2,
  members: [member('Ann', 4), member('Cy', 3), member('Olo', 2), member('Mo', 1)], ...over,
});

test('the Leader with members may disband but not leave; alone, both, and leaving asks the only-member question', () => {
  const full = guild(4);
  assert.deepEqual([mayDisband(full), mayLeave(full), mayRename(full), hasRankTools(full)], [true, false, true, true]);
  const alone = guild(4, { members: [member('Ann', 4)] });
  assert.deepEqual([mayDisband(alone), mayLeave(alone)], [true, true]);
  assert.equal(confirmText('leave', alone), 'You are its only member: leaving disbands Iron Wolves. Leave?');
  assert.equal(confirmText('leave', guild(1)), 'Leave Iron Wolves?');
});

test('an archived guild offers nobody invite, rank, rename or disband tools, and everyone may leave', () => {
  for (const rank of [1, 2, 3, 4]) {
    const g = guild(rank, { archived: true, invitePerm: 1 });
    assert.deepEqual([mayInvite(g), hasRankTools(g), mayRename(g), mayDisband(g), mayLeave(g), mayRemove(g, member('Mo', 1))],
      [false, false, false, false, true, false], `rank ${rank}`);
  }
});

test('who may invite follows the guild\'s permission', () => {
  const table = [
    // [permission, ranks that may invite]
    [1, [1, 2, 3, 4]], [2, [2, 3, 4]], [3, [3, 4]], [4, [4]],
  ];
  for (const [perm, ranks] of table) {
    assert.deepEqual([1, 2, 3, 4].filter((r) => mayInvite(guild(r, { invitePerm: perm }))), ranks, `permission ${perm}`);
  }
});

test('who removes whom: an Officer Members only, a Co-Leader Officers and Members, a Member nobody', () => {
  const targets = [member('Cy', 3), member('Olo', 2), member('Mo', 1)];
  const table = [[1, []], [2, ['Mo']], [3, ['Olo', 'Mo']], [4, ['Cy', 'Olo', 'Mo']]];
  for (const [rank, names] of table) assert.deepEqual(targets.filter((t) => mayRemove(guild(rank), t)).map((t) => t.name), names, `rank ${rank}`);
});

test('promotion: Member to Officer; a second Co-Leader offered but disabled with the reason; none for the Co-Leader', () => {
  const g = guild(4);
  assert.deepEqual(promotion(g, member('Mo', 1)), { rank: 2, disabled: false, why: '' });
  assert.deepEqual(promotion(g, member('Olo', 2)), { rank: 3, disabled: true, why: 'Cy is the Co-Leader: make them an Officer first.' });
  assert.deepEqual(promotion(guild(4, { members: [member('Ann', 4), member('Olo', 2)] }), member('Olo', 2)), { rank: 3, disabled: false, why: '' });
  assert.equal(promotion(g, member('Cy', 3)), undefined);
});

test('making a leader says which rank the Leader steps down to', () => {
  assert.match(confirmText('leader', guild(4), member('Mo', 1)), /you step down to Officer:/, 'another member is Co-Leader');
  assert.match(confirmText('leader', guild(4), member('Cy', 3)), /you step down to Co-Leader:/, 'the new Leader was the Co-Leader');
});

test('why founding is refused', () => {
  assert.equal(foundingRefusal(0, 5, 3), '');
  assert.equal(foundingRefusal(1, 5, 3), 'Founding a guild needs level 5 (you are level 3).');
  assert.equal(foundingRefusal(1, 5, undefined), 'Founding a guild needs level 5.');
  assert.equal(foundingRefusal(2, 5, 9), 'You are already in a guild.');
  assert.equal(foundingRefusal(3, 5, 9), 'An Arch Magus character cannot found a guild.');
});

test('who may invite, read leniently; anything else is officers', () => {
  const table = [[1, 1], [4, 4], ['3', 3], [' Leader ', 4], ['VICE', 3], ['everyone', 1], [0, 2], [7, 2], ['boss', 2], [undefined, 2], [null, 2]];
  for (const [code, value] of table) assert.equal(invitePermOf(code), value, JSON.stringify(code));
});

test('tags and nameplates by display mode', () => {
  const g = { tag: 'IRW', name: 'Iron Wolves' };
  assert.deepEqual(['none', 'tag', 'full'].map((m) => guildTagSuffix(g, m)), ['', ' [IRW]', ' [IRW]']);
  assert.deepEqual(['none', 'tag', 'full'].map((m) => nameplateText('Bob', g, m)), ['Bob', 'Bob [IRW]', 'Bob\n<Iron Wolves>']);
  assert.equal(nameplateText('Bob', undefined, 'full'), 'Bob');
  assert.equal(guildTagSuffix({ name: 'No tag' }, 'tag'), '');
});

test('member statistics: hours with a decimal below 10, none from 10', () => {
  const m = { experience: 12345, kills: 1200, botKills: 3, deaths: 4, raises: 5, wins: 1, matches: 2, hours: 9.94 };
  assert.equal(guildStatsLine(m), '12,345 exp · 1,200 kills (3 bots) · 4 deaths · 5 raises · 1 wins of 2 matches · 9.9 h played');
  assert.match(guildStatsLine({ ...m, hours: 10.4 }), / 10 h played$/);
});

// A guild's record for one tournament, as the tournaments state holds it.
const entered = (over = {}) => ({
  tournamentId: 2, guild: { id: 7, name: 'Oaks', tag: 'OAK' }, entry: { guildId: 7, tag: 'OAK', name: 'Oaks', status: 'playing', confirmed: 6, checkedIn: 5 },
  me: { answer: 'playing', checkedIn: false }, can: {}, members: [],
  match: { round: 1, startsAt: 1_700_000_000, mapTitle: 'Fen', team: 2, vs: [{ house: true, team: 1 }, { tag: 'IRW', team: 3 }], arenaId: 40 }, ...over,
});

test('a tournament needs the player: an answer owed, a check-in to make, or a match to enter', () => {
  const table = [
    [[entered({ me: { answer: 'none' }, can: { confirm: true }, match: undefined })], true],
    [[entered({ me: { answer: 'playing', checkedIn: false }, can: { checkin: true }, match: undefined })], true],
    [[entered({ me: { answer: 'playing', checkedIn: true } })], true],
    [[entered()], false],
    [[entered({ entry: undefined, can: { enter: true } })], false],
  ];
  for (const [my, needs] of table) assert.equal(needsYou({ my }), needs, JSON.stringify(my[0].me));
  assert.equal(needsYou(undefined), false);
});

beforeEach(() => {
  installMemoryStorage();
});
afterEach(() => {
  delete globalThis.localStorage;
});

test('the display mode: "tag" by default and for anything unknown; a change is stored and told', () => {
  assert.equal(guildNamesMode(), 'tag');
  localStorage.setItem('vq.guildNames', 'loud');
  assert.equal(guildNamesMode(), 'tag');
  const heard = [];
  const off = onGuildNamesMode((m) => heard.push(m));
  setGuildNamesMode('none');
  assert.equal(localStorage.getItem('vq.guildNames'), 'none');
  assert.equal(guildNamesMode(), 'none');
  off();
  setGuildNamesMode('full');
  assert.deepEqual(heard, ['none']);
});

test('the display mode outlives a storage that cannot be used, for the page\'s life', () => {
  const s = globalThis.localStorage;
  s.broken = true;
  assert.equal(setGuildNamesMode('full'), 'full');
  assert.equal(guildNamesMode(), 'full');
  s.broken = false;
});
