import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../memoryStorage.mjs';
import {
  ChatLog, categoryOf, chatTabs, loadChatSettings, nextTab, normaliseChatSettings, onChatSettings, saveChatSettings, shownInTab,
  shownInTavern,
} from '../../../../../web/src/app/chat/chatModel.js';

let storage;
beforeEach(() => {
  storage = installMemoryStorage();
});

const sys = (text) => ({ system: true, text });

test('categoryOf sorts lines by flag, chat type and, for system lines, their text', () => {
  const cases = [
    [{ admin: true, system: true, text: 'x' }, 'admin'],
    [{ guild: 'in', text: 'hi' }, 'guild'],
    [{ chatType: 2, text: 'go left' }, 'team'],
    [{ chatType: 3, text: 'psst' }, 'whisper'],
    [{ chatType: 0, text: 'hello' }, 'chat'],
    [{ cat: 'kills', system: true, text: 'Ann slew Bo' }, 'kills'],
    [{ cat: 'nonsense', chatType: 3, text: 'x' }, 'whisper'],
    [sys('[Level sync] Done: level 10'), 'whisper'],
    [sys('[Admin] Restart in 5 minutes'), 'admin'],
    [sys('[Admin, Ann] hello'), 'admin'],
    [sys('[Event] Double XP starts'), 'admin'],
    [sys('[Honours] Ann is Champion'), 'admin'],
    [sys('[Tournament] Round 2'), 'admin'],
    [sys('[Feats] Alice earned the Wall Breaker'), 'feats'],
    [sys('Bo staggers!'), 'combat'],
    [sys('Bo restaggers'), 'system'],
    [sys('The wall weakens'), 'combat'],
    [sys('The Cinder shrine has fallen'), 'objectives'],
    [sys('The shrine has been destroyed'), 'objectives'],
    [sys('Shrines are not biased in this arena'), 'objectives'],
    [sys('Shrines cannot be biased here'), 'objectives'],
    [sys('The Moon Veil shrine is closed'), 'objectives'],
    [sys('The Veil shrine cannot be destroyed'), 'objectives'],
    [sys('The very old stone shrine is closed'), 'system'],
    [sys('Here Shrines bias on their own'), 'objectives'],
    [sys('You cannot bias shrines while dead'), 'objectives'],
    [sys('Stand near the shrine to bias it'), 'objectives'],
    [sys('Pools cannot be biased'), 'objectives'],
    [sys('Stand in the pool'), 'objectives'],
    [sys('Ghosts cannot bias pools'), 'objectives'],
    [sys('Here Pools bias on their own'), 'objectives'],
    [sys('Reed Vigil has conquered all shrines'), 'objectives'],
    [sys("Reed Vigil's conquest is broken"), 'objectives'],
    [sys('CINDER VOW HAS TRIUMPHED!'), 'objectives'],
    [sys('The match was a draw.'), 'objectives'],
    [sys('Moon Veil is the last team standing!'), 'objectives'],
    [sys('Moon Veil is no longer the last team standing'), 'objectives'],
    [sys('The free for all is over'), 'objectives'],
    [sys('Match 12 begins in 10 seconds'), 'objectives'],
    [sys('Match x begins in 10 seconds'), 'system'],
    [sys('Under one minute remaining!'), 'objectives'],
    [sys('[Battlegrounds] the map changes'), 'objectives'],
    [sys('[Stone Rounds] Next map: Fen'), 'objectives'],
    [sys('[Rounds] Next round: CTF on Fen'), 'objectives'],
    [sys('[A tag far longer than twenty] Next map: Fen'), 'system'],
    [sys('Ann joined the tavern'), 'system'],
  ];
  for (const [line, want] of cases) assert.equal(categoryOf(line), want, JSON.stringify(line));
});

test('stored settings are read by their rules; anything unusable keeps its default', () => {
  const cases = [
    [undefined, { tab: 'all', muted: [], collapse: true, custom: [], tavern: 'all', perCharacter: false, times: true }],
    [{ muted: ['admin', 'combat', 'combat', 'nope'] }, { muted: ['combat'] }],
    [{ collapse: 'no', times: 0, perCharacter: 'true' }, { collapse: true, times: true, perCharacter: false }],
    [{ collapse: false, times: false, perCharacter: true }, { collapse: false, times: false, perCharacter: true }],
    [{ tavern: 'team' }, { tavern: 'all' }],
    [{ tavern: 'guild' }, { tavern: 'guild' }],
    [{ tab: 'c2' }, { tab: 'all' }],
    [{ tab: 'combat' }, { tab: 'combat' }],
    [{ tab: 'c2', custom: [{ id: 'c2', name: 'x', cats: [] }] }, { tab: 'c2' }],
    [{
      custom: [
        { id: 'c1', name: '  Fifteen  letters  here ', cats: ['kills', 'kills', 'bogus', 'admin'] },
        { id: 'c1', name: 'second c1', cats: [] },
        { id: 'c3', name: 'three', cats: [] },
        { id: 'c2', name: '   ', cats: ['chat'] },
      ],
    }, { custom: [{ id: 'c1', name: 'Fifteen lett', cats: ['kills', 'admin'] }, { id: 'c2', name: 'Mine 2', cats: ['chat'] }] }],
    [{ custom: [{ id: 'c1', name: 5, cats: [] }, { id: 'c2', name: 'ok', cats: 'chat' }] }, { custom: [] }],
    [{ custom: [{ id: 'c2', name: 'late', cats: [] }, { id: 'c1', name: '\t', cats: [] }] }, { custom: [{ id: 'c1', name: 'Mine', cats: [] }, { id: 'c2', name: 'late', cats: [] }] }],
  ];
  for (const [raw, want] of cases) {
    const got = normaliseChatSettings(raw);
    for (const [key, value] of Object.entries(want)) assert.deepEqual(got[key], value, `${JSON.stringify(raw)} → ${key}`);
  }
});

test('a character keeps its own settings only while it asks to; turning that off deletes its key', () => {
  saveChatSettings({ tavern: 'chat' });
  assert.equal(loadChatSettings('Mira').tavern, 'chat', 'the shared settings without an own copy');
  assert.equal(loadChatSettings('Mira').perCharacter, false);

  const heard = [];
  const off = onChatSettings((s) => heard.push([s.tavern, s.perCharacter]));
  saveChatSettings({ perCharacter: true, tavern: 'guild' }, 'Mira');
  assert.equal(JSON.parse(storage.items.get('vq.chat.c.mira')).tavern, 'guild');
  assert.equal(loadChatSettings('MIRA').tavern, 'guild', 'the key is the name in lower case');
  assert.equal(loadChatSettings().tavern, 'chat', 'the shared settings are untouched');

  saveChatSettings({ perCharacter: false }, 'Mira');
  assert.equal(storage.items.has('vq.chat.c.mira'), false);
  assert.deepEqual(JSON.parse(storage.items.get('vq.chat')).tavern, 'guild', 'what the character had becomes the shared settings');
  off();
  saveChatSettings({ tavern: 'all' });
  assert.deepEqual(heard, [['guild', true], ['guild', false]], 'listeners hear each save until removed');
});

test('unreadable or failing storage gives the defaults and saving never throws', () => {
  storage.items.set('vq.chat', '{not json');
  assert.deepEqual(loadChatSettings(), normaliseChatSettings({}));
  storage.broken = true;
  assert.deepEqual(loadChatSettings('Mira'), normaliseChatSettings({}));
  assert.equal(saveChatSettings({ tavern: 'guild' }, 'Mira').tavern, 'guild');
});

test('tabs, what they show, the tavern filters and tab cycling', () => {
  const tabs = chatTabs(normaliseChatSettings({ custom: [{ id: 'c1', name: 'Fights', cats: ['kills'] }] }));
  assert.deepEqual(tabs.map((t) => t.id), ['all', 'chat', 'combat', 'guild', 'c1']);
  const byId = Object.fromEntries(tabs.map((t) => [t.id, t]));
  const muted = new Set(['chat']);
  assert.equal(shownInTab(byId.c1, 'admin', muted), true, 'announcements show in every tab');
  assert.equal(shownInTab(byId.all, 'chat', muted), false, 'a muted category nowhere');
  assert.equal(shownInTab(byId.chat, 'whisper', muted), true);
  assert.equal(shownInTab(byId.combat, 'objectives', new Set()), false);

  const tavern = [['all', 'system', true], ['chat', 'system', false], ['chat', 'whisper', true], ['chat', 'admin', true], ['guild', 'guild', true], ['guild', 'admin', true], ['guild', 'chat', false]];
  for (const [filter, cat, want] of tavern) assert.equal(shownInTavern(filter, cat), want, `${filter}/${cat}`);

  assert.equal(nextTab(tabs, 'c1'), 'all', 'wraps forward');
  assert.equal(nextTab(tabs, 'all', -1), 'c1', 'and back');
  assert.equal(nextTab(tabs, 'gone'), 'chat', 'an unknown tab counts as the first');
});

const line = (text, at, extra = {}) => ({ text, at, chatType: 0, ...extra });

test('ChatLog folds repeats per tab, counts unread lines in other tabs and drops the oldest beyond its caps', () => {
  const log = new ChatLog(normaliseChatSettings({}));
  const said = [];
  for (let i = 0; i < 3; i++) said.push(log.add(line('[System] welcome', i, { system: true })));
  assert.deepEqual(said.map((r) => r.kind), ['add', 'bump', 'bump']);
  assert.equal(log.rows()[0].n, 3);
  assert.equal(log.rows()[0].last, 2);
  log.add(line('hi', 3));
  log.add(line('[System] welcome', 4, { system: true }));
  assert.deepEqual(log.rows().map((r) => [r.e.text, r.n]), [['[System] welcome', 3], ['hi', 1], ['[System] welcome', 1]], 'another line between: no fold');
  assert.equal(log.add(line('boom', 5, { cat: 'kills' })).kind, 'add');
  assert.equal(log.unread('combat'), 1);
  assert.equal(log.unread('chat'), 1, 'only "hi" went to Chat');
  assert.equal(log.select('combat').length, 1);
  assert.equal(log.unread('combat'), 0, 'selecting clears the count');
  assert.equal(log.add(line('hello', 6)), undefined, 'the active tab did not take it');

  const unfolded = new ChatLog(normaliseChatSettings({ collapse: false }), undefined, 3);
  const outcomes = [1, 2, 3, 4].map((i) => unfolded.add(line('same', i)));
  assert.deepEqual(unfolded.rows().map((r) => r.last), [2, 3, 4]);
  assert.equal(outcomes[3].dropped, true);
  assert.equal(outcomes[2].dropped, false);

  const big = new ChatLog(normaliseChatSettings({ collapse: false }));
  for (let i = 0; i < 801; i++) big.add(line(`l${i}`, i));
  assert.equal(big.size, 800, 'the 801st line pushes the first out');
  assert.equal(big.rows().length, 200);
  assert.equal(big.rows()[0].e.text, 'l601');
});

test('ChatLog refiles its history on reconfiguring, leaving the unread counts as they were', () => {
  const log = new ChatLog(normaliseChatSettings({ tab: 'chat', muted: ['admin'] }));
  assert.deepEqual([...log.muted], [], 'announcements cannot be muted');
  log.add(line('Ann staggers', 1, { system: true }));
  log.add(line('gg', 2));
  log.add(line('[Admin] hello', 3, { system: true, admin: true }));
  assert.equal(log.unread('combat'), 2, 'the staggers line and the announcement');
  log.configure(normaliseChatSettings({ tab: 'combat', muted: ['combat'] }));
  assert.equal(log.active, 'combat');
  assert.deepEqual(log.rows('combat').map((r) => r.e.text), ['[Admin] hello'], 'muted combat lines leave the tab; the announcement stays');
  assert.deepEqual(log.rows('all').map((r) => r.e.text), ['gg', '[Admin] hello']);
  assert.equal(log.unread('combat'), 2, 'unchanged by the refiling');
  assert.equal(log.unread('chat'), 0, 'the tab that was active had nothing unread');

  const custom = new ChatLog(normaliseChatSettings({ tab: 'c2', custom: [{ id: 'c2', name: 'Mine', cats: ['kills'] }] }));
  custom.add(line('[Admin] all hear this', 1, { system: true, admin: true }));
  assert.equal(custom.rows('c2').length, 1, 'a custom tab without admin still shows announcements');
  custom.configure(normaliseChatSettings({ tab: 'c2' }));
  assert.equal(custom.active, 'all', 'a stored tab that no longer exists falls back to the first');
});
