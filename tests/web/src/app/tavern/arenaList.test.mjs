import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  PreviewIndex, arenaPreview, autoBalanceTeam, chooseTeam, chosenTeam, levelGuard, levelRange, matchLine, playerMadeChanged, selectedArena,
  tavernRow, teamChoice, teamLabel,
} from '../../../../../web/src/app/tavern/arenaList.js';

const AT = 50_000;
const NOW = AT + 2500;

const team = (extra = {}) => ({ players: 0, bots: 0, levels: 0, kills: 0, captures: 0, bias: 0, kind: 0, ...extra });
const TEAMS = [team({ players: 2, bots: 1, bias: 60, kills: 3, captures: 1 }), team({ players: 1, kills: 4, captures: 2 }), team({ kind: 1 })];
const summary = (extra = {}) => ({
  state: 0, flags: 0, match: 4, remaining: 300, countdown: 29, nextMatch: 10, at: AT, timeLimit: 900, killLimit: 0, winner: 0,
  teams: TEAMS, eventKind: 0, eventLeft: 0, eventPhase: 0, finale: 0, ...extra,
});
const TEAMS_TEXT = 'Cinder Vow 2 players + 1 bot (60%), Moon Veil 1 player (down)';

test('the match line in every phase, with counts read from the time the summary was taken', () => {
  const cases = [
    ['over with a winner', summary({ state: 1, winner: 2 }), false,
      { phase: 'over', team: 2, state: 'Match over - Moon Veil wins', clock: 'next in 8 s', seconds: undefined, urgent: false, detail: `Match 4 is over; the next starts in 8 s. ${TEAMS_TEXT}` }],
    ['over, a draw, the next starting', summary({ state: 1, nextMatch: 2 }), false,
      { phase: 'over', state: 'Match over - a draw', clock: 'next starting', detail: `Match 4 is over; the next starts now. ${TEAMS_TEXT}` }],
    ['over in a free for all', summary({ state: 1, winner: 3, flags: 128 }), false, { state: 'Match over' }],
    ['Cinder conquers (state 3)', summary({ state: 3 }), false,
      { phase: 'conquest', team: 1, urgent: true, state: 'Cinder Vow conquered all shrines', clock: 'ends in 27 s',
        detail: `Cinder Vow has conquered all shrines: the match ends in 27 s unless a shrine is restored. ${TEAMS_TEXT}` }],
    ['Reed conquers (state 4)', summary({ state: 4 }), false, { team: 3, state: 'Reed Vigil conquered all shrines' }],
    ['Veil conquers (state 5)', summary({ state: 5 }), false, { team: 2, state: 'Moon Veil conquered all shrines' }],
    ['the last team standing in a deathmatch', summary({ state: 5 }), true,
      { team: 2, state: 'Moon Veil is the last team standing',
        detail: 'Moon Veil is the last team with anyone alive: the match ends in 27 s. Cinder Vow 2 players + 1 bot (3 kills), Moon Veil 1 player (4 kills)' }],
    ['endless', summary({ flags: 2 }), false, { phase: 'endless', state: 'Match 4 in progress', clock: '', seconds: undefined, detail: `Matches do not end in this arena. ${TEAMS_TEXT}` }],
    ['empty', summary({ flags: 16 }), false,
      { phase: 'empty', state: 'Waiting for players', clock: '15:00 limit', seconds: 900, detail: 'Nobody is here: a match starts when you join. Time limit 15 min.' }],
    ['playing', summary({ killLimit: 30 }), false,
      { phase: 'playing', state: 'Match 4 in progress', clock: '4:58 left', seconds: 298, urgent: false,
        detail: 'Match 4 in progress. Time limit 15 min, kill limit 30. Cinder Vow 2 players + 1 bot (3/30 kills), Moon Veil 1 player (4/30 kills)' }],
    ['the last minute by the clock', summary({ remaining: 62 }), false,
      { phase: 'lastMinute', urgent: true, state: 'Under one minute left', clock: '1:00 left', detail: `Match 4: under one minute left. ${TEAMS_TEXT}` }],
    ['the last minute by the state', summary({ state: 2, remaining: 500 }), false, { phase: 'lastMinute', clock: '8:18 left' }],
    ['a count long gone is 0', summary({ remaining: 1 }), false, { clock: '0:00 left', seconds: 0 }],
  ];
  for (const [name, s, deathmatch, want] of cases) {
    const got = matchLine(s, NOW, deathmatch);
    for (const [key, value] of Object.entries(want)) assert.deepEqual(got[key], value, `${name}: ${key}`);
  }
  assert.equal(matchLine(undefined, NOW), undefined);
});

test('team scores, labels and the down mark follow the arena kind', () => {
  const closedWithPlayers = [team({ players: 1, bias: 0 }), team({ players: 1, kind: 2 }), team({ players: 1, kind: 1 })];
  const cases = [
    ['shrines', summary({ teams: closedWithPlayers }), false, 'Shrines', ['down', 'holds', 'closed'], [true, false, false]],
    ['a kill limit', summary({ killLimit: 20 }), false, 'Kills', ['3/20 kills', '4/20 kills'], [false, true]],
    ['capture the flag', summary({ flags: 8 }), false, 'Captures', ['1 captured', '2 captured'], [false, true]],
    ['a deathmatch (a closed order stays closed)', summary({ teams: closedWithPlayers }), true, 'Teams', ['0 kills', '0 kills', 'closed'], [true, false, false]],
    ['no per-team score', summary({ flags: 32 }), false, 'Shrines', [undefined, undefined], [false, false]],
    ['a free for all', summary({ flags: 128 }), false, 'Kills', ['7 kills'], [false]],
  ];
  for (const [name, s, dm, label, scores, downs] of cases) {
    const got = matchLine(s, NOW, dm);
    assert.equal(got.scoreLabel, label, name);
    assert.deepEqual(got.teams.map((t) => t.score), scores, name);
    assert.deepEqual(got.teams.map((t) => t.down), downs, name);
  }
  assert.match(matchLine(summary({ flags: 128 }), NOW).detail, /Free for all 3 players \+ 1 bot \(7 kills\)/);
  assert.match(matchLine(summary({ teams: [team({ players: 1 }), team({ bots: 1 }), team()] }), NOW).detail, /Cinder Vow 1 player \(down\), Moon Veil 0 players \+ 1 bot \(down\), Reed Vigil 0 players \(down\)/);
});

test('the arena event of a summary, announced or running, and gone once its count runs out', () => {
  const cases = [
    [{ eventKind: 8, eventLeft: 75 }, 'Event: Haste – 1:13 left'],
    [{ eventKind: 8, eventLeft: 75, eventPhase: 1 }, 'Event: Haste in 1:13'],
    [{ eventKind: 8, finale: 1, eventLeft: 75 }, 'Finale: Blood Moon – 1:13 left'],
    [{ eventKind: 8, eventLeft: 2 }, undefined],
    [{ eventKind: 99, eventLeft: 75 }, undefined],
  ];
  for (const [extra, want] of cases) assert.equal(matchLine(summary(extra), NOW).event, want, JSON.stringify(extra));
});

test('the level range of the first three teams: average, lowest and highest', () => {
  const s = (avg, min, max) => ({ teams: [team({ levels: avg }), team({ levels: min }), team({ levels: max })] });
  const cases = [
    [s(12, 10, 20), 'Lv 10–20', 'Average level 12 (10 to 20), players and bots'],
    [s(12, 10, 14), 'Lv 10–14', 'Average level 12 (10 to 14), players and bots'],
    [s(12, 11, 14), 'Lv 12', 'Average level 12 (11 to 14), players and bots'],
    [s(12, 0, 14), 'Lv 12', 'Average level 12, players and bots'],
    [s(12, 13, 20), 'Lv 12', 'Average level 12, players and bots'],
    [s(12, 5, 9), 'Lv 12', 'Average level 12, players and bots'],
  ];
  for (const [sum, text, title] of cases) {
    const got = levelRange(sum);
    assert.deepEqual([got.text, got.title], [text, title], JSON.stringify(sum.teams.map((t) => t.levels)));
  }
  assert.equal(levelRange(s(0, 10, 20)), undefined);
  assert.equal(levelRange(s(-3, 10, 20)), undefined);
  assert.equal(levelRange(undefined), undefined);
});

const player = (level, extra = {}) => ({ name: `p${level}`, where: 185, level, class: 0, bot: false, ...extra });

test('the level guard: a capped match with a gap, an arena with a gap, an administrator and the game\'s level cap', () => {
  const made = { id: 185, playerMade: true, levelCap: 20, about: 'Player-made by Ann - within 5 levels of the strongest' };
  const inIt = [player(12), player(9), player(30, { bot: true }), player(40, { class: 4 }), player(50, { where: 6 })];
  const arena = { id: 6, playerMade: false, levelCap: 5, about: 'The old ring - within 3 levels of the strongest' };
  const cases = [
    ['capped match, strongest 12, level 18', made, inIt, 18, false, 60,
      'This match is for level 17 and below right now (within 5 levels of the strongest player in it) - make your own match or pick another.',
      ['Lv 1-17 now', 'Level 17 and below right now: within 5 levels of the strongest player in it (level 12). Its maker capped it at 20.']],
    ['capped match, level 17', made, inIt, 17, false, 60, undefined, ['Lv 1-17 now']],
    ['capped match, nobody in it', made, [], 20, false, 60, undefined,
      ['Lv 1-20', "Level 20 and below: its maker's limit. Also within 5 levels of the strongest player in it."]],
    ['capped match, nobody in it, level 21', made, [], 21, false, 60,
      "This match is for level 20 and below (its maker's limit) - make your own match or pick another.", ['Lv 1-20']],
    ['an administrator is never refused', made, inIt, 40, true, 60, undefined, ['Lv 1-17 now']],
    ['an arena with a gap', arena, [player(10, { where: 6 })], 14, false, 60,
      'This arena is for level 13 and below right now (within 3 levels of the strongest player in it) - make your own match or pick another.',
      ['Lv 1-13 now', 'Level 13 and below right now: within 3 levels of the strongest player in it (level 10).']],
    ['the game\'s own cap: no tag', arena, [player(10, { where: 6 })], 14, false, 13, 'This arena is for level 13 and below right now (within 3 levels of the strongest player in it) - make your own match or pick another.', undefined],
    ['a cap without a gap, not player-made: no guard', { id: 7, levelCap: 5, about: '' }, [], 30, false, 60, undefined, undefined],
    ['a player-made match without cap or gap', { id: 185, playerMade: true, about: 'Player-made by Ann' }, inIt, 30, false, 60, undefined, undefined],
  ];
  for (const [name, listing, online, level, admin, maxLevel, refusal, tag] of cases) {
    const got = levelGuard(listing, online, level, admin, maxLevel);
    assert.equal(got.refusal, refusal, name);
    assert.equal(got.out, refusal !== undefined, name);
    if (tag === undefined) assert.equal(got.tag, undefined, name);
    else assert.deepEqual([got.tag.text, got.tag.title].slice(0, tag.length), tag, name);
  }
});

const row = (open, counts, extra = {}) => ({ open, counts, max: 16, ffa: false, ...extra });

test('auto-balance, the chosen team and the order labels', () => {
  assert.equal(autoBalanceTeam(row([true, true, true], [3, 2, 2])), 2, 'the fewest bodies, the lower order on a tie');
  assert.equal(autoBalanceTeam(row([true, false, true], [3, 0, 3])), 1);
  assert.equal(autoBalanceTeam(row([false, false, false], [0, 0, 0])), 1, 'nothing open');
  assert.equal(autoBalanceTeam(row([true, true, true], [0, 0, 0], { ffa: true })), 0);
  const cases = [['auto', 2], [3, 2], [1, 1], [2, 2]];
  const r = row([true, true, false], [5, 3, 0]);
  for (const [choice, want] of cases) assert.equal(chosenTeam(r, choice), want, String(choice));
  assert.equal(chosenTeam({ ...r, ffa: true }, 1), 0);
  assert.deepEqual([1, 2, 3].map((o) => teamLabel(r, o)), ['Cinder  5/8', 'Veil  3/8', 'Reed  closed']);
  assert.deepEqual([1, 2, 3].map((o) => teamLabel(undefined, o)), ['Cinder', 'Veil', 'Reed']);
  assert.equal(teamLabel(row([false, false, true], [0, 0, 1], { max: 0 }), 3), 'Reed  1/1', 'at least one a team');
});

function memoryPrefs(values = {}) {
  const items = new Map(Object.entries(values));
  return { items, get: (k) => items.get(k) ?? '', set: (k, v) => items.set(k, String(v)) };
}

test('the remembered team choice is read and written by its two keys', () => {
  const cases = [
    [{}, 'auto'], [{ team: '2' }, 2], [{ team: '2', teamAuto: '1' }, 'auto'], [{ team: '7' }, 3], [{ team: 'x' }, 1], [{ team: '0' }, 1],
  ];
  for (const [stored, want] of cases) assert.equal(teamChoice(memoryPrefs(stored)), want, JSON.stringify(stored));
  const store = memoryPrefs({ team: '3' });
  chooseTeam('auto', store);
  assert.deepEqual([store.items.get('teamAuto'), store.items.get('team')], ['1', '3']);
  chooseTeam(2, store);
  assert.deepEqual([store.items.get('teamAuto'), store.items.get('team')], ['', '2']);
  assert.equal(teamChoice(store), 2);
});

test('the selected arena is the remembered one unless refused, else the first not refused', () => {
  const listings = [{ id: 1, god: true }, { id: 2 }, { id: 3 }];
  const refused = (l) => l.god;
  assert.equal(selectedArena(listings, 3, refused).id, 3);
  assert.equal(selectedArena(listings, 1, refused).id, 2);
  assert.equal(selectedArena(listings, undefined, refused).id, 2);
  assert.equal(selectedArena([{ id: 1, god: true }], 5, refused).id, 1);
  assert.equal(selectedArena([], 5, refused), undefined);
});

const listing = (extra = {}) => ({
  id: 5, name: 'Ring of Stones', title: 'Ring of Stones (Conquest)', mode: 0, modeName: 'Conquest', shortName: 'Ring', gridId: 7,
  players: 3, maxPlayers: 12, teams: { sable: 1, argent: 1, vert: 0 }, rotation: false, modeRotation: false, eventsArena: false,
  godArena: false, privateMatch: false, playerMade: false, custom: false, rules: 0, about: '', botsOff: false, ...extra,
});
const character = { name: 'Mira', class: 2, level: 18 };
const client = (extra = {}) => ({
  now: () => NOW, online: [], isAdmin: false, maxLevel: 60,
  godArenaRefusal: (l, cls) => (l.godArena && cls !== 4 ? 'Only Arch Magus characters can enter the Arch Magus Arena.' : undefined),
  ...extra,
});

test('a tavern row: names, map numbers, time, counts, blocking and the joined detail', () => {
  const plain = tavernRow(listing(), undefined, summary(), character, client());
  assert.equal(plain.name, 'Ring of Stones');
  assert.equal(plain.mode, 'Conquest');
  assert.equal(plain.time, '4:58');
  assert.deepEqual(plain.open, [true, true, false]);
  assert.deepEqual(plain.counts, [3, 1, 0]);
  assert.deepEqual(plain.bots, [1, 0, 0]);
  assert.equal(plain.detail, 'Ring of Stones (Conquest) · Match 4 in progress · 4:58 left');
  assert.equal(plain.blocked, undefined);

  const times = [[undefined, 'Open'], [summary({ flags: 2 }), 'Endless'], [summary({ state: 1 }), '—'], [summary({ flags: 16, timeLimit: 3900 }), '65:00']];
  for (const [s, want] of times) assert.equal(tavernRow(listing(), undefined, s, character, client()).time, want);

  const maps = [[107, {}, '07'], [101, {}, '01'], [170, {}, '70'], [171, {}, undefined], [187, {}, undefined], [107, { rotation: true }, undefined], [107, { playerMade: true }, undefined]];
  for (const [gridId, extra, want] of maps) assert.equal(tavernRow(listing({ gridId, ...extra }), undefined, undefined, character, client()).mapNo, want, `${gridId} ${JSON.stringify(extra)}`);

  const made = tavernRow(listing({
    id: 185, name: 'Player-made:  Ann\'s Pit', playerMade: true, levelCap: 20, about: 'Player-made by Ann - bots off - within 5 levels of the strongest',
  }), undefined, summary(), character, client({ online: [player(12)] }));
  assert.equal(made.name, "Ann's Pit");
  assert.deepEqual(made.playerMade, { by: 'Ann', botsOn: false });
  assert.equal(made.noBots, true);
  assert.equal(made.guard.text, 'Lv 1-17 now');
  assert.equal(made.guard.out, true);
  assert.match(made.blocked, /^This match is for level 17 and below right now/);
  assert.equal(made.detail, [
    'Ring of Stones (Conquest)', 'Player-made by Ann - bots off: anyone may join',
    'Level 17 and below right now: within 5 levels of the strongest player in it (level 12). Its maker capped it at 20.',
    'Match 4 in progress', '4:58 left', 'No bots this match',
  ].join(' · '));

  const god = tavernRow(listing({ godArena: true, playerMade: true, levelCap: 5, about: 'Player-made by Bo' }), undefined, undefined, character, client());
  assert.equal(god.blocked, 'Only Arch Magus characters can enter the Arch Magus Arena.', 'the Arch Magus refusal comes first');
  assert.equal(god.playerMade.by, 'Bo');

  const custom = tavernRow(listing({ custom: true, about: 'Ours - within 4 levels of the strongest', botsOff: true }), undefined, undefined, character, client());
  assert.equal(custom.detail, 'Ring of Stones (Conquest) · Ours · No bots this match');
  const rotationBotsOff = tavernRow(listing({ rotation: true, botsOff: true }), { phase: 0, name: 'Stone Rounds', mode: 3 }, undefined, character, client());
  assert.equal(rotationBotsOff.noBots, false, 'a rotation arena is never without bots');
  assert.equal(rotationBotsOff.name, 'Stone Rounds');

  const mine = tavernRow(listing({ privateMatch: true }), undefined, undefined, character, client({ privateInfo: { mine: { arenaId: 5, endsAt: NOW + 125_000, code: 'K3Y' } } }));
  assert.equal(mine.detail, 'Ring of Stones (Conquest) · Private: 2:05 left, code K3Y');
  const theirs = tavernRow(listing({ privateMatch: true }), undefined, undefined, character, client());
  assert.equal(theirs.detail, 'Ring of Stones (Conquest) · Private (invite-only)');
});

test('the effective mode: a running mode rotation plays its own mode and may be a free for all', () => {
  const skirmish = listing({ rotation: true, modeRotation: true, mode: 0 });
  const ffa = tavernRow(skirmish, { phase: 0, mode: 3 }, undefined, character, client());
  assert.deepEqual([ffa.mode, ffa.ffa], ['FFA', true]);
  const closed = tavernRow(skirmish, { phase: 3, mode: 3 }, undefined, character, client());
  assert.deepEqual([closed.mode, closed.ffa], ['Conquest', false]);
  const noTeams = tavernRow(listing({ rules: 32 }), undefined, undefined, character, client());
  assert.equal(noTeams.ffa, true, 'a fixed arena with rule bit 32');
});

test('the arena preview: the running rotation\'s map, addresses only from the grid and the index\'s version', () => {
  const index = { grids: { 7: { v: 'a b&c' }, 9: { v: 3 }, 12: { v: { no: 1 } } } };
  assert.deepEqual(arenaPreview(listing(), undefined, index), {
    gridId: 7, label: 'Ring of Stones', src: '/game-derived/previews/7.webp?v=a%20b%26c',
    srcset: '/game-derived/previews/7.webp?v=a%20b%26c 1x, /game-derived/previews/7@2x.webp?v=a%20b%26c 2x',
  });
  assert.deepEqual(arenaPreview(listing(), undefined, index, true), { gridId: 7, label: 'Ring of Stones', src: '/game-derived/previews/7.webp?v=a%20b%26c' });
  const rot = listing({ rotation: true });
  assert.deepEqual(arenaPreview(rot, { phase: 0, current: 'Fen (Capture the flag)', currentGrid: 9, mode: 1 }, index, true),
    { gridId: 9, label: 'Now: Fen', src: '/game-derived/previews/9.webp?v=3' });
  assert.equal(arenaPreview(rot, { phase: 3, current: 'Fen', currentGrid: 9 }, index, true).gridId, 7, 'a closed rotation shows the listing');
  assert.equal(arenaPreview(listing({ gridId: 8 }), undefined, index), undefined, 'not in the index');
  assert.equal(arenaPreview(listing({ gridId: 12 }), undefined, index), undefined, 'a version that is not text or a number');
  assert.equal(arenaPreview(listing({ gridId: '7/../x' }), undefined, index), undefined);
  assert.equal(arenaPreview(listing(), undefined, undefined), undefined);
});

test('the previews index is kept five minutes; a failed fetch keeps it and lets the next use try again', async () => {
  let clock = 0;
  const answers = [];
  const asked = [];
  const fetch = async (url, options) => {
    asked.push([url, options.credentials]);
    const next = answers.shift();
    if (next instanceof Error) throw next;
    return next;
  };
  const index = new PreviewIndex({ fetch, now: () => clock });
  const heard = [];
  index.onChange((i) => heard.push(i));
  const ok = (json) => ({ ok: true, json: async () => json });
  answers.push(ok({ grids: { 7: { v: '1' } } }));
  await index.use();
  await index.use();
  assert.equal(asked.length, 1);
  assert.deepEqual(asked[0], ['/game-derived/previews.json', 'same-origin']);
  clock = 5 * 60 * 1000;
  answers.push({ ok: false, json: async () => ({}) }, new Error('offline'), ok({ grids: { 7: { v: '1' } } }), ok({ grids: { 7: { v: '2' } } }));
  assert.deepEqual(await index.use(), { grids: { 7: { v: '1' } } }, 'a non-OK answer keeps the held index');
  await index.use();
  assert.equal(asked.length, 3, 'and the next use fetches again');
  await index.use();
  assert.equal(asked.length, 4);
  clock *= 2;
  await index.use();
  assert.deepEqual(heard.map((i) => i.grids[7].v), ['1', '2'], 'only an index that differs is announced');
  assert.equal(index.index.grids[7].v, '2');
});

test('player-made matches coming or going rebuild the tavern, never before any summary', () => {
  const cases = [
    [[185], [], false],
    [[], [], false],
    [[185], [1, 2, 185], false],
    [[185], [1, 2, 186], true],
    [[185], [1, 2], true],
    [[], [5, 181], true],
    [[], [5, 200, 179], false],
  ];
  for (const [listed, ids, want] of cases) assert.equal(playerMadeChanged(listed, ids), want, `${listed} / ${ids}`);
});
