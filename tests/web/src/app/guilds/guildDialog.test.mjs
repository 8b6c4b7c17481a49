// The guild dialog over a fake client: the tools each rank is offered, an
// action's status from the server's answer, a declined question sending
// nothing, an edited dialog left alone by pushes, and the invite card.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom, FakeEvent } from '../fakeDom.mjs';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { GuildDialog, closeGuildDialog, guildDialogOpen, guildInviteCard } from '../../../../../web/src/app/guilds/guildDialog.js';
import { setGuildNamesMode } from '../../../../../web/src/app/display/guildNames.js';

let page;
beforeEach(() => {
  page = installFakeDom();
  installMemoryStorage();
});
afterEach(() => {
  closeGuildDialog();
  page.remove();
  delete globalThis.localStorage;
});

const member = (name, rank, over = {}) => ({
  name, rank, level: 20, class: 1, leader: rank === 4, online: true, inArena: false, experience: 0, kills: 0, botKills: 0, deaths: 0, raises: 0,
  matches: 0, wins: 0, hours: 1, ...over,
});
const mine = (rank, over = {}) => ({
  id: 3, name: 'Iron Wolves', tag: 'IRW', leader: 'Ann', createdAt: 0, isLeader: rank === 4, archived: false, rank, invitePerm: 2, pending: [],
  members: [member('Ann', 4), member('Cy', 3), member('Olo', 2), member('Mo', 1, { class: 4, inArena: true })], ...over,
});

// A client whose guildDo answers with `answers` in turn (a function gets the
// request), pushing nothing by itself.
function fakeClient(info, answers = []) {
  const sent = [];
  const guildListeners = new Set();
  return {
    guildInfo: info,
    sent,
    guildDo(request) {
      sent.push(request);
      if (request.action === 0) return Promise.resolve({ ok: true, note: '' });
      const next = answers.shift();
      return typeof next === 'function' ? next(request) : Promise.resolve(next ?? { ok: true, note: '' });
    },
    onGuild(fn) {
      guildListeners.add(fn);
      return () => guildListeners.delete(fn);
    },
    onTourney: () => () => {},
    push(next) {
      this.guildInfo = next;
      for (const fn of guildListeners) fn(next);
    },
    listeners: guildListeners,
  };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));
const texts = (root, sel) => root.querySelectorAll(sel).map((e) => e.textContent);
const buttons = (root) => root.querySelectorAll('button').map((b) => b.textContent);

test('the Leader\'s view: rank tools, who may invite, rename, Disband without Leave; the Arch Magus class shown as such', () => {
  const client = fakeClient({ canCreate: 2, minLevel: 5, maxMembers: 20, invites: [], top: [], mine: mine(4) });
  const d = GuildDialog(client, { confirm: () => true });
  assert.equal(guildDialogOpen(), true);
  const box = d.el;
  assert.equal(box.querySelector('.gd-title').textContent, 'Iron Wolves [IRW]');
  assert.match(box.querySelector('.gd-line').textContent, /^Led by Ann · Co-Leader Cy · founded .+ · 4 of 20 members$/);
  assert.equal(box.querySelector('.gd-you').textContent, 'You are the Leader. Who may invite: Officers and up.');
  const olo = box.querySelectorAll('li.gd-member')[2];
  const promote = olo.querySelector('.gd-promote');
  assert.equal(promote.disabled, true, 'a second Co-Leader is offered but disabled');
  assert.equal(promote.getAttribute('title'), 'Cy is the Co-Leader: make them an Officer first.');
  assert.equal(box.querySelectorAll('li.gd-member')[0].querySelector('.gd-tools'), null, 'the Leader\'s own row has no tools');
  assert.match(box.querySelectorAll('li.gd-member')[3].textContent, /Level 20 \[ARCH\] · In an arena/);
  assert.ok(box.querySelector('select.gd-perm'));
  assert.ok(box.querySelector('details.gd-rename'));
  assert.ok(buttons(box).includes('Disband'));
  assert.ok(!buttons(box).includes('Leave guild'));
  assert.equal(client.sent[0].action, 0, 'opening asks for the guild state');
});

test('an Officer sees Remove on Members only and the invite form; an archived guild shows only Leave', () => {
  const officer = fakeClient({ canCreate: 2, minLevel: 5, maxMembers: 20, invites: [], top: [], mine: mine(2) });
  let d = GuildDialog(officer);
  assert.deepEqual(d.el.querySelectorAll('.gd-remove').map((b) => b.getAttribute('aria-label')), ['Remove Mo']);
  assert.ok(d.el.querySelector('form.gd-invite'));
  assert.equal(d.el.querySelector('.gd-promote'), null);
  closeGuildDialog();
  const archived = fakeClient({ canCreate: 2, minLevel: 5, maxMembers: 20, invites: [], top: [], mine: mine(4, { archived: true }) });
  d = GuildDialog(archived);
  assert.deepEqual(['.gd-invite', '.gd-perm', '.gd-rename', '.gd-disband', '.gd-promote', '.gd-remove'].map((s) => d.el.querySelector(s)), [null, null, null, null, null, null]);
  assert.ok(buttons(d.el).includes('Leave guild'));
  assert.match(d.el.textContent, /The staff archived this guild/);
});

test('an action: "…" while it runs, then the server\'s note; a refusal marked as an error; no answer said so', async () => {
  let release;
  const client = fakeClient({ canCreate: 2, minLevel: 5, maxMembers: 20, invites: [], top: [], mine: mine(4) }, [
    () => new Promise((resolve) => { release = resolve; }),
    { ok: false, note: 'Mo is in an arena.' },
    () => Promise.reject(new Error('timeout')),
  ]);
  const d = GuildDialog(client, { confirm: () => true });
  await settle();
  const status = () => d.el.querySelector('.gd-status');
  d.el.querySelector('.gd-demote').click();
  assert.equal(status().textContent, '…');
  d.el.querySelector('.gd-demote').click();
  assert.equal(client.sent.length, 2, 'nothing more is sent while an action runs');
  release({ ok: true, note: '' });
  await settle();
  assert.equal(status().textContent, 'Done.');
  d.el.querySelector('.gd-remove').click();
  await settle();
  assert.deepEqual([status().textContent, status().classList.contains('error')], ['Mo is in an arena.', true]);
  d.el.querySelector('.gd-disband').click();
  await settle();
  assert.equal(status().textContent, 'No answer from the server; please try again in a moment.');
  assert.deepEqual(client.sent.slice(1).map((r) => [r.action, r.arg ?? 0, r.name ?? '']), [[11, 2, 'Cy'], [6, 0, 'Cy'], [9, 0, '']]);
});

test('a declined question sends nothing; an empty invite name is refused here', async () => {
  const questions = [];
  const client = fakeClient({ canCreate: 2, minLevel: 5, maxMembers: 20, invites: [], top: [], mine: mine(4, { members: [member('Ann', 4)] }) });
  const d = GuildDialog(client, { confirm: (q) => questions.push(q) && false });
  d.el.querySelector('.gd-leave').click();
  assert.deepEqual(questions, ['You are its only member: leaving disbands Iron Wolves. Leave?']);
  const form = d.el.querySelector('form.gd-invite');
  form.dispatchEvent(new FakeEvent('submit'));
  assert.equal(d.el.querySelector('.gd-status').textContent, "Type a character's name.");
  assert.deepEqual(client.sent.map((r) => r.action), [0]);
});

test('while a question is open the dialog holds: no second action, no closing by Escape; then the answer decides', async () => {
  const questions = [];
  let answer;
  const client = fakeClient({ canCreate: 2, minLevel: 5, maxMembers: 20, invites: [], top: [], mine: mine(4, { members: [member('Ann', 4)] }) });
  const d = GuildDialog(client, {
    confirm: (q) => {
      questions.push(q);
      return new Promise((resolve) => { answer = resolve; });
    },
  });
  const status = () => d.el.querySelector('.gd-status').textContent;
  const leave = 'You are its only member: leaving disbands Iron Wolves. Leave?';
  d.el.querySelector('.gd-leave').click();
  d.el.querySelector('.gd-disband').click();
  d.el.querySelector('.gd-leave').click();
  d.el.dispatchEvent(new FakeEvent('keydown', { key: 'Escape', bubbles: true }));
  assert.deepEqual(questions, [leave], 'one question at a time');
  assert.equal(guildDialogOpen(), true, 'Esc does not close the dialog under its question');

  answer(false);
  await settle();
  assert.deepEqual([client.sent.map((r) => r.action), status(), guildDialogOpen()], [[0], '', true], 'declined: as it was');

  d.el.querySelector('.gd-leave').click();
  answer(true);
  await settle();
  assert.deepEqual(questions, [leave, leave]);
  assert.deepEqual(client.sent.map((r) => r.action), [0, 5]);
});

test('without a guild: invites received, a refused founding form that says why, and the top guilds', () => {
  const client = fakeClient({
    canCreate: 1, minLevel: 10, maxMembers: 20,
    invites: [{ guildId: 8, name: '<b>Oaks</b>', tag: 'OAK', by: 'Bo', at: 0, members: 1 }],
    top: [{ guildId: 8, name: 'Oaks', tag: 'OAK', leader: 'Bo', members: 12 }],
  });
  const d = GuildDialog(client, { level: 4 });
  assert.equal(d.el.querySelector('ul.gd-invites li').firstChild.textContent, '<b>Oaks</b> [OAK] · 1 member · invited by Bo');
  assert.equal(d.el.querySelector('.gd-why').textContent, 'Founding a guild needs level 10 (you are level 4).');
  assert.equal(d.el.querySelector('form.gd-found button').disabled, true);
  assert.deepEqual(texts(d.el, 'table.gd-top tbody td'), ['1', 'OAK', 'Oaks', 'Bo', '12']);
});

test('pushes rebuild the dialog until the player types; closing stops following', () => {
  const client = fakeClient({ canCreate: 0, minLevel: 5, maxMembers: 20, invites: [], top: [] });
  const d = GuildDialog(client);
  assert.equal(d.el.querySelector('.gd-none').textContent, 'No guilds yet - found the first!');
  client.push({ ...client.guildInfo, top: [{ guildId: 1, name: 'A', tag: 'AA', leader: 'x', members: 2 }] });
  assert.equal(d.el.querySelector('.gd-none'), null);
  d.el.dispatchEvent(new FakeEvent('input', { bubbles: true }));
  client.push({ ...client.guildInfo, top: [] });
  assert.equal(d.el.querySelector('.gd-none'), null, 'an edited dialog is left alone');
  closeGuildDialog();
  assert.equal(guildDialogOpen(), false);
  assert.equal(client.listeners.size, 0);
});

test('the invite card: Accept acts on the first invite and shows the note for 2.5 s; Later removes it; a minute ends it', async () => {
  const timers = [];
  const fake = {
    setTimeout: (fn, ms) => { timers.push({ fn, ms, live: true }); return timers.length - 1; },
    clearTimeout: (id) => { if (timers[id]) timers[id].live = false; },
  };
  const client = fakeClient({ invites: [{ guildId: 8 }] }, [{ ok: true, note: 'Welcome to Oaks.' }]);
  const card = guildInviteCard(client, 'Bo invites you to <i>Oaks</i>', 'classic', fake);
  assert.equal(document.body.querySelector('.gd-card-text').textContent, 'Bo invites you to <i>Oaks</i>');
  assert.equal(timers[0].ms, 60000);
  document.body.querySelector('.gd-card-accept').click();
  await settle();
  assert.deepEqual(client.sent, [{ action: 3, guildId: 8 }]);
  assert.equal(card.el.querySelector('.gd-card-note').textContent, 'Welcome to Oaks.');
  const last = timers.at(-1);
  assert.deepEqual([timers[0].live, last.ms], [false, 2500]);
  last.fn();
  assert.equal(document.body.querySelector('.gd-card'), null);
  guildInviteCard(client, 'again', 'modern', fake);
  document.body.querySelector('.gd-card-later').click();
  assert.equal(document.body.querySelector('.gd-card'), null);
});
