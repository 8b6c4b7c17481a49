// The tavern's parts in a real page with a stand-in game client: a pending
// enter taken by a rebuilt tavern, the Sanctum's tavern panel, the chat
// lines and their filter, the online list, and the Voice button, marks and
// settings rows (the desktop host opens the voice link).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { kitSuite, EVIL } from './kitPage.mjs';

const suite = kitSuite();

// Loads the modules into the page and makes window.client, a stand-in game
// client whose listeners the test can call (window.emit(kind, ...args)) and
// whose sends are kept in window.sent.
async function kit(t) {
  const page = await suite.open(t);
  await page.evaluate(async () => {
    await import('/__kit/engine/src/game/config.js');
    window.mods = {
      page: await import('/__kit/src/app/tavern/tavernPage.js'),
      openers: await import('/__kit/src/app/shell/openers.js'),
      joining: await import('/__kit/src/app/tavern/joining.js'),
      chat: await import('/__kit/src/app/tavern/tavernChat.js'),
      voice: await import('/__kit/src/app/chat/voice.js'),
      client: await import('/__kit/src/app/client/gameClient.js'),
    };
    const listeners = {};
    const on = (kind) => (fn) => {
      (listeners[kind] ??= new Set()).add(fn);
      return () => listeners[kind].delete(fn);
    };
    window.emit = (kind, ...args) => { for (const fn of [...(listeners[kind] ?? [])]) fn(...args); };
    window.sent = [];
    window.listenerCount = () => Object.values(listeners).reduce((n, s) => n + s.size, 0);
    const client = {
      username: 'alice', online: [], tavernChat: [], arenaSummaries: new Map(), guildInfo: undefined, voiceOn: false, botFill: true, maxLevel: 60,
      voicePresence: { known: false, off: true, scope: 0, marks: new Map(), hide: false },
      conn: { open: true, send: (m) => window.sent.push(m), on: on('conn') },
      now: () => Date.now(),
      rotationOf: () => undefined,
      godArenaRefusal: () => undefined,
      watchArenas: (on) => window.sent.push({ type: 'watchArenas', on }),
      watchTavern: (on) => window.sent.push({ type: 'watchTavern', on }),
      arenas: () => window.arenasAnswer,
      chat: (text) => { window.sent.push({ type: 'chat', text }); return text.startsWith('/'); },
      saidInTavern: (name, text) => { const line = { name, text, own: true, at: Date.now(), chatType: 0 }; client.tavernChat.push(line); window.emit('tavernLine', line); },
      resendUnsent: () => window.sent.push({ type: 'resend' }),
      voiceDo: async () => window.voiceAnswer,
      voiceMarkOf: (scope, id) => (client.voicePresence.scope === scope ? client.voicePresence.marks.get(id) ?? 0 : 0),
      voiceHideMark: (hide) => window.sent.push({ type: 'voiceHideMark', hide }),
      seasonTitleOf: () => ({ title: '', rank: 0, honour: 0 }),
      laurelOf: (name) => client.seasonTitleOf(name).honour,
      privateState: async () => undefined,
      guildOf: () => undefined,
    };
    for (const kind of ['ArenaSummaries', 'Rotation', 'GodEvent', 'Private', 'Guild', 'Online', 'Titles', 'VoicePresence', 'GuildTags', 'TavernLine', 'TavernReset', 'CharacterUpdate', 'FeatEarned', 'Voice', 'Season', 'Banners']) {
      client[`on${kind}`] = on(kind[0].toLowerCase() + kind.slice(1));
    }
    window.client = client;
    const state = (n) => ({ playerCount: n, maxPlayers: 12, sable: 1, argent: 1, vert: 1, botsOff: 0 });
    const entry = (id, name) => ({ arenaId: id, gameName: name, gridName: 'grid07', shortName: name });
    window.listings = () => [
      window.mods.client.arenaListing(entry(5, 'Ring'), { flags: 0, mode: 0, name: 'Ring', about: '' }, state(1)),
      window.mods.client.arenaListing(entry(6, 'Fen'), { flags: 0, mode: 0, name: 'Fen', about: '' }, state(0)),
    ];
  });
  return page;
}

test('a pending enter is taken by the rebuilt tavern: it selects the arena and enters it with the remembered order', async (t) => {
  const page = await kit(t);
  const got = await page.evaluate(async () => {
    const { tavernPage } = window.mods.page;
    const { enterSoonAs } = window.mods.joining;
    window.entered = [];
    let release;
    const character = { name: 'Mira', class: 2, level: 7 };
    let current;
    const build = () => {
      current?.dispose();
      current = tavernPage({
        client: window.client, character, slot: 2, message: '', listings: window.listings(),
        enter: (listing, team) => { window.entered.push([listing.id, team]); return new Promise((r) => { release = r; }); },
        back() {}, logOut() {}, prefetch() {}, arenaChosen() {}, rebuild: build, openers: window.mods.openers.openers,
      });
      document.getElementById('app').replaceChildren(current.el);
      current.start();
    };
    build();
    const before = document.querySelector('.panel.arena.selected')?.dataset.arena;
    enterSoonAs(6, 3);
    const out = {
      before,
      selected: document.querySelector('.panel.arena.selected')?.dataset.arena,
      entered: window.entered.slice(),
      stored: [localStorage.getItem('vq.arena'), localStorage.getItem('vq.team'), localStorage.getItem('vq.teamAuto')],
      line: document.querySelector('.join-error').textContent,
      disabled: [...document.querySelectorAll('button.enter-arena, .team-button')].map((b) => b.disabled),
      pages: document.querySelectorAll('.tavern-page').length,
    };
    release();
    current.dispose();
    out.listenersLeft = window.listenerCount();
    out.watching = window.sent.filter((m) => m.type === 'watchArenas').map((m) => m.on);
    return out;
  });
  assert.equal(got.before, '5');
  assert.equal(got.selected, '6');
  assert.deepEqual(got.entered, [[6, 3]]);
  assert.deepEqual(got.stored, ['6', '3', '']);
  assert.equal(got.line, 'Loading Fen (Conquest)…');
  assert.deepEqual(got.disabled, [true, true, true, true], 'the Enter button and the orders wait while entering');
  assert.equal(got.pages, 1);
  assert.equal(got.listenersLeft, 0, 'a disposed page leaves no listener behind');
  assert.deepEqual(got.watching, [true, false, true, false]);
});

test('the Sanctum\'s tavern panel: who is online and the chat, read only, with arena names once the list arrives', async (t) => {
  const page = await kit(t);
  const got = await page.evaluate(async (evil) => {
    localStorage.setItem('vq.chat', JSON.stringify({ tavern: 'guild' }));
    const client = window.client;
    client.online = [
      { playerId: 1, name: 'Ann', where: 7, team: 3, class: 0, level: 12, bot: false },
      { playerId: 2, name: 'Bo', where: 5, team: 1, class: 4, level: 30, bot: false, realLevel: 40 },
      { playerId: 3, name: 'Bot', where: 5, team: 1, class: 0, level: 3, bot: true },
      { playerId: 4, name: evil, where: 255, team: 0, class: 1, level: 0, bot: false },
    ];
    client.tavernChat = [{ name: 'Bo', text: 'hi', at: Date.now(), chatType: 0 }, { name: 'System', text: 'Ann joined', system: true, at: Date.now(), chatType: 3 }];
    // Bo was last week's Stonebreaker.
    client.seasonTitleOf = (name) => ({ title: '', rank: 0, honour: name === 'Bo' ? 2 : 0 });
    let answer;
    window.arenasAnswer = new Promise((r) => { answer = r; });
    const panel = window.mods.chat.studyTavern(client, true, { openFeats: (name) => window.sent.push({ type: 'feats', name }) });
    document.getElementById('app').append(Object.assign(document.createElement('section'), { className: 'slots' }), panel.side);
    panel.start();
    const where = () => [...document.querySelectorAll('.person-where')].map((e) => e.textContent);
    const first = where();
    answer(window.listings());
    await window.arenasAnswer;
    await new Promise((r) => setTimeout(r, 0));
    document.querySelector('.person-name[title="Ann\'s Feats"]').click();
    const out = {
      label: panel.side.getAttribute('aria-label'),
      heading: document.querySelector('.online-heading').textContent,
      names: [...document.querySelectorAll('.person-name')].map((e) => [e.textContent, e.tagName]),
      levels: [...document.querySelectorAll('.person-level')].map((e) => [e.textContent, e.title]),
      first,
      after: where(),
      filter: document.querySelector('.chat-filter-tab.selected').dataset.filter,
      tabs: [...document.querySelectorAll('.chat-filter-tab')].map((b) => b.textContent),
      lines: [...document.querySelectorAll('.tavern-lines .line .text')].map((e) => e.textContent),
      hint: document.querySelector('.study-chat-hint').textContent,
      sent: window.sent.map((m) => m.type),
      feats: window.sent.find((m) => m.type === 'feats')?.name,
      markup: document.querySelectorAll('.online-list img').length,
      laurels: [...document.querySelectorAll('.laurel-badge')].map((e) => [e.closest('.person, .line').className, e.dataset.honour, e.title,
        e.nextElementSibling.textContent, e.querySelectorAll('svg').length]),
    };
    const painted = window.mods.chat.onlineList(client, window.listings, undefined, () => {}, {}, { painted: true });
    const bo = [...painted.panel.querySelectorAll('.person')].find((p) => p.textContent.includes('Bo'));
    out.paintedLaurel = [bo.querySelector('.person-line').firstElementChild.className, bo.querySelector('.laurel-badge').dataset.honour];
    painted.dispose();
    panel.dispose();
    out.left = window.listenerCount();
    return out;
  }, EVIL);
  assert.equal(got.label, 'The tavern: who is online and its chat');
  assert.equal(got.heading, 'Online (3)');
  assert.deepEqual(got.names, [[EVIL, 'SPAN'], ['Ann', 'BUTTON'], ['Bo', 'BUTTON']], 'the tavern first, then the arenas by name; no bots; a name without a level is not a button');
  assert.deepEqual(got.levels, [[' Elementalist 12', ''], [' Arch Magus · Lv 30', 'Level-synced: playing as level 30 (real level 40)']]);
  assert.deepEqual(got.first, [' Tavern', ' Arena 7 · Reed Vigil', ' Arena 5 · Cinder Vow']);
  assert.deepEqual(got.after, [' Tavern', ' Arena 7 · Reed Vigil', ' Ring (Conquest) · Cinder Vow']);
  assert.equal(got.filter, 'chat', 'a stored Guild filter shows Chat where no Guild tab is offered');
  assert.deepEqual(got.tabs, ['All', 'Chat']);
  assert.deepEqual(got.lines, ['hi'], 'the Chat filter leaves system lines out');
  assert.equal(got.hint, 'Pick a character to chat: Play takes you into the tavern.');
  assert.deepEqual(got.sent, ['watchTavern', 'feats']);
  assert.equal(got.feats, 'Ann');
  assert.equal(got.markup, 0);
  const stonebreaker = 'Weekly Honour: Stonebreaker - the most enemy shrines brought down last week';
  assert.deepEqual(got.laurels, [['person t1', '2', stonebreaker, 'Bo', 1], ['line player', '2', stonebreaker, 'Bo', 1]],
    'the laurel stands before the name in the online list and in the chat line, and only for the honoured');
  assert.deepEqual(got.paintedLaurel, ['laurel-badge', '2'], 'the painted column draws it first on the name line');
  assert.equal(got.left, 0);
});

test('tavern lines: the filter tabs and their keys, 500 lines at most, the jump button on a list scrolled back', async (t) => {
  const page = await kit(t);
  const got = await page.evaluate(async () => {
    const { tavernLines } = window.mods.chat;
    const view = tavernLines({ client: window.client, guildTab: true });
    const box = document.createElement('div');
    box.style.cssText = 'display:flex;flex-direction:column;height:200px;width:400px';
    view.lines.style.cssText = 'overflow-y:auto;flex:1';
    box.append(view.filter, view.lines, view.jump);
    document.getElementById('app').append(box);
    const line = (i, extra = {}) => ({ name: 'Bo', text: `line ${i}`, at: Date.now(), chatType: 0, ...extra });
    const all = Array.from({ length: 501 }, (_, i) => line(i));
    view.reset(all);
    const out = { shown: view.lines.children.length, first: view.lines.firstElementChild.querySelector('.text').textContent, atEnd: view.lines.scrollTop > 0 };
    view.lines.scrollTop = 0;
    view.lines.dispatchEvent(new Event('scroll'));
    view.add(line('new'));
    view.add(line('newer'));
    out.jump = [view.jump.hidden, view.jump.textContent];
    view.jump.click();
    out.afterJump = [view.jump.hidden, view.lines.scrollTop + view.lines.clientHeight >= view.lines.scrollHeight - 4];
    const tabs = [...view.filter.querySelectorAll('.chat-filter-tab')];
    out.startTab = view.current;
    tabs[1].click();
    view.add({ name: 'System', text: 'Ann left', system: true, at: Date.now(), chatType: 3 });
    view.add({ name: 'Kai', text: 'to the guild', guild: 'in', at: Date.now(), chatType: 0 });
    out.chatTab = [...view.lines.querySelectorAll('.line')].slice(-2).map((e) => e.className);
    tabs[1].focus();
    tabs[1].dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
    out.afterRight = [view.current, document.activeElement.dataset.filter, JSON.parse(localStorage.getItem('vq.chat')).tavern];
    out.guildLines = [...view.lines.querySelectorAll('.line')].map((e) => e.textContent.slice(e.querySelector('time').textContent.length + 1));
    tabs[2].dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
    out.wrapped = view.current;
    out.allShown = view.lines.children.length;
    view.dispose();
    return out;
  });
  assert.equal(got.shown, 500);
  assert.equal(got.first, 'line 1', 'the oldest of 501 is dropped');
  assert.equal(got.atEnd, true, 'a redraw shows the end');
  assert.deepEqual(got.jump, [false, 'New messages ↓ 2']);
  assert.deepEqual(got.afterJump, [true, true]);
  assert.equal(got.startTab, 'all', 'nothing stored: All');
  assert.deepEqual(got.chatTab, ['line player', 'line guild'], 'the Chat filter holds guild lines but no system lines');
  assert.deepEqual(got.afterRight, ['guild', 'guild', 'guild']);
  assert.deepEqual(got.guildLines, ['[Guild] Kai: to the guild']);
  assert.equal(got.wrapped, 'all');
  assert.equal(got.allShown, 500, 'a filter change shows at most 500');
});

test('the Voice button shows while voice is on and not hidden; its link goes through the host; marks and settings rows', async (t) => {
  const page = await kit(t);
  const got = await page.evaluate(async () => {
    const { voiceButton, voiceMark, voiceButtonRow, voiceMarkRow } = window.mods.voice;
    const client = window.client;
    const button = voiceButton(client, 'tavern');
    const row = voiceButtonRow();
    const markRow = voiceMarkRow(client);
    document.getElementById('app').append(button.el, row.row, markRow.row);
    const out = { classes: button.el.className, title: button.button.title, label: button.button.textContent, shown: [] };
    out.shown.push(button.el.hidden);
    client.voiceOn = true;
    window.emit('voice', true);
    out.shown.push(button.el.hidden);
    row.row.querySelector('select').value = 'hidden';
    row.row.querySelector('select').dispatchEvent(new Event('change'));
    out.shown.push(button.el.hidden);
    out.stored = localStorage.getItem('vq.voice.hidden');
    row.row.querySelector('select').value = 'shown';
    row.row.querySelector('select').dispatchEvent(new Event('change'));
    out.shown.push(button.el.hidden);
    out.storedAfter = localStorage.getItem('vq.voice.hidden');

    window.voiceAnswer = { ok: true, on: true, url: 'https://discord.gg/tavern', name: 'Tavern' };
    button.button.click();
    const note = button.el.querySelector('.voice-note');
    await new Promise((r) => { const wait = () => (note.hidden ? setTimeout(wait, 10) : r()); wait(); });
    out.note = [note.textContent, note.classList.contains('bad'), note.getAttribute('role')];
    window.voiceAnswer = { ok: true, on: true, url: 'https://evil.test/channels/1/2' };
    button.button.click();
    await new Promise((r) => { const wait = () => (note.textContent.startsWith('Tavern') ? setTimeout(wait, 10) : r()); wait(); });
    out.badNote = [note.textContent, note.classList.contains('bad')];

    out.markRowHidden = [markRow.row.hidden];
    client.voicePresence = { known: true, off: false, scope: 1, marks: new Map(), hide: true };
    window.emit('voicePresence');
    out.markRowHidden.push(markRow.row.hidden, markRow.row.querySelector('select').value);
    markRow.row.querySelector('select').value = 'shown';
    markRow.row.querySelector('select').dispatchEvent(new Event('change'));
    out.hideSent = window.sent.filter((m) => m.type === 'voiceHideMark').map((m) => m.hide);

    const opened = [];
    const mark = (bits, open) => {
      const el = voiceMark(bits, open);
      return el && [el.tagName, el.className, el.dataset.voice, el.title, el.querySelector('svg')?.getAttribute('width')];
    };
    out.marks = [mark(8), mark(1), mark(1 | 8, () => opened.push(1)), mark(4 | 2 | 16), mark(2, () => opened.push(2))];
    voiceMark(1, () => opened.push('tavern')).click();
    out.opened = opened;
    button.dispose();
    row.dispose();
    markRow.dispose();
    out.left = window.listenerCount();
    return out;
  });
  assert.equal(got.classes, 'voice-wrap voice-tavern');
  assert.equal(got.title, "Voice: the tavern's Discord voice channel (opens Discord in a new tab)");
  assert.equal(got.label, 'Voice');
  assert.deepEqual(got.shown, [true, false, true, false]);
  assert.deepEqual([got.stored, got.storedAfter], ['1', null]);
  assert.deepEqual(got.note, ['Tavern: opened in Discord. Not in the server yet? Join it first.', false, 'status']);
  const opened = await readFile(join(suite.origin.dataDir, 'opened.txt'), 'utf8');
  assert.deepEqual(opened.trim().split('\n'), ['https://discord.gg/tavern'], 'the host opened the link once; the other was never sent');
  assert.deepEqual(got.badNote, ["Voice isn't available right now.", true]);
  assert.deepEqual(got.markRowHidden, [true, false, 'hidden']);
  assert.deepEqual(got.hideSent, [false]);
  assert.deepEqual(got.marks, [
    null,
    ['SPAN', 'voice-mark', '1', 'In voice: Tavern', '12'],
    ['BUTTON', 'voice-mark muted voice-mark-open', '9', "In voice: Tavern (muted) - press to open the tavern's voice channel", '12'],
    ['SPAN', 'voice-mark team muted', '22', 'In voice with your order (sound off)', '12'],
    ['SPAN', 'voice-mark', '2', 'In voice: a match channel', '12'],
  ]);
  assert.deepEqual(got.opened, ['tavern']);
  assert.equal(got.left, 0);
});
