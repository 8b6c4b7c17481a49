#!/usr/bin/env node
// Starts the fake game server with the scripted match on 127.0.0.1 for a run
// by hand, and prints its address:
//
//   node tests/fake-server/playScriptedMatch.mjs
//   MW_DESKTOP_SERVER=http://127.0.0.1:PORT xvfb-run -a tools/run-app
//
// The server's Discord sign-in is on, as the desktop app needs it: press
// "Sign in with Discord"; the app opens the server's sign-in address in the
// system browser, which comes straight back to the app (to finish it without
// a browser, give the app MW_DESKTOP_OPEN_CMD="node
// tests/browser/openByFetch.mjs"). Then play "Mira" (the card of slot 2)
// and enter "Ring of Stones" from the tavern. The match then runs as the
// script says (scriptedMatch.mjs): cast at the mage ahead, step on to take
// the killing blow, press E as a ghost, walk in Elysium to end the match.
// The painted screens' art (tests/fixtures/mw-art) is served, so the
// classic style shows the painted screens. Ctrl+C stops the server.
import { startScriptedMatchServer } from './scriptedMatchServer.mjs';

const { game, match } = await startScriptedMatchServer({ discord: true, art: true, soundSeconds: 0.1, musicSeconds: 2 });

console.log(`scripted match on ${game.url}`);
console.log(`  MW_DESKTOP_SERVER=${game.url} xvfb-run -a tools/run-app`);

const stop = async () => {
  match.stop();
  if (game.faults.length) console.error(`client frame faults:\n  ${game.faults.join('\n  ')}`);
  await game.stop();
  process.exit(0);
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
