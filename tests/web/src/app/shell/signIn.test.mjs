import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SignIn } from '../../../../../web/src/app/shell/signIn.js';

const PORTS = [
  'teardown', 'generation', 'setRedo', 'replaceScreen', 'mountPainted', 'music', 'sessionCheck', 'restartSessionCheck',
  'takeFirstLockdown', 'takeInvited', 'preloadPlaces', 'gameClientModule', 'signInWith',
];

test('the sign-in is made from the shell\'s port and refuses one without a call it makes', () => {
  const port = Object.fromEntries(PORTS.map((name) => [name, () => undefined]));
  const signIn = new SignIn(port);
  for (const operation of ['showSignIn', 'showClosedGame', 'desktopDiscordSignIn']) assert.equal(typeof signIn[operation], 'function', operation);
  for (const name of PORTS) assert.throws(() => new SignIn({ ...port, [name]: 1 }), new RegExp(`shell's ${name}`));
});
