import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Places } from '../../../../../web/src/app/shell/places.js';

const PORTS = [
  'client', 'place', 'setPlace', 'character', 'slot', 'setCharacter', 'team', 'generation', 'setRedo', 'mount', 'mountPainted',
  'handFree', 'onDispose', 'music', 'showSignIn', 'showClosedGame', 'isConnectionClosed', 'ignoreConnectionClosed', 'packPrefetcher',
  'accountTopBar', 'arenaEntry', 'madeArenaEntry', 'wired',
];

function shellPort(changes = {}) {
  const port = Object.fromEntries(PORTS.map((name) => [name, () => undefined]));
  return { ...port, ...changes };
}

test('the places are made from the shell\'s port and refuse one without a call they make', () => {
  const places = new Places(shellPort());
  for (const operation of ['enterStudy', 'startCreation', 'openTavern', 'showLobby', 'enterArena', 'afterArena', 'openSettingsOrMenu']) {
    assert.equal(typeof places[operation], 'function', operation);
  }
  for (const name of PORTS) assert.throws(() => new Places(shellPort({ [name]: undefined })), new RegExp(`shell's ${name}`));
});

test('a left match goes to the sign-in when the socket closed, to the closed game when sign-in closed, else to the tavern', async () => {
  const cases = [
    [{ open: false }, 'Signed out after 30 minutes idle.', ['showSignIn', 'Signed out after 30 minutes idle.', false]],
    [{ open: false }, '', ['showSignIn', 'Disconnected.', true]],
    [{ open: false }, 'Sign-in is closed. Back soon.', ['showClosedGame', 'Sign-in is closed. Back soon.']],
  ];
  for (const [conn, reason, expected] of cases) {
    const calls = [];
    const places = new Places(shellPort({
      client: () => ({ conn }),
      showSignIn: (...args) => calls.push(['showSignIn', ...args]),
      showClosedGame: (...args) => calls.push(['showClosedGame', ...args]),
    }));
    places.afterArena(reason);
    assert.deepEqual(calls, [expected], reason);
  }
  const none = new Places(shellPort({ showSignIn: () => assert.fail('no client, nowhere to go') }));
  assert.doesNotThrow(() => none.afterArena('Disconnected.'));
});

test('an arena chosen while the entry\'s code does not load says why in the log and leaves no rejection unhandled', async (t) => {
  const unhandled = [];
  const onUnhandled = (reason) => unhandled.push(reason);
  process.on('unhandledRejection', onUnhandled);
  t.after(() => process.off('unhandledRejection', onUnhandled));
  const warned = t.mock.method(console, 'warn', () => {});
  const places = new Places(shellPort({
    client: () => ({ rotationOf: () => undefined }),
    arenaEntry: () => Promise.reject(new Error('chunk refused')),
  }));
  places.prefetchArenaWorld({ id: 7 });
  places.arenaChosen({ id: 7 });
  await new Promise((resolve) => { setImmediate(resolve); });
  await new Promise((resolve) => { setImmediate(resolve); });
  assert.deepEqual(unhandled, []);
  assert.deepEqual(warned.mock.calls.map((c) => c.arguments[0]), [
    "the arena's entry did not load for the background loads: chunk refused",
    "the arena's entry did not load for the background loads: chunk refused",
  ]);
});
