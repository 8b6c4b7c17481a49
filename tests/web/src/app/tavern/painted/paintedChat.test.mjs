// The painted tavern's chat over a stand-in game client: its four tabs and
// which lines each shows, the 300 lines it draws, its field's words, and
// what Enter sends on the Lobby and Guild tabs.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { paintedTavernChat } from '../../../../../../web/src/app/tavern/painted/paintedChat.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

// The client's side the chat uses: what it sends, resends and records.
function standIn({ guild = true } = {}) {
  const heard = new Set();
  return {
    sent: [],
    said: [],
    resent: 0,
    guildInfo: guild ? { mine: { name: 'Owls', archived: false } } : {},
    chat(text) {
      this.sent.push(text);
      return text.startsWith('/');
    },
    saidInTavern(name, text) { this.said.push([name, text]); },
    resendUnsent() { this.resent += 1; },
    seasonTitleOf: (name) => (name === 'Ada' ? { dev: true } : name === 'Bo' ? { rank: 7 } : { rank: 0 }),
    // Bo was last week's Duelist, Dee its Lifebringer.
    laurelOf: (name) => ({ Bo: 7, Dee: 1 })[name] ?? 0,
    guildOf: () => undefined,
    onGuild(listener) {
      heard.add(listener);
      return () => heard.delete(listener);
    },
    leaveGuild() {
      this.guildInfo = {};
      for (const l of heard) l();
    },
  };
}

const tabs = (chat) => chat.tabs.querySelectorAll('button').map((b) => [b.textContent, b.disabled]);
const tab = (chat, name) => chat.tabs.querySelectorAll('button').find((b) => b.textContent === name);
// A drawn line without its time.
const shown = (chat) => chat.lines.children.map((l) => l.textContent.slice(l.querySelector('time').textContent.length + 1));
const enter = (chat, text) => {
  chat.input.value = text;
  chat.input.dispatchEvent(Object.assign(new Event('keydown'), { key: 'Enter' }));
};

const LINES = [
  { at: 0, name: 'Ada', text: 'hello all', chatType: 0 },
  { at: 0, name: 'Bo', text: 'psst', chatType: 3 },
  { at: 0, name: 'Cy', text: 'to you', dm: 'in' },
  { at: 0, name: 'Dee', text: 'guild news', guild: true, class: 0, level: 9 },
  { at: 0, name: '', text: 'Server restarts soon', system: true, admin: true },
  { at: 0, name: '', text: 'Ed entered the tavern', system: true },
];

test('tabs Lobby, Team (off), Whispers and Guild; each shows its kinds of line', () => {
  const client = standIn();
  const chat = paintedTavernChat(client, { name: 'Mira', class: 1, level: 12 });
  assert.deepEqual(tabs(chat), [['Lobby', false], ['Team', true], ['Whispers', false], ['Guild', false]]);
  chat.reset(LINES);
  assert.deepEqual(shown(chat), [
    'Dev Ada: hello all', 'R7 Bo (whisper): psst', 'From Cy: to you', '[Guild] Dee: guild news', '◆ Server restarts soon', '◆ Ed entered the tavern',
  ]);
  tab(chat, 'Whispers').click();
  assert.deepEqual(shown(chat), ['R7 Bo (whisper): psst', 'From Cy: to you']);
  tab(chat, 'Guild').click();
  assert.deepEqual(shown(chat), ['[Guild] Dee: guild news', '◆ Server restarts soon']);
  tab(chat, 'Team').click();
  assert.equal(chat.current, 'guild', 'the Team tab cannot be chosen');
  assert.match(chat.lines.querySelector('.guild .name').getAttribute('title'), /^\S+ 9$/, 'a guild name tells its class and level');
});

test('the laurel of last week\'s honour stands before the badge and the name', () => {
  const chat = paintedTavernChat(standIn(), { name: 'Mira' });
  chat.reset(LINES);
  const marks = (line) => line.children.filter((e) => e.tagName !== 'TIME').map((e) => e.getAttribute('data-honour') ?? e.className);
  const [ada, bo, , dee] = chat.lines.children;
  assert.deepEqual(marks(ada), ['mw-tv-badge dev', 'name', 'text']);
  assert.deepEqual(marks(bo), ['7', 'mw-tv-badge rank', 'name', 'text']);
  assert.deepEqual(marks(dee), ['1', 'name', 'text']);
  assert.equal(bo.querySelector('.laurel-badge').getAttribute('title'), 'Weekly Honour: Duelist - the best kills per death against players last week');
});

test('at most the last 300 lines are drawn', () => {
  const chat = paintedTavernChat(standIn(), { name: 'Mira' });
  for (let i = 0; i < 301; i++) chat.add({ at: 0, name: 'Ada', text: `line ${i}`, chatType: 0 });
  assert.equal(chat.lines.children.length, 300);
  assert.equal(shown(chat)[0], 'Dev Ada: line 1');
});

test('the field speaks to the lobby, or on the Guild tab to the guild; an empty line resends the failed one', () => {
  const client = standIn();
  const chat = paintedTavernChat(client, { name: 'Mira', class: 1, level: 12 });
  assert.equal(chat.input.placeholder, 'Message the lobby, or /dm name message…');
  assert.equal(chat.input.getAttribute('aria-label'), 'Message the lobby');
  assert.equal(chat.input.getAttribute('maxlength'), '200');
  enter(chat, 'hello');
  assert.deepEqual(client.said, [['Mira', 'hello']], 'a plain lobby line is shown as the player\'s own');
  tab(chat, 'Guild').click();
  assert.equal(chat.input.placeholder, 'Message your guild…');
  assert.equal(chat.input.getAttribute('aria-label'), 'Message your guild');
  enter(chat, '/dm ann hi');
  enter(chat, 'hello');
  enter(chat, '   ');
  assert.deepEqual(client.sent, ['hello', '/dm ann hi', '/g hello']);
  assert.equal(client.resent, 1);
  assert.equal(chat.input.value, '');
});

test('without a guild the Guild tab is off; leaving the guild on its tab goes back to the Lobby', () => {
  const none = paintedTavernChat(standIn({ guild: false }), { name: 'Mira' });
  assert.equal(tab(none, 'Guild').disabled, true);
  assert.equal(tab(none, 'Guild').title, 'Guild chat: found or join a guild (the Guild plaque) to talk to it from here');
  const client = standIn();
  const chat = paintedTavernChat(client, { name: 'Mira' });
  tab(chat, 'Guild').click();
  client.leaveGuild();
  assert.equal(chat.current, 'lobby');
  assert.equal(tab(chat, 'Guild').disabled, true);
  assert.equal(chat.input.placeholder, 'Message the lobby, or /dm name message…');
});
