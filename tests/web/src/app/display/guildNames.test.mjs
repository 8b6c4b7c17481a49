// The guild tag beside a player's name in lists and chat lines.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { guildTagMark, setGuildNamesMode } from '../../../../../web/src/app/display/guildNames.js';

let page;
beforeEach(() => {
  page = installFakeDom();
  installMemoryStorage();
});
afterEach(() => {
  page.remove();
  delete globalThis.localStorage;
});

test('a guild tag mark follows the display mode and carries the guild\'s name', () => {
  const mark = guildTagMark({ tag: 'IRW', name: 'Iron Wolves' });
  assert.deepEqual([mark.textContent, mark.getAttribute('title')], [' [IRW]', 'Iron Wolves']);
  setGuildNamesMode('none');
  assert.equal(guildTagMark({ tag: 'IRW', name: 'Iron Wolves' }), undefined);
});
