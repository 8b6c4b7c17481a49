import { afterEach, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { ArenaAdmin } from '../../../../../web/src/app/admin/arenaAdmin.js';

let page;
beforeEach(() => {
  page = installFakeDom();
  installMemoryStorage();
});
afterEach(() => {
  document.querySelectorAll('.admin-panel').forEach((el) => el.remove());
  page.remove();
  delete globalThis.localStorage;
});

// The admin part over a client whose chat news the test tells, with ports
// that record what the arena is asked.
function arena(client) {
  const asked = [];
  const chat = new Set();
  client.news = { on: (name, fn) => (name === 'chat' ? (chat.add(fn), () => chat.delete(fn)) : () => {}) };
  const ports = {
    client, title: 'Ring of Stones', clearHeld: () => asked.push('clearHeld'), clearKeys: () => asked.push('clearKeys'),
    hideScoreboard: () => asked.push('hideScoreboard'), statusLines: () => ['Arena: night'],
  };
  const admin = new ArenaAdmin(ports);
  const tell = (line) => {
    for (const fn of chat) fn(line);
  };
  return { admin, asked, tell, ports, chat };
}

const setBotLevel = (value) => {
  document.querySelector('input.ap-botlevel').value = value;
  document.querySelectorAll('button.ap-btn').find((b) => b.getAttribute('data-command') === 'botlevel-set').click();
};

test('the admin panels are not made without each of their ports, and say which is missing', () => {
  for (const name of ArenaAdmin.PORTS) {
    const { ports } = arena({});
    assert.throws(() => new ArenaAdmin({ ...ports, [name]: undefined }), new RegExp(`made without ${name}$`), name);
  }
});

test('"/admin" opens for administrators, "/mod" for administrators and community managers; others send the line', () => {
  const cases = [
    [{ isAdmin: true }, '/admin', 'admin', true],
    [{ isAdmin: true }, '/mod ', 'mod', true],
    [{ isCm: true }, '/MOD', 'mod', true],
    [{ isCm: true }, '/admin', undefined, false],
    [{}, '/mod', undefined, false],
    [{ isAdmin: true }, '/admin now', undefined, false],
    [{ isAdmin: true }, ' /ADMIN  ', 'admin', true],
    [{ isAdmin: true }, '/administrator', undefined, false],
    [{ isCm: true }, '/mod help', undefined, false],
  ];
  for (const [client, line, kind, handled] of cases) {
    const { admin } = arena(client);
    try {
      assert.equal(admin.adminCommand(line), handled, `${JSON.stringify(client)} ${line}`);
      assert.equal(admin.panelOpen(), handled);
      assert.equal(document.querySelectorAll('.admin-panel').filter((el) => !el.hidden).length, handled ? 1 : 0);
      if (kind) assert.ok(document.querySelector('.admin-panel'), kind);
    } finally {
      admin.dispose();
    }
  }
});

test("only the server's system lines reach the open panel after a command, and none once the arena is over", () => {
  const { admin, tell, chat } = arena({ isAdmin: true, maxLevel: 50, chat: () => true });
  try {
    admin.adminCommand('/admin');
    setBotLevel('30');
    const log = () => document.querySelector('.admin-panel').textContent;
    tell({ system: true, chatType: 3, from: 0, text: 'Match ended.' });
    tell({ system: true, chatType: 3, from: 0, text: '> /match end' });
    tell({ system: false, chatType: 3, from: 4, text: 'player talk' });
    tell({ system: true, chatType: 0, from: 0, text: '[Admin] hello' });
    assert.ok(log().includes('Match ended.'));
    for (const text of ['> /match end', 'player talk', '[Admin] hello']) assert.ok(!log().includes(text), text);
  } finally {
    admin.dispose();
  }
  assert.equal(chat.size, 0, 'the chat news is let go');
  assert.equal(admin.panelOpen(), false);
});

test('"/admin" lets go of held keys, hides a held scoreboard and checks the bot level against the cap the client holds now', () => {
  const sent = [];
  const client = { isAdmin: true, maxLevel: 50, chat: (line) => { sent.push(line); return true; } };
  const { admin, asked } = arena(client);
  try {
    assert.equal(admin.adminCommand('/admin'), true);
    assert.deepEqual(asked, ['clearHeld', 'hideScoreboard']);
    const feedback = () => document.querySelector('.ap-feedback').textContent;
    for (const level of ['0', '51']) {
      setBotLevel(level);
      assert.deepEqual(sent, [], `${level} is refused`);
      assert.ok(feedback().includes('Bot level: 1 to 50, or auto.'), feedback());
    }
    client.maxLevel = 30;
    setBotLevel('31');
    assert.deepEqual(sent, [], 'the new cap holds');
    assert.ok(feedback().includes('Bot level: 1 to 30, or auto.'), feedback());
    setBotLevel('30');
    assert.deepEqual(sent, ['/botlevel 30']);
  } finally {
    admin.dispose();
  }
});
