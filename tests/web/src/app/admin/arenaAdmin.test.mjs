import { afterEach, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { adminMethods } from '../../../../../web/src/app/admin/arenaAdmin.js';

// A controller stand-in that records which panel it would open.
function controller(client) {
  const opened = [];
  return { o: { client }, opened, adminPanels: {}, openAdminPanel(kind) { opened.push(kind); return true; }, ...{ adminCommand: adminMethods.adminCommand, adminLine: adminMethods.adminLine } };
}

test('"/admin" opens for administrators, "/mod" for administrators and community managers; others send the line', () => {
  const cases = [
    [{ isAdmin: true }, '/admin', ['admin'], true],
    [{ isAdmin: true }, '/mod ', ['mod'], true],
    [{ isCm: true }, '/MOD', ['mod'], true],
    [{ isCm: true }, '/admin', [], false],
    [{}, '/mod', [], false],
    [{ isAdmin: true }, '/admin now', [], false],
    [{ isAdmin: true }, ' /ADMIN  ', ['admin'], true],
    [{ isAdmin: true }, '/administrator', [], false],
    [{ isCm: true }, '/mod help', [], false],
  ];
  for (const [client, line, opened, handled] of cases) {
    const c = controller(client);
    assert.equal(c.adminCommand(line), handled, `${JSON.stringify(client)} ${line}`);
    assert.deepEqual(c.opened, opened);
  }
});

test('only the server\'s system lines reach the open panels', () => {
  const heard = [];
  const c = controller({ isAdmin: true });
  c.adminPanels = {
    admin: { isOpen: () => true, serverLine: (t) => heard.push(['admin', t]) },
    mod: { isOpen: () => false, serverLine: (t) => heard.push(['mod', t]) },
  };
  c.adminLine({ system: true, chatType: 3, from: 0, text: 'Match ended.' });
  c.adminLine({ system: true, chatType: 3, from: 0, text: '> /match end' });
  c.adminLine({ system: false, chatType: 3, from: 4, text: 'player talk' });
  c.adminLine({ system: true, chatType: 0, from: 0, text: '[Admin] hello' });
  assert.deepEqual(heard, [['admin', 'Match ended.']]);
});

describe('"/admin" in the arena opens the real panel', () => {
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

  // The controller's admin side over a client whose level cap the server
  // may change after the panel was built.
  function arena(client) {
    const boards = [];
    const c = Object.assign(Object.create(adminMethods), {
      o: { client, listing: { title: 'Ring of Stones' } }, keys: new Set(), touchKeys: new Set(),
      boardShown: true,
      showScoreboard(on) { boards.push(on); this.boardShown = on; },
    });
    c.adminPanels = {};
    return { c, boards };
  }

  const setBotLevel = (value) => {
    document.querySelector('input.ap-botlevel').value = value;
    document.querySelectorAll('button.ap-btn').find((b) => b.getAttribute('data-command') === 'botlevel-set').click();
  };

  test('hides a held scoreboard and checks the bot level against the cap the client holds now', () => {
    const sent = [];
    const client = { isAdmin: true, maxLevel: 50, chat: (line) => { sent.push(line); return true; } };
    const { c, boards } = arena(client);
    try {
      assert.equal(c.adminCommand('/admin'), true);
      assert.deepEqual(boards, [false], 'the scoreboard hides');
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
      for (const panel of Object.values(c.adminPanels)) panel.dispose();
    }
  });
});
