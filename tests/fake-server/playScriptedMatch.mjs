#!/usr/bin/env node
// Starts the fake game server with the scripted match on 127.0.0.1 for a run
// by hand, and prints its address:
//
//   node tests/fake-server/playScriptedMatch.mjs
//   MW_DESKTOP_SERVER=http://127.0.0.1:PORT xvfb-run -a tools/run-app
//
// Sign in as "alice" with any password, play "Mira" (the card of slot 2) and
// enter "Ring of Stones" from the tavern. The match then runs as the
// script says (scriptedMatch.mjs): cast at the mage ahead, step on to take
// the killing blow, press E as a ghost, walk in Elysium to end the match.
// The painted screens' art (tests/fixtures/mw-art) is served, so the
// classic style shows the painted results. Ctrl+C stops the server.
import { startFakeServer } from './server.mjs';
import { accountRoutes, audioRoutes, characterSlots, ticketSignIn } from './scripts.mjs';
import { arenaSite } from './arena.mjs';
import { mwArtRoutes } from './art.mjs';
import { tavernArena, tavernHandlers, tavernState } from './tavern.mjs';
import { scriptedArena, scriptedMatch } from './scriptedMatch.mjs';
import { soundProvenance } from '../../web/src/app/audio/soundProvenance.js';
import { musicCredits } from '../../web/src/app/audio/musicCredits.js';

const KEYS = [10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0].map((spell) => ({ spell }));
const SOUNDS = Object.fromEntries(soundProvenance.map(({ file }) => [file, { seconds: 0.1 }]));
const MUSIC = Object.fromEntries(musicCredits.flatMap(({ key, also = [] }) => [key, ...also]).map((key) => [key, { seconds: 2 }]));

const state = { session: { enabled: false, smoke: false }, wsDown: false };
const site = arenaSite({ arena: scriptedArena() });
const game = await startFakeServer({
  routes: { ...accountRoutes(state), ...audioRoutes({ music: MUSIC, sounds: SOUNDS }), ...site.routes, ...mwArtRoutes({ art: true }) },
});
const signIn = ticketSignIn(state, { username: 'alice', anyPassword: true, token: 'tok' });
game.handle('authenticate', signIn);
game.handle('tokenResume', signIn);
game.handle('requestCharacterInSlot', characterSlots({ 2: { name: 'Mira', class: 2, level: 7, spellKeys: KEYS } }));
const tavern = tavernHandlers(tavernState({ arenas: [tavernArena(5, 'Ring of Stones', 7, { players: 1 })] }));
const match = scriptedMatch({ tavern });
for (const [type, fn] of Object.entries({ ...tavern, ...match.handlers })) game.handle(type, fn);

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
