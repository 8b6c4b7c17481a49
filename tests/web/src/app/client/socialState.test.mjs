import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SocialState } from '../../../../../web/src/app/client/socialState.js';
import { Listeners } from '../../../../../web/src/app/client/listeners.js';

function state() {
  const s = new SocialState();
  let t = 1000;
  s.clock = () => t;
  s.tick = (ms) => { t += ms; };
  return s;
}

const questDone = (label, flags = 0) => ({ type: 'questDone', kind: 1, flags, rank: 2, season: 1, points: 5, total: 9, label, title: '' });
const featEarned = (name, flags = 0) => ({ type: 'featEarned', at: 1, flags, tier: 1, category: 0, class: 0, id: name, icon: '', name, goal: '', description: '' });

test('quest completions wait for the first listener, oldest first, up to 20', () => {
  const s = state();
  for (let i = 0; i < 22; i++) s.track(questDone(`q${i}`));
  const got = [];
  s.onQuestDone((r) => got.push(r.label));
  assert.deepEqual(got, Array.from({ length: 20 }, (_, i) => `q${i + 2}`));
  assert.equal(got.length, 20);
  s.track(questDone('live'));
  assert.equal(got.at(-1), 'live');
  const second = [];
  s.onQuestDone((r) => second.push(r.label));
  assert.deepEqual(second, [], 'the backlog is handed out once');
});

test('a rank-up names the new rank\'s looks, spell skins and mages from the last quests state; unknown codes and other ranks are left out', () => {
  const s = state();
  s.track({
    type: 'quests', flags: 3, quests: [],
    lookRewards: [{ rank: 2, wire: 9 }, { rank: 2, wire: 0 }, { rank: 2, wire: 200 }, { rank: 3, wire: 10 }],
    skinRewards: [{ rank: 2, wire: 1 }, { rank: 1, wire: 2 }],
    titles: [
      { rank: 2, flags: 1, season: 1, mage: 5, points: 200, title: 'Adept' },
      { rank: 2, flags: 1, season: 1, mage: 5, points: 200, title: 'Adept again' },
      { rank: 2, flags: 1 | 4, season: 0, mage: 6, points: 0, title: 'Old' },
    ],
  });
  const got = [];
  s.onQuestDone((r) => got.push(r.rewards));
  s.track(questDone('rank up', 2));
  s.track(questDone('plain'));
  assert.deepEqual(got, [["Jack-o'-Lantern (look)", 'Pumpkin Ball (spell skin)', 'Ember Sage (mage)'], undefined]);
});

test('feat awards wait likewise, and name the feat experience gained within 30 seconds', () => {
  const s = state();
  const combat = [];
  s.news.on('combat', (r) => combat.push(r));
  s.track(featEarned('First blood'));
  s.track(featEarned('Hidden', 4));
  const got = [];
  const off = s.onFeatEarned((r) => got.push(r.name));
  assert.deepEqual(got, ['First blood', 'Hidden']);
  off();
  s.track({ type: 'expGain', amount: 50, kind: 14, otherId: 0 });
  assert.equal(combat.at(-1).reward, 'First blood');
  s.track(featEarned('Late'));
  s.tick(30001);
  s.track({ type: 'expGain', amount: 50, kind: 14, otherId: 0 });
  assert.equal(combat.at(-1).reward, undefined);
});

test('titles: a clearing message, a row that removes its name, and the queries', () => {
  const s = state();
  let told = 0;
  s.onTitles(() => { told += 1; });
  const row = (name, extra) => ({ name, rank: 0, honour: 0, flags: 0, season: 0, title: '', ...extra });
  s.track({ type: 'titles', flags: 1, season: 4, rows: [row('Bo', { title: 'Warden', rank: 3, honour: 2, season: 3, flags: 1 }), row('Cy', { rank: 1 })] });
  assert.deepEqual(s.seasonTitleOf('BO'), { title: 'Warden', rank: 3, honour: 2, dev: true, tester: false, cm: false, season: 3, seasonNow: 4 });
  assert.equal(s.laurelOf('bo'), 2);
  s.track({ type: 'titles', flags: 0, season: 4, rows: [row('cy')] });
  assert.deepEqual(s.seasonTitleOf('Cy'), { title: '', rank: 0, honour: 0 });
  assert.equal(s.titles.size, 1);
  assert.equal(told, 2);
});

test('a private state without maps keeps the earlier maps and public note', () => {
  const s = state();
  const calls = [];
  s.onPrivate((info, m) => calls.push([info, m.type]));
  const base = {
    type: 'privateState', flags: 2, result: 0, canHost: 1, active: 1, maxActive: 3, maxBots: 8, maxHumans: 12, warnMin: 0,
    maxMinutes: 30, publicActive: 0, publicMax: 2, cooldownS: 10, arenaId: 0, isHost: 0, mode: 0, bots: 0, startedAt: 0,
    endsAt: 0, code: '', title: '', host: '', note: 'Public matches open', members: '',
  };
  s.track({ ...base, maps: [{ arenaId: 9, modes: 1 | 2, flags: 1, title: 'Keep' }] });
  assert.deepEqual(s.privateInfo.maps, [{ arenaId: 9, title: 'Keep', modes: ['conquest', 'twoteams'], custom: true }]);
  assert.equal(s.privateInfo.canHost, 1, 'a cooldown, not a yes');
  assert.equal(s.privateInfo.cooldownUntil, 11000);
  s.track({ ...base, note: 'other', maps: [], arenaId: 40, isHost: 1 | 2 | (3 << 5), bots: 20, mode: 7, startedAt: 5, endsAt: 6, members: 'Bo, Cy' });
  assert.equal(s.privateInfo.publicNote, 'Public matches open');
  assert.equal(s.privateInfo.maps.length, 1);
  const member = (name) => ({ name, host: false, inArena: false, online: false });
  assert.deepEqual(s.privateInfo.mine, {
    arenaId: 40, isHost: true, public: true, botsOn: false, noDruidBots: false, noBardBots: false, code: '', title: '', mode: 'conquest', bots: 0,
    startedAt: 5000, endsAt: 6000, host: '', members: [member('Bo'), member('Cy')], levelCap: 20, teamSize: 6,
  });
  assert.equal(calls.length, 2);
});

test('a banners message keeps real banners, which carry no text member', () => {
  const s = state();
  const heard = [];
  s.onBanners((list) => heard.push(list.map((b) => b.id)));
  const json = JSON.stringify({ banners: [{ id: 'frost', lead: 'New map', name: 'Frost Keep', places: ['tavern'] }, { id: 'Bad', lead: 'x' }], nextAt: 0 });
  s.track({ type: 'banners', json });
  assert.equal(s.bannersKnown, true);
  assert.deepEqual(heard, [['frost']]);
  assert.equal(s.banners[0].lead, 'New map');
});

test('voice: a pushed state equal to the current one tells nobody; presence comes with flag 8', () => {
  const s = state();
  const on = [];
  let presence = 0;
  s.onVoice((v) => on.push(v));
  s.onVoicePresence(() => { throw new Error('a broken view'); });
  s.onVoicePresence(() => { presence += 1; });
  s.track({ type: 'voiceState', flags: 4, json: '{"on":false}' });
  s.track({ type: 'voiceState', flags: 4, json: '{"on":true}' });
  s.track({ type: 'voiceState', flags: 4, json: '{"on":true}' });
  assert.deepEqual(on, [true]);
  s.track({ type: 'voiceState', flags: 8, json: JSON.stringify({ pres: { s: 2, who: [[3, 33], [4, 8], [5, 1]], hide: 1 } }) });
  assert.equal(presence, 1, 'one failing listener does not stop the others');
  assert.deepEqual([...s.voicePresence.marks], [[3, 1], [5, 1]]);
  assert.deepEqual([s.voiceMarkOf(2, 3), s.voiceMarkOf(1, 3), s.voicePresence.hide], [1, 0, true]);
  s.resetForSignIn();
  assert.equal(s.voicePresence.known, false);
  assert.equal(presence, 2);
});

test('a season banner with flag 1 and an empty id is the empty season; a sign-in resets it', () => {
  const s = state();
  const msg = (extra) => ({ type: 'seasonBanner', flags: 1, startsAt: 10, endsAt: 20, id: 's3', name: 'Frost', banner: 'b', ...extra });
  s.track(msg());
  assert.deepEqual(s.season, { id: 's3', name: 'Frost', banner: 'b', startsAt: 10, endsAt: 20 });
  s.track(msg({ id: '' }));
  assert.deepEqual(s.season, { id: '', name: '', banner: '', startsAt: 0, endsAt: 0 });
  s.track(msg());
  s.resetForSignIn();
  assert.equal(s.season.id, '');
});

test('a character update of the same name changes the stored record in place', () => {
  const s = state();
  const updates = [];
  s.onCharacterUpdate((u) => updates.push(u));
  const stored = { name: 'Mira', level: 3 };
  s.characters.set(1, stored);
  s.track({ type: 'characterUpdate', reason: 0, newSpells: 1, slot: 1, levelFrom: 3, character: { name: 'Mira', level: 4 } });
  assert.equal(s.characters.get(1), stored);
  assert.equal(stored.level, 4);
  s.track({ type: 'characterUpdate', reason: 2, newSpells: 0, slot: 1, levelFrom: 0, character: { name: 'Other', level: 1 } });
  assert.equal(s.characters.get(1).name, 'Other');
  s.track({ type: 'characterUpdate', reason: 2, newSpells: 0, slot: 1, levelFrom: 0 });
  assert.deepEqual(updates.map((u) => [u.reason, u.character.name, u.character.level]), [[0, 'Mira', 4], [2, 'Other', 1]]);
});

test('guild tags, the online list and the lobby names', () => {
  const s = state();
  s.track({ type: 'guildTags', flags: 1, rows: [{ name: 'Bo', tag: 'OAK', guild: 'Oakhold' }, { name: 'Cy', tag: 'X', guild: 'Ex' }] });
  s.track({ type: 'guildTags', flags: 0, rows: [{ name: 'cy', tag: '', guild: '' }] });
  assert.deepEqual([s.guildOf('BO'), s.guildOf('cy')], [{ tag: 'OAK', name: 'Oakhold' }, undefined]);
  const seen = [];
  s.onOnline((list) => seen.push(list.length));
  s.track({ type: 'online', players: [
    { playerId: 3, where: 255, team: 1, class: 1, level: 9, flags: 0, realLevel: 12, name: 'Bo' },
    { playerId: 4, where: 0, team: 0, class: 0, level: 5, flags: 1, realLevel: 0, name: 'Bot' },
  ] });
  assert.deepEqual(s.online[0], { playerId: 3, name: 'Bo', where: 255, team: 1, class: 1, level: 9, bot: false, last: false, realLevel: 12 });
  assert.equal(s.online[1].bot, true);
  assert.deepEqual([...s.lobby.keys()], [3]);
  assert.deepEqual(seen, [2]);
});

test('the guild record: members by rank then name, kept top list, the invitation note handed out once', () => {
  const s = state();
  const row = (kind, name, flags = 0, extra = {}) => ({ kind, flags, class: 0, level: 10, id: 0, count: 0, at: 2, experience: 0, kills: 0,
    botKills: 0, deaths: 0, raises: 0, matches: 0, wins: 0, seconds: 7200, name, tag: '', by: '', ...extra });
  const msg = (flags, rows, extra = {}) => ({ type: 'guildState', flags, result: 0, canCreate: 1, minLevel: 5, guildId: 3, role: 2, gflags: 0,
    createdAt: 1, maxMembers: 20, rank: 0, invitePerm: 1, name: 'Oakhold', tag: 'OAK', leader: 'Bo', note: 'Join us', rows, ...extra });
  s.track(msg(8 | 4, [row(1, 'zed'), row(1, 'Bo', 1), row(1, 'amy', 8), row(1, 'Cy', 16), row(4, 'Top', 0, { id: 9, by: 'Kay', count: 4 })]));
  assert.deepEqual(s.guildInfo.mine.members.map((m) => [m.name, m.rank]), [['Bo', 4], ['Cy', 3], ['amy', 2], ['zed', 1]]);
  assert.deepEqual([s.guildInfo.mine.rank, s.guildInfo.mine.isLeader, s.guildInfo.mine.createdAt, s.guildInfo.mine.members[0].hours], [4, true, 1000, 2]);
  s.track(msg(0, []));
  assert.deepEqual(s.guildInfo.top, [{ guildId: 9, name: 'Top', tag: '', leader: 'Kay', members: 4 }]);
  assert.equal(s.takeGuildInvite(), 'Join us');
  assert.equal(s.takeGuildInvite(), undefined);
});

test('account records: an unreadable one is the fallback; a username renames the client', () => {
  const s = state();
  const got = [];
  s.onAccount((r) => got.push(r));
  s.track({ type: 'accountState', flags: 1, json: '{"username":"mira2"}' });
  assert.equal(s.username, 'mira2');
  s.track({ type: 'accountState', flags: 1, json: 'not json' });
  assert.equal(got[1].error, "The server's answer could not be read.");
  assert.equal(s.username, 'mira2');
});

test('god-character rules', () => {
  const s = state();
  assert.deepEqual([s.mayCreateGod, s.godLocked(4), s.godLocked(1), s.godFromEventOnly], [false, true, false, true]);
  s.track({ type: 'godEvent', phase: 1, flags: 1, endsAt: 9, capAt: 0, nextStartsAt: 0, nextEndsAt: 0, title: 'Rise', nextTitle: '' });
  assert.deepEqual([s.mayCreateGod, s.godLocked(4), s.godEvent.bots], [true, false, 'god']);
  s.characters.set(0, { name: 'G', class: 4 });
  assert.equal(s.mayCreateGod, false);
  assert.equal(s.godArenaRefusal({ godArena: true }, 1), 'Only Arch Magus characters can enter the Arch Magus Arena.');
  assert.equal(s.godArenaRefusal({ godArena: false }, 4), 'Arch Magus characters can only enter Arch Magus arenas.');
  s.track({ type: 'godEvent', phase: 0, flags: 0, endsAt: 0, capAt: 0, nextStartsAt: 0, nextEndsAt: 0, title: '', nextTitle: '' });
  assert.equal(s.godArenaRefusal({ godArena: true, rotation: true }, 4),
    'The Arch Magus Arena event is over: its last match is finishing and no one new can join.');
  s.isAdmin = true;
  assert.equal(s.godArenaRefusal({ godArena: false }, 4), undefined);
});

test('listeners run in registration order and each remover removes only its own', () => {
  const l = new Listeners();
  const order = [];
  const offA = l.add(() => order.push('a'));
  l.add(() => order.push('b'));
  l.call();
  offA();
  l.call();
  assert.deepEqual(order, ['a', 'b', 'b']);
});

test('the social rows are keyed by the server message table and join the client\'s rows without taking one of their types', async () => {
  const { serverMessages } = await import('../../../../../web/src/app/protocol/serverMessages.js');
  const { socialRows } = await import('../../../../../web/src/app/client/socialRows.js');
  const { ClientState, rowsByMessage } = await import('../../../../../web/src/app/client/clientState.js');
  const types = socialRows.flatMap((table) => Object.keys(table));
  assert.ok(types.length > 25);
  for (const type of types) assert.ok(Object.hasOwn(serverMessages, type), `${type} is no server message`);
  assert.equal(SocialState.rows.size, ClientState.rows.size + types.length);
  for (const [type, row] of ClientState.rows) assert.equal(SocialState.rows.get(type), row, `${type} keeps its row`);
  assert.throws(() => rowsByMessage(ClientState.rows, { vitals() {} }), /Two dispatcher rows take vitals/);
  const s = state();
  assert.doesNotThrow(() => s.track({ type: 'hasOwnProperty' }), 'a name every object has is no row');
  s.track({ type: 'rotationState', arenaId: 240, flags: 0 });
  assert.equal(s.rotation.at, 1000, 'a row reads the client\'s clock');
});
