import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createSignIn } from '../../../../../web/src/app/shell/signIn.js';

const PORTS = [
  'teardown', 'generation', 'setRedo', 'replaceScreen', 'mountPainted', 'music', 'sessionCheck', 'restartSessionCheck',
  'takeFirstLockdown', 'takeInvited', 'preloadPlaces', 'gameClientModule', 'signInWith',
];

test('the sign-in is made from the shell\'s port and refuses one without a call it makes', () => {
  const port = Object.fromEntries(PORTS.map((name) => [name, () => undefined]));
  const signIn = createSignIn(port);
  assert.deepEqual(Object.keys(signIn).sort(), ['desktopDiscordSignIn', 'showClosedGame', 'showSignIn']);
  for (const name of PORTS) assert.throws(() => createSignIn({ ...port, [name]: 1 }), new RegExp(`shell's ${name}`));
});
