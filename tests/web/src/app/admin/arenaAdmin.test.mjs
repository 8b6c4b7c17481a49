import { test } from 'node:test';
import assert from 'node:assert/strict';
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
