// The controller's match side over a real client state fed server
// messages: the results callback (panel, sounds, music once per match, the
// painted host first), a new match closing the results, the announcer's
// banners, the scoreboard held open, the status pass, and the exit's
// wrap-up over the tavern.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { freshPageEachTest } from '../../memoryStorage.mjs';
import { ChatState } from '../../../../../../web/src/app/client/chatState.js';
import { showExitWrapUp } from '../../../../../../web/src/app/arena/match/matchWiring.js';
import { rosterSetting, saveTeamLook } from '../../../../../../web/src/app/display/hudSettings.js';
import { controlsOf } from '../input/fakeInput.mjs';
import { hudOver } from '../fakeParts.mjs';
import { WorldEvents } from '../../../../../../web/src/app/arena/worldEvents.js';
import { SoundId } from '../../../../../../web/src/app/audio/soundRulesTable.js';
import { objectivesOver } from '../objectives/fakeObjectives.mjs';
import { matchOver } from './fakeMatch.mjs';

freshPageEachTest();

const ME = 11;
const OTHER = 12;
const row = (id, team, over = {}) => ({ id, team, class: 0, level: 7, flags: 0, kills: 0, deaths: 0, raises: 0, score: 0, exp: 0, ...over });
const stats = (over = {}) => ({
  type: 'matchStats', state: 0, winner: 0, countdown: 0, flags: 0, timeLimit: 900, remaining: 600, killLimit: 0, nextMatch: 0, match: 3,
  godLevel: 0, shrines: [{ team: 1, bias: 100, kind: 0 }, { team: 2, bias: 100, kind: 0 }],
  players: [row(ME, 1, { kills: 3, score: 3 }), row(OTHER, 2, { name: '<i>Oren</i>' })], ...over,
});
const end = (over = {}) => ({ type: 'matchEnd', winner: 1, reason: 1, team: 1, flags: 0, nextMatch: 30, match: 3, secondsPlayed: 600, timeLimit: 900, total: 200, ...over });

function client() {
  const s = new ChatState();
  let t = 100_000;
  s.clock = () => t;
  s.tick = (ms) => {
    t += ms;
  };
  s.arenaId = 5;
  s.arenaPlayerId = ME;
  s.players.set(OTHER, { id: OTHER, name: '<i>Oren</i>', level: 7, team: 2 });
  return s;
}

function controller({ mwResults, sounds, started = false } = {}) {
  const c = Object.assign(Object.create({}), {
    running: true, compact: false, cleanups: [], keys: new Set(), touchKeys: new Set(), toasts: [],
    toast(text) { this.toasts.push(text); },
    banners: { shown: [], show(item) { this.shown.push(item.text); } },
    left: 0,
    leave() { this.left += 1; },
  });
  // Casting's word: playing no order is a free-for-all.
  c.casting = { castFreeForAll: () => !(c.o.team > 0) };
  c.root = document.createElement('div');
  document.body.append(c.root);
  const played = [];
  c.o = {
    client: client(), team: 1, listing: { id: 5, name: 'Ring of Stones', mode: 0 }, character: { name: 'Mira', level: 7 }, arena: { gridId: 7 },
    mwResults,
    sounds: sounds ?? {
      preload: (ids) => played.push(['preload', ids.length > 0]),
      play: (id) => played.push(['play', id]),
      playAnnouncer: (line, delay) => played.push(['announcer', line, delay]),
      music: (song, options) => played.push(['music', song?.name, options?.afterAnnouncer ?? false]),
    },
  };
  c.played = played;
  c.hud = hudOver(c);
  if (started) c.hud.start(c.root);
  c.match = matchOver(c);
  c.cleanups.push(() => c.match.dispose());
  controlsOf(c);
  return c;
}

const panel = (c) => c.root.querySelector('.res-panel');

test('a live end shows the results panel with the shrine sound, the winner\'s line 0.6 s on and the win music once', () => {
  const c = controller();
  const s = c.o.client;
  s.track(stats());
  s.track(stats({ state: 1, winner: 1, nextMatch: 30 }));
  s.track(end());
  assert.equal(panel(c).hidden, false);
  assert.equal(panel(c).querySelector('.res-title').textContent, 'CINDER VOW HAS TRIUMPHED!');
  assert.ok(panel(c).textContent.includes('<i>Oren</i>'), 'a name goes in as text');
  assert.deepEqual(c.played.filter(([k]) => k !== 'preload'), [
    ['play', SoundId.shrine], ['announcer', 'cinder-vow-wins', 0.6], ['music', 'ResultsWin', true],
  ]);
  // The same match's results again (re-shown): no second music.
  c.played.length = 0;
  c.match.showResults(s.matchResult, true);
  assert.deepEqual(c.played.map(([k]) => k), ['play', 'announcer']);
});

test('a lost or drawn match plays the losing music and the stalemate line', () => {
  const c = controller();
  const s = c.o.client;
  s.track(stats());
  s.track(stats({ state: 1, winner: 0 }));
  s.track(end({ winner: 0 }));
  assert.deepEqual(c.played.filter(([k]) => k === 'announcer' || k === 'music'), [['announcer', 'stalemate', 0.6], ['music', 'ResultsLose', true]]);
  assert.equal(panel(c).querySelector('.res-title').textContent, 'The Match was a Draw!');
});

test('the buttons: stay hides the panel and gives the arena its song back; the tavern leaves', () => {
  const c = controller();
  c.o.sounds.wanted = { name: 'Grid07' };
  const s = c.o.client;
  s.track(stats());
  s.track(stats({ state: 1, winner: 1 }));
  s.track(end());
  panel(c).querySelector('button.res-tavern').click();
  assert.equal(c.left, 1);
  c.played.length = 0;
  panel(c).querySelector('button.res-stay').click();
  assert.equal(panel(c).hidden, true);
  assert.equal(c.played.length, 1);
  assert.deepEqual(c.played[0], ['music', 'Grid07', false]);
});

test('a record of a running match closes open results; an ended one keeps them', () => {
  const c = controller();
  const s = c.o.client;
  s.track(stats());
  s.track(stats({ state: 1, winner: 1 }));
  s.track(end());
  s.track(stats({ state: 1, winner: 1, nextMatch: 20 }));
  assert.equal(panel(c).hidden, false);
  s.track(stats({ match: 4 }));
  assert.equal(panel(c).hidden, true);
  assert.ok(c.banners.shown.includes('Match 4 has begun'));
});

test('the painted host answers first; when it declines the plain panel shows', () => {
  const calls = [];
  const c = controller({
    mwResults: (host, result, view) => {
      calls.push(result?.match);
      if (!result) return false;
      host.append(document.createElement('canvas'));
      return view.me === ME;
    },
  });
  const s = c.o.client;
  s.track(stats());
  s.track(stats({ state: 1, winner: 1 }));
  s.track(end());
  assert.deepEqual(calls, [3]);
  assert.equal(panel(c).querySelector('.res-title'), null);
  assert.ok(panel(c).querySelector('canvas'));
  // Hiding tells the host to take its painting away.
  c.match.hideResults();
  assert.deepEqual(calls, [3, undefined]);
});

test('results met on entry (not live) show without sounds', () => {
  const c0 = client();
  c0.track(stats());
  c0.track(stats({ state: 1, winner: 1 }));
  c0.track(end());
  const c = controller();
  c.o.client.track(stats());
  c.o.client.track(stats({ state: 1, winner: 2 }));
  c.played.length = 0;
  c.match.showResults({ ...c0.matchResult, winner: 2 }, false);
  assert.equal(panel(c).hidden, false);
  assert.deepEqual(c.played, []);
});

test('the scoreboard shows while held, lists both players and scrolls only while shown', () => {
  const c = controller();
  c.o.client.track(stats());
  const board = c.root.querySelector('.mw-board');
  c.match.scrollScoreboard(50);
  assert.equal(board.scrollTop ?? 0, 0);
  c.match.showScoreboard(true);
  assert.equal(board.hidden, false);
  assert.equal(c.match.scoreboardShown(), true);
  assert.ok(board.querySelector('tr.me').textContent.includes('Mira'));
  assert.ok(board.textContent.includes('<i>Oren</i>'));
  c.match.scrollScoreboard(50);
  assert.equal(board.scrollTop, 50);
  c.match.showScoreboard(false);
  assert.equal(board.hidden, true);
  c.match.showScoreboard(true);
  assert.equal(board.scrollTop, 0, 'each show starts at the top');
});

test('a scoreboard row carries the player\'s season badge, voice mark and the ultimate the player fired', () => {
  const c = controller();
  const s = c.o.client;
  s.track(stats({ players: [row(ME, 1), row(OTHER, 2, { ultimates: 1 })] }));
  s.titles.set('<i>oren</i>', { title: '', rank: 3, honour: 0 });
  s.voicePresence = { known: true, off: false, scope: 2, marks: new Map([[OTHER, 2]]), hide: false };
  c.ultFiredBy = new Map([[OTHER, 3]]);
  c.match.showScoreboard(true);
  const board = c.root.querySelector('.mw-board');
  const other = board.querySelectorAll('tr').find((tr) => tr.textContent.includes('<i>Oren</i>'));
  const name = other.querySelectorAll('td')[1];
  assert.equal(name.querySelector('span.chat-badge')?.textContent, 'R3');
  assert.ok(name.querySelector('span.voice-mark'), 'the voice mark');
  assert.ok(other.querySelector('.mw-ult'), 'the ultimate\'s icon beside the count');
  const mine = board.querySelector('tr.me');
  assert.equal(mine.querySelector('span.chat-badge'), null, 'no badge without a season rank');
  assert.equal(mine.querySelector('span.voice-mark'), null);
});

test('a results row carries the player\'s season badge as the scoreboard does', () => {
  const c = controller();
  const s = c.o.client;
  s.track(stats({ players: [row(ME, 1), row(OTHER, 2)] }));
  s.titles.set('<i>oren</i>', { title: '', rank: 3, honour: 0 });
  s.track(stats({ state: 1, winner: 1, players: [row(ME, 1), row(OTHER, 2)] }));
  s.track(end());
  const other = panel(c).querySelectorAll('table.res-table tbody tr').find((tr) => tr.textContent.includes('<i>Oren</i>'));
  assert.equal(other.querySelectorAll('td')[1].querySelector('span.chat-badge')?.textContent, 'R3');
  assert.equal(panel(c).querySelector('table.res-table tr.me span.chat-badge'), null, 'no badge without a season rank');
});

test('the status pass runs at most every 250 ms and draws the box from the record', () => {
  const c = controller();
  c.o.client.track(stats());
  const hud = c.root.querySelector('.match-hud');
  c.match.matchFrame(1000);
  assert.equal(hud.querySelector('.mh-title').textContent, 'Match 3 in progress');
  c.o.client.track(stats({ match: 9 }));
  // The record's own handler ran the pass too.
  assert.equal(hud.querySelector('.mh-title').textContent, 'Match 9 in progress');
  assert.equal(c.match.matchHudAt, 1000);
  c.match.matchFrame(1100);
  assert.equal(c.match.matchHudAt, 1000);
  c.match.matchFrame(1250);
  assert.equal(c.match.matchHudAt, 1250);
  const banner = c.root.querySelector('.match-banner');
  assert.ok(banner.classList.contains('hidden'), 'no banner while the match runs normally');
  c.o.client.track(stats({ match: 9, state: 3, countdown: 20 }));
  assert.equal(banner.textContent, 'Cinder Vow has Conquered all Shrines! (20)');
  assert.equal(banner.className, 'match-banner t1');
});

test('stopping restores the client\'s handlers and takes the pieces away', () => {
  const c = controller();
  const s = c.o.client;
  for (const cleanup of c.cleanups) cleanup();
  c.running = false;
  for (const name of ['match', 'matchEnd', 'funExpResults', 'personalBest']) assert.equal(s.news.heard(name), false, name);
  assert.equal(c.root.querySelector('.match-hud'), null);
  assert.equal(c.root.querySelector('.res-panel'), null);
});

// ---- The exit's wrap-up ----

const WRAP = { arenaId: 5, arenaName: 'Ring of Stones', seconds: 60, matches: 1, wins: 0, players: [] };
for (const [name, exit, after, shows] of [
  ['a wrap-up after leaving outside the results shows with "Continue"', { duringResults: false }, () => {}, true],
  ['leaving from the results shows none', { duringResults: true }, () => {}, false],
  ['no wrap-up came', { duringResults: false, none: true }, () => {}, false],
  ['the socket closed meanwhile', { duringResults: false }, (cl) => { cl.conn.open = false; }, false],
  ['back in an arena meanwhile', { duringResults: false }, (cl) => { cl.arenaId = 7; }, false],
]) {
  test(`exit wrap-up: ${name}`, async () => {
    let resolve;
    const cl = { conn: { open: true }, arenaId: 0 };
    cl.lastExit = { duringResults: exit.duringResults, wrapup: new Promise((r) => { resolve = r; }) };
    showExitWrapUp(cl);
    after(cl);
    resolve(exit.none ? undefined : WRAP);
    await cl.lastExit.wrapup;
    await Promise.resolve();
    const overlay = document.body.querySelector('.wrapup-panel');
    assert.equal(Boolean(overlay), shows);
    if (shows) {
      assert.deepEqual(overlay.querySelectorAll('button').map((b) => b.textContent), ['Continue']);
      overlay.querySelector('button').click();
      assert.equal(document.body.querySelector('.wrapup-panel'), null);
    }
  });
}

// ---- The player list ----

const list = (c) => c.root.querySelector('.player-list');
const lines = (c, sel) => list(c).querySelectorAll(sel).map((e) => e.textContent);

// A list role with no items is broken for a screen reader: the list holds
// its lines from the moment it is in the page, before the first refresh.
test('the player list is drawn before it is shown: every line an item, from the start', () => {
  const c = controller();
  const el = list(c);
  assert.equal(el.getAttribute('role'), 'list');
  assert.ok(el.children.length >= 2, 'the counts and the own row');
  assert.deepEqual(el.children.map((line) => line.getAttribute('role')), el.children.map(() => 'listitem'));
  assert.match(lines(c, '.pl-row')[0], /^Mira \(you\) /);
});

test('the full list: the own row first with "(you)", then the others with class and level, synced levels bracketed', () => {
  const c = controller();
  const s = c.o.client;
  s.players.set(13, { id: 13, name: 'Ada', level: 30, team: 1, class: 1, dead: true, deadSince: Date.now() });
  s.track(stats({ players: [row(ME, 1), row(OTHER, 2), row(13, 1, { level: 10, flags: 128 })] }));
  c.match.renderRoster();
  const rows = lines(c, '.pl-row');
  assert.equal(rows.length, 3);
  assert.match(rows[0], /^Mira \(you\) /);
  assert.match(rows[1], /^Ada \(dead\) \S+ 10 \(30\)$/, 'own order first, the synced level with the real one');
  assert.match(rows[2], /^<i>Oren<\/i> /);
  assert.equal(lines(c, '.pl-count')[0], '3 in arena');
});

test('on auto above 24 players the list is compact: order summaries, 8 teammates and the rest counted', () => {
  const c = controller();
  const s = c.o.client;
  for (let i = 0; i < 28; i++) s.players.set(20 + i, { id: 20 + i, name: `P${String(i).padStart(2, '0')}`, level: 5, team: i % 2 ? 2 : 1, class: 0 });
  c.match.renderRoster();
  assert.ok(list(c).classList.contains('compact'));
  assert.deepEqual(lines(c, '.pl-order'), ['Cinder Vow 15/15 alive · 15 players', 'Moon Veil 15/15 alive · 15 players']);
  assert.equal(lines(c, '.pl-row').length, 8);
  assert.equal(lines(c, '.pl-row')[0], 'Mira (you)');
  assert.equal(lines(c, '.pl-more')[0], 'and 7 more of your team (Tab)');
});

test('the dead-only list: a fresh teammate ghost "raise", one dead past 5 s "call", an enemy untagged', (t) => {
  // The list reads the wall clock: a held one, so a slow second between
  // the deaths and the list cannot turn 1:10 into 1:11.
  t.mock.timers.enable({ apis: ['Date'], now: 1_000_000 });
  const c = controller();
  const s = c.o.client;
  const now = Date.now();
  s.players.set(13, { id: 13, name: 'Ada', team: 1, dead: true, deadSince: now - 3000, deadExact: true });
  s.players.set(14, { id: 14, name: 'Bea', team: 1, dead: true, deadSince: now - 9000, deadExact: true });
  s.players.set(OTHER, { id: OTHER, name: 'Oren', team: 2, dead: true, deadSince: now - 70_000, deadExact: false });
  rosterSetting.save('dead');
  c.match.renderRoster();
  assert.ok(list(c).classList.contains('dead-only'));
  assert.equal(lines(c, '.pl-dead-count')[0], '3 dead');
  const rows = list(c).querySelectorAll('.pl-row');
  assert.deepEqual(rows.map((r) => r.querySelector('.pl-name').textContent), ['Bea', 'Ada', 'Oren']);
  assert.deepEqual(rows.map((r) => r.querySelector('.pl-tag')?.textContent ?? ''), ['call', 'raise', '']);
  assert.equal(rows[2].querySelector('.pl-time').textContent, '1:10+');
  assert.equal(rows[2].getAttribute('title'), 'Oren (enemy): dead 1:10+');
  assert.equal(rows[0].getAttribute('title'), 'Bea: dead 9s - Lantern Call reaches it');
});

// ---- Arena effects ----

test('arena effects: status lines with their time left, and a toast for each change, none for normal light at first', () => {
  const c = controller();
  const s = c.o.client;
  const toasts = [];
  c.toast = (text, tone) => toasts.push([text, tone]);
  const now = s.now();
  c.match.arenaFxToasts(now);
  assert.deepEqual(toasts, [], 'the first pass in normal light says nothing');
  s.arenaFx = { ...s.arenaFx, flyUntil: now + 65_000, pauseUntil: now + 5000, light: 'night', lightUntil: now + 125_000 };
  assert.deepEqual(c.match.arenaFxLines(now), ['Arena: everyone can fly – 1:05', 'Arena: spells paused – 0:05', 'Arena: night – 2:05']);
  c.match.arenaFxToasts(now);
  assert.deepEqual(toasts.map(([t]) => t), ['Everyone can fly! Jump rises, Crouch sinks', 'Spells are paused by an admin', 'Night falls']);
  toasts.length = 0;
  c.match.arenaFxToasts(now + 1000);
  assert.deepEqual(toasts, [], 'nothing changed, nothing told');
  c.match.arenaFxToasts(now + 6000);
  assert.deepEqual(toasts, [['Spells may be cast again', 'good']]);
});

test('arena effects: the first pass in a night arena says the night has fallen', () => {
  const c = controller();
  const s = c.o.client;
  const toasts = [];
  c.toast = (text) => toasts.push(text);
  s.arenaFx = { ...s.arenaFx, light: 'night', baseLight: 'night', lightUntil: 0 };
  c.match.arenaFxToasts(s.now());
  assert.deepEqual(toasts, ['Night has fallen on this arena']);
});

// ---- Arena events, objectives, rotation and the board's extras ----

test('the status pass toasts arena events and shows the finale banner only while banners are on', () => {
  const c = controller();
  const s = c.o.client;
  const toasts = [];
  c.toast = (text, tone) => toasts.push([text, tone]);
  s.track(stats());
  const now = s.now();
  s.arenaEvents = { events: [{ id: 'mana-surge', phase: 1, until: now + 30_000 }, { id: 'random-spells', phase: 1, until: now + 30_000 }], finale: 'arcane-storm' };
  c.match.matchStatus(1000);
  assert.deepEqual(c.banners.shown, ['FINALE: Arcane Storm is coming!']);
  assert.deepEqual(toasts, [['The ley lines roar... the FINALE is coming: an Arcane Storm!', 'warn']]);
  localStorage.setItem('vq.hud.banners', '0');
  s.arenaEvents = { ...s.arenaEvents, events: s.arenaEvents.events.map((e) => ({ ...e, phase: 2 })) };
  c.match.matchStatus(1300);
  assert.equal(c.banners.shown.length, 1, 'no banner with banners off');
  assert.match(toasts.at(-1)[0], /^FINALE: Arcane Storm!/, 'the toast still tells it');
});

test('the minimal pill of a running Warfront reads the own order\'s points and stones, or FALLEN', () => {
  const c = controller();
  const s = c.o.client;
  localStorage.setItem('vq.hud.matchInfo', 'minimal');
  s.track(stats());
  s.epic = {
    on: true, ended: false, scoreLimit: 1000, scores: [0, 420, 300, 10], eliminated: 0,
    stones: [{ id: 'a', name: 'Ash', owner: 1, capturer: 0, meter: 100 }, { id: 'b', name: 'Brook', owner: 1, capturer: 0, meter: 100 }, { id: 'c', name: 'Cairn', owner: 2, capturer: 0, meter: 100 }],
  };
  c.match.matchStatus(1000);
  const status = () => c.root.querySelector('.match-hud .mh-status').textContent;
  assert.equal(status(), 'Cinder 420/1000 · 2 stones');
  s.epic = { ...s.epic, eliminated: 1 << 1 };
  c.match.matchStatus(1300);
  assert.equal(status(), 'Cinder FALLEN');
  s.epic = { ...s.epic, ended: true };
  c.match.matchStatus(1600);
  assert.notEqual(status(), 'Cinder FALLEN', 'an ended Warfront gives the pill back to the match');
});

test('during a rotation break the results note reads the rotation\'s line', () => {
  const c = controller();
  const s = c.o.client;
  s.track(stats());
  s.rotationOf = () => ({ phase: 1, at: s.now(), remaining: 25, name: 'Battlegrounds', current: 'Fen', next: 'Moor', mapIndex: 0, mapCount: 3, mapTime: 900, cooldown: 30, flags: 0 });
  c.match.showResults({ ...end(), at: s.now() }, false);
  c.match.matchStatus(1000);
  assert.equal(c.root.querySelector('.res-next').textContent, 'Next map: Moor in 25 s');
  s.rotationOf = () => undefined;
  c.match.matchStatus(1300);
  assert.equal(c.root.querySelector('.res-next').textContent, 'Next match in 30 s');
});

test('the board: compact mode heads it with the rotation line, touch play adds the close note and a tap closes it', () => {
  const c = controller();
  const s = c.o.client;
  s.track(stats());
  s.rotationOf = () => ({ phase: 0, at: s.now(), remaining: 125, name: 'Battlegrounds', current: 'Fen', next: 'Moor', mapIndex: 0, mapCount: 3, mapTime: 900, cooldown: 30, flags: 0 });
  c.match.showScoreboard(true);
  const board = c.root.querySelector('.mw-board');
  assert.equal(board.querySelector('.mw-rotation'), null, 'not in the full HUD');
  assert.equal(board.querySelector('.mw-touch-note'), null);
  board.click();
  assert.equal(c.match.scoreboardShown(), true, 'a click without touch play keeps it');
  c.compact = true;
  document.body.classList.add('touch-play');
  c.match.renderBoard();
  assert.equal(board.firstChild.textContent, '2:05 left on Fen');
  assert.equal(board.querySelector('.mw-touch-note').textContent, 'Tap the board or TAB to close');
  board.click();
  assert.equal(c.match.scoreboardShown(), false);
  assert.equal(board.hidden, true);
});

test('the board keeps the own row in view until the player scrolls', () => {
  const c = controller();
  c.o.client.track(stats());
  const board = c.root.querySelector('.mw-board');
  board.rect = { left: 0, top: 0, right: 400, bottom: 300, width: 400, height: 300 };
  const proto = Object.getPrototypeOf(board);
  const plain = proto.getBoundingClientRect;
  proto.getBoundingClientRect = function rect() {
    if (this.localName === 'tr' && this.classList.contains('me')) return { left: 0, right: 400, top: 330, bottom: 360, x: 0, y: 330 };
    return plain.call(this);
  };
  try {
    c.match.showScoreboard(true);
    assert.equal(board.scrollTop, 100, 'its overflow of 60 plus 40');
    c.match.scrollScoreboard(-100);
    c.match.renderBoard();
    assert.equal(board.scrollTop, 0, 'the player\'s scroll stands');
    c.match.showScoreboard(false);
    c.match.showScoreboard(true);
    assert.equal(board.scrollTop, 100, 'a new show follows the own row again');
  } finally {
    proto.getBoundingClientRect = plain;
  }
});

test('the capture setting hides the Arch Magus testing box; the match status stays', async () => {
  const { saveCaptureFlags } = await import('../../../../../../web/src/app/display/displayPrefs.js');
  const c = controller();
  c.o.client.track(stats({ godLevel: 60 }));
  c.match.matchStatus(1000);
  const hud = c.root.querySelector('.match-hud');
  assert.match(hud.querySelector('.mh-god-line').textContent, /^Arch Magus testing · level 60/);
  try {
    saveCaptureFlags({ hideTestBanner: true });
    assert.equal(hud.querySelector('.mh-god'), null, 'told of the change, the box goes at once');
    assert.equal(hud.querySelector('.mh-title').textContent, 'Match 3 in progress');
  } finally {
    saveCaptureFlags({ hideTestBanner: false });
  }
  assert.ok(hud.querySelector('.mh-god'));
});

test('the minimal pill of a running escort: the escort bar\'s state and clock with the progress', () => {
  const c = controller();
  const s = c.o.client;
  localStorage.setItem('vq.hud.matchInfo', 'minimal');
  s.track(stats());
  s.escort = { on: true, progressPm: 456 };
  c.escortBar = { state: 'Attack · Pushing', clock: '3:10', urgent: true };
  c.match.matchStatus(1000);
  const hud = c.root.querySelector('.match-hud');
  assert.equal(hud.querySelector('.mh-status').textContent, 'Attack · Pushing 46%');
  assert.equal(hud.querySelector('.mh-clock').textContent, '3:10');
  assert.ok(hud.querySelector('.mh-clock').classList.contains('urgent'));
});

test('the escort bar\'s match line: "Match n" with no head while playing, the headline and clock once over', () => {
  const c = controller();
  const s = c.o.client;
  const objectives = objectivesOver({ client: s, team: () => c.o.team });
  c.cleanups.push(() => objectives.dispose());
  c.objectives = objectives;
  const [bar] = objectives.topColumn();
  const info = { match: bar.querySelector('.obj-match'), head: bar.querySelector('.obj-head') };
  s.escort = { on: true, progressPm: 200 };
  const line = () => [info.match.textContent, info.head.classList.contains('hidden') ? '' : info.head.textContent];
  s.track(stats());
  c.match.matchStatus(1000);
  assert.deepEqual(line(), ['Match 3', '']);
  s.track(stats({ remaining: 40 }));
  c.match.matchStatus(2000);
  assert.deepEqual(line(), ['Match 3', ''], 'the last minute keeps the head empty');
  s.track(stats({ state: 1, winner: 1, nextMatch: 30 }));
  c.match.matchStatus(3000);
  assert.deepEqual(line(), ['Match 3', 'Match over - Cinder Vow wins · next match in 30 s']);
  assert.equal(info.head.dataset.team, '1');
});

// ---- The match-info and player-list keys ----

// A controller whose vitals layer lists the two orders' shrines.
function withShrines() {
  const c = controller({ started: true });
  c.hud.sites({ shrines: [{ team: 1, bias: 100, kind: 'normal' }, { team: 2, bias: 40, kind: 'normal' }], pools: [0, 0, 0, 0], myTeam: 1 });
  c.o.client.track(stats());
  return c;
}
const sitesForm = (c) => {
  const { sites } = c.hud.pieces();
  return sites.classList.contains('off') ? 'hidden' : sites.classList.contains('slim') ? 'slim' : 'full';
};

test('the match-info key: full, compact, minimal and round again; the Shrines panel full, slim, then away', () => {
  localStorage.setItem('vq.hud.matchInfo', 'full');
  const c = withShrines();
  const box = c.root.querySelector('.match-hud');
  c.match.matchStatus();
  assert.equal(sitesForm(c), 'full');
  assert.equal(box.querySelector('.mh-score'), null, 'the panel already shows the shrines: no shrine pips');
  const seen = [];
  for (let i = 0; i < 3; i++) {
    c.controls.press('matchInfo', 'KeyI');
    seen.push([c.toasts.at(-1), sitesForm(c), document.body.classList.contains('mi-minimal')]);
  }
  assert.deepEqual(seen, [
    ['Match info: compact', 'slim', false],
    ['Match info: minimal', 'hidden', true],
    ['Match info: full', 'full', false],
  ]);
  assert.equal(localStorage.getItem('vq.hud.matchInfo'), 'full');
});

test('the player-list key: auto, full, compact, dead only, hidden; hidden takes the Shrines panel along', () => {
  localStorage.setItem('vq.hud.matchInfo', 'full');
  const c = withShrines();
  c.match.matchStatus();
  const forms = [];
  for (let i = 0; i < 5; i++) {
    c.controls.press('roster', 'KeyP');
    forms.push([c.toasts.at(-1), list(c).classList.contains('hidden'), sitesForm(c)]);
  }
  assert.deepEqual(forms, [
    ['Player list: full', false, 'full'],
    ['Player list: compact', false, 'full'],
    ['Player list: dead', false, 'full'],
    ['Player list: hidden', true, 'hidden'],
    ['Player list: full', false, 'full'],
  ]);
});

test('"Allies & enemies" colours the page by the order played, as everyone\'s enemy in a free for all, and ends with the arena', () => {
  saveTeamLook({ mode: 'allies' });
  const root = document.documentElement;
  const attrs = () => ['data-team-colours', 'data-ally', 'data-ffa'].map((a) => root.getAttribute(a));
  try {
    const c = controller();
    c.match.matchStatus();
    assert.deepEqual(attrs(), ['allies', '1', null]);
    c.o.team = 0;
    c.match.matchStatus();
    assert.deepEqual(attrs(), ['allies', '0', '1']);
    for (const cleanup of c.cleanups) cleanup();
    assert.deepEqual(attrs(), [null, null, null]);
    const normal = controller();
    saveTeamLook({ mode: 'normal' });
    normal.match.matchStatus();
    assert.deepEqual(attrs(), [null, null, null]);
  } finally {
    saveTeamLook({ mode: 'normal' });
  }
});

test('an own Warfront setback becomes the match info\'s alert; another order\'s news does not', () => {
  const c = controller();
  const s = c.o.client;
  const world = new WorldEvents({
    ...Object.fromEntries(WorldEvents.PORTS.map((name) => [name, () => {}])), client: s, team: c.o.team, matchAlert: (text) => c.match.matchAlert(text),
  });
  localStorage.setItem('vq.hud.matchInfo', 'minimal');
  s.track(stats());
  const view = { stones: [{ id: 'ford', name: 'The Ford' }] };
  const alert = () => c.root.querySelector('.match-hud .mh-alert')?.textContent;
  world.onEpic(view, 3, 2, 0);
  c.match.matchStatus(1000);
  assert.equal(alert(), undefined, 'another order lost it');
  world.onEpic(view, 3, 1, 0);
  c.match.matchStatus(1100);
  assert.equal(alert(), "We've lost a waystone: The Ford");
  s.tick(3500);
  c.match.matchStatus(1200);
  assert.equal(alert(), undefined, 'an alert shows for 3.5 seconds');
});
