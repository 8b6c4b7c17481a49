// The plain spellbook over the shell's spell-book loader: a spell list that
// cannot load sends the player back to the Sanctum saying why.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { plainSpellbook } from '../../../../../web/src/app/spellbook/plainSpellbook.js';
import { createArenaEntry } from '../../../../../web/src/app/shell/arenaEntry.js';
import { spellBookLoader } from '../../../../../web/src/app/shell/arenaWorld.js';
import { FetchFailure } from '../../../../../web/engine/src/files/fetching.js';
import { FILE_FAILURE_MESSAGES } from '../../../../../web/engine/src/files/failureMessages.js';

test('a spell list that does not load shows the Sanctum with the failure\'s own words', async () => {
  const cases = [
    [new FetchFailure('spells: 403', 'signed-out', 403), FILE_FAILURE_MESSAGES['signed-out']],
    [new FetchFailure('spells: 404', 'missing', 404), FILE_FAILURE_MESSAGES.missing],
    [new Error('socket closed'), FILE_FAILURE_MESSAGES.connection],
  ];
  for (const [error, message] of cases) {
    const entry = createArenaEntry({}, { worlds: { loadArenaWorld: () => undefined }, books: spellBookLoader(() => Promise.reject(error)) });
    const shown = [];
    const host = {
      client: { characters: new Map() },
      stale: () => false,
      redraw: () => {},
      showSanctum: (text) => shown.push(text),
      spellBook: () => entry.loadSpellBook(),
      spellBookError: () => entry.spellBookError(),
    };
    assert.equal(await plainSpellbook(host, { name: 'Mira', level: 3 }, 0), undefined);
    assert.deepEqual(shown, [message], error.message);
  }
});
