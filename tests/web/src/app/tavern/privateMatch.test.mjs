import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  botsLabel, clockView, cooldownWait, defaultLevelCap, hostClosedText, hostRequest, inviteNames, invitesFailed, joinCode, levelCapOptions,
  needsTavernRebuild, privateCardLine, privateLimitsLine, publicLimitsLine, teamSizeLabel,
} from '../../../../../web/src/app/tavern/privateMatch.js';
import { privateInfoFrom, privateMapModes, privateMembers, privateModeKey } from '../../../../../web/src/app/client/records/lobbyRecords.js';

const NOW = 1_000_000;

// A private-state message as the server sends it.
function stateMessage(extra = {}) {
  return {
    type: 'privateState', flags: 2, result: 0, canHost: 0, active: 1, maxActive: 4, maxBots: 8, maxHumans: 12, warnMin: 5, maxMinutes: 90,
    publicActive: 2, publicMax: 5, cooldownS: 0, arenaId: 0, isHost: 0, mode: 0, bots: 0, startedAt: 0, endsAt: 0, code: '', title: '',
    host: '', note: 'Weekend maps.', members: '', maps: [], ...extra,
  };
}

test('the private state: hosting codes as sent, members with their flags, modes by position', () => {
  for (const code of [0, 1, 2, 3]) assert.equal(privateInfoFrom(stateMessage({ canHost: code }), undefined, NOW).canHost, code);
  assert.deepEqual(privateMembers('Ann:5, Bob:2,:4, Cy ,Dee:x'), [
    { name: 'Ann', host: true, inArena: false, online: true },
    { name: 'Bob', host: false, inArena: true, online: false },
    { name: 'Cy', host: false, inArena: false, online: false },
    { name: 'Dee', host: false, inArena: false, online: false },
  ]);
  const cases = [[0, 'conquest'], [1, 'twoteams'], [2, 'ctf'], [3, 'ffa'], [4, 'escort'], [5, 'epic'], [6, 'deathmatch'], [7, undefined]];
  for (const [n, key] of cases) assert.equal(privateModeKey(n), key, String(n));
  assert.deepEqual(privateMapModes(4), ['ctf'], 'a capture-the-flag map offers capture the flag only');
  assert.deepEqual(privateMapModes(1 | 2 | 64), ['conquest', 'twoteams', 'deathmatch']);
});

test('a private match of one\'s own, and a public one, as read', () => {
  const own = privateInfoFrom(stateMessage({
    arenaId: 201, isHost: 1 | 4 | 16, flags: 2 | 32, mode: 3, bots: 8, startedAt: 100, endsAt: 200, code: 'K7QF3M', title: 'Keep', host: 'Ann',
    members: 'Ann:7,Bo:4', cooldownS: 30,
  }), undefined, NOW);
  assert.equal(own.cooldownUntil, NOW + 30_000);
  assert.deepEqual(own.mine, {
    arenaId: 201, isHost: true, public: false, botsOn: true, noDruidBots: true, noBardBots: true, code: 'K7QF3M', title: 'Keep', mode: 'ffa',
    bots: 8, levelCap: 0, teamSize: 0, startedAt: 100_000, endsAt: 200_000, host: 'Ann',
    members: [{ name: 'Ann', host: true, inArena: true, online: true }, { name: 'Bo', host: false, inArena: false, online: true }],
  });
  const pub = privateInfoFrom(stateMessage({ arenaId: 185, isHost: 2 | 4 | (3 << 5), mode: 9, bots: 15 }), undefined, NOW).mine;
  assert.deepEqual([pub.public, pub.isHost, pub.mode, pub.bots, pub.levelCap, pub.teamSize], [true, false, 'conquest', 0, 15, 6]);
});

test('a state without maps keeps the maps and the public note of an earlier one', () => {
  const first = privateInfoFrom(stateMessage({ maps: [{ arenaId: 9, modes: 1 | 4, flags: 1, title: 'Keep' }, { arenaId: 10, modes: 8, flags: 0, title: 'Moor' }] }), undefined, NOW);
  assert.deepEqual(first.maps, [{ arenaId: 9, title: 'Keep', modes: ['conquest', 'ctf'], custom: true }, { arenaId: 10, title: 'Moor', modes: ['ffa'], custom: false }]);
  const second = privateInfoFrom(stateMessage({ note: 'other', active: 3 }), first, NOW);
  assert.deepEqual([second.maps, second.publicNote, second.active], [first.maps, 'Weekend maps.', 3]);
});

test('host requests as packed on the wire', () => {
  const cases = [
    [{ isPublic: true, mode: 'ctf', arenaId: 9, botsOn: true, levelCap: 15, teamSize: 6, noDruidBots: true }, { action: 1, arenaId: 9, mode: 194, bots: 31, teamSize: 6 }],
    [{ isPublic: true, mode: 'conquest', arenaId: 9, botsOn: false, levelCap: 0, teamSize: 8 }, { action: 1, arenaId: 9, mode: 64, bots: 0, teamSize: 0 }],
    [{ isPublic: true, mode: 'deathmatch', arenaId: 3, botsOn: true, levelCap: 25, teamSize: 0, noBardBots: true }, { action: 1, arenaId: 3, mode: 6 + 64 + 32, bots: 51, teamSize: 0 }],
    [{ isPublic: false, mode: 'escort', arenaId: 4, bots: 3, noDruidBots: true, noBardBots: true, teamSize: 6 }, { action: 1, arenaId: 4, mode: 4 + 128 + 32, bots: 3 }],
  ];
  for (const [choice, request] of cases) assert.deepEqual(hostRequest(choice), request, JSON.stringify(choice));
});

test('join codes: upper case, letters and digits only, at most six', () => {
  const cases = [[' k7-qf 3m9', 'K7QF3M'], ['abc', 'ABC'], ['  ', ''], ['ü1é2', '12'], ['<b>x</b>', 'BXB']];
  for (const [typed, code] of cases) assert.equal(joinCode(typed), code, typed);
});

test('labels of bots and team sizes', () => {
  const cases = [
    [botsLabel(0, false), 'None'], [botsLabel(2, false), '2 a team'], [botsLabel(8, false), '8 a team (8v8v8)'], [botsLabel(8, true), '24 in all'],
    [teamSizeLabel(0, false), 'Default'], [teamSizeLabel(8, false), '8 a team'], [teamSizeLabel(10, false), '10 a team (large)'],
    [teamSizeLabel(8, true), '24 in all'], [teamSizeLabel(12, true), '36 in all (large)'],
  ];
  for (const [got, want] of cases) assert.equal(got, want);
});

test('level caps: a host of level 14 gets 20 by default and sees 10 disabled', () => {
  assert.equal(defaultLevelCap(14), 20);
  assert.equal(defaultLevelCap(1), 10);
  assert.equal(defaultLevelCap(21), 0);
  assert.deepEqual(levelCapOptions(14).map((o) => [o.label, o.disabled]), [['Any', false], ['Up to 10', true], ['Up to 15', false], ['Up to 20', false], ['Up to 25', false]]);
});

test('cooldown waits and closed hosting', () => {
  assert.deepEqual([cooldownWait(45_000), cooldownWait(44_200), cooldownWait(125_000), cooldownWait(60_000)], ['45 s', '45 s', '3 min', '1 min']);
  const info = (extra) => ({ ...privateInfoFrom(stateMessage(), undefined, NOW), ...extra });
  const cases = [
    [info({ publicMax: 0 }), true, 'Public matches are closed right now.'],
    [info({ publicMax: 3, publicActive: 3 }), true, 'All 3 public matches are in use. Join one from the list, or try again when one ends.'],
    [info({}), true, undefined],
    [info({ canHost: 3 }), false, 'Hosting private matches is for trusted hosts right now.'],
    [info({ canHost: 2 }), false, 'All 4 private matches are in use. Try again when one ends.'],
    [info({ canHost: 1, cooldownUntil: NOW + 45_000 }), false, 'Your last private match ran its full time: you can host again in 45 s. Someone else may host one meanwhile.'],
    [info({ canHost: 1, cooldownUntil: NOW - 1 }), false, undefined],
    [info({ canHost: 0 }), false, undefined],
  ];
  for (const [i, isPublic, text] of cases) assert.equal(hostClosedText(i, isPublic, NOW), text, text);
});

test('limits lines', () => {
  const info = privateInfoFrom(stateMessage({ maps: [{ arenaId: 9, modes: 1, flags: 0, title: 'Keep' }] }), undefined, NOW);
  assert.equal(privateLimitsLine({ ...info, maxMinutes: 60 }), 'Private matches last up to 1 hour. Invite-only, with 0 to 8 bots an order. 1 of 4 running now.');
  assert.match(privateLimitsLine({ ...info, maxMinutes: 120 }), /up to 2 hours\./);
  assert.match(privateLimitsLine({ ...info, maxMinutes: 90 }), /up to 90 minutes\./);
  assert.equal(publicLimitsLine(info, false), 'Weekend maps. 2 of 5 running now.');
  assert.equal(publicLimitsLine({ ...info, publicNote: '' }, true), '2 of 5 public matches running now.');
});

test('invite names: commas, semicolons and runs of blanks, at most eleven', () => {
  assert.deepEqual(inviteNames('ann, bob;cy  dee'), ['ann', 'bob', 'cy', 'dee']);
  assert.deepEqual(inviteNames(' ,; '), []);
  assert.equal(inviteNames(Array.from({ length: 14 }, (_, i) => `p${i}`).join(',')).length, 11);
  assert.equal(invitesFailed(['Invited ann.', 'bob is not online.']), true);
  assert.equal(invitesFailed(['Invited ann.', 'Invited bob.']), false);
});

test('card lines and the match clock', () => {
  const listing = (id, extra) => ({ id, privateMatch: true, ...extra });
  const mine = { arenaId: 5, public: false, isHost: true, host: 'Ann', code: 'K3Y', endsAt: NOW + 125_000 };
  assert.equal(privateCardLine(listing(5), mine, NOW), '2:05 left · code K3Y · you host it');
  assert.equal(privateCardLine(listing(5), { ...mine, isHost: false, endsAt: NOW + 3_725_000 }, NOW), '1:02:05 left · code K3Y · host Ann');
  assert.equal(privateCardLine(listing(6), mine, NOW), 'Invite-only');
  assert.equal(privateCardLine({ id: 5, privateMatch: false }, mine, NOW), undefined);
  const cases = [
    [[0, NOW, false], { hidden: true, text: '', soon: false }],
    [[NOW + 20 * 60_000, NOW, false], { hidden: false, text: 'Private · 20:00 left', soon: false }],
    [[NOW + 20 * 60_000, NOW, true], { hidden: true, text: '', soon: false }],
    [[NOW + 9 * 60_000, NOW, true], { hidden: false, text: 'Player-made · 9:00 left', soon: false }],
    [[NOW + 4 * 60_000, NOW, false], { hidden: false, text: 'Private · 4:00 left', soon: true }],
  ];
  for (const [args, view] of cases) assert.deepEqual(clockView(...args), view, JSON.stringify(args));
});

test('the tavern is built again when the own match is not listed, another private match is, or player-made ones changed', () => {
  const l = (id, extra) => ({ id, privateMatch: false, playerMade: false, ...extra });
  const client = (mine, summaryIds = []) => ({ privateInfo: mine ? { mine } : {}, summaryIds });
  const cases = [
    [[l(5)], client(), false],
    [[l(5)], client({ arenaId: 201, public: false }), true],
    [[l(5), l(201, { privateMatch: true })], client({ arenaId: 201, public: false }), false],
    [[l(5), l(185, { playerMade: true })], client({ arenaId: 185, public: true }), false],
    [[l(5), l(185, { privateMatch: true })], client({ arenaId: 185, public: true }), true],
    [[l(5), l(202, { privateMatch: true })], client(), true],
    [[l(5)], client(undefined, [5, 186]), true],
    [[l(5), l(186, { playerMade: true })], client(undefined, [5, 186]), false],
  ];
  for (const [listings, c, want] of cases) assert.equal(needsTavernRebuild(listings, c), want, JSON.stringify([listings, c]));
});
