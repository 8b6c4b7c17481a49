// The scripted match as the player sees it on an X display: input through
// the X server (xdotool) and the window's picture read from it.
import { test, after } from 'node:test';
import { startScriptedApp } from './appPage.mjs';
import { playMatch } from './playerPath.mjs';
import { xScreen } from './xScreen.mjs';

const { server, app, stop } = await startScriptedApp();
after(stop);

test('the window shows what the page draws: the HUD\'s pieces shown and hidden by keys and a click, turning with the pointer free, taken and let go, the clock, the results\' countdown, the tavern', async () => {
  await playMatch({ server, app, screen: xScreen(app) });
});
