// The arena suites' fake server as the app benches use it: alice (any
// password), Mira in slot 2, the tavern holding arena 5 on the fixture grid
// 7; every sound and track the page knows is served (one it lacks would be
// reported as a fault). Gives the server and its arena site.
import { startFakeServer } from '../fake-server/server.mjs';
import { accountRoutes, audioRoutes, characterSlots, ticketSignIn } from '../fake-server/scripts.mjs';
import { arenaHandlers, arenaSite } from '../fake-server/arena.mjs';
import { tavernArena, tavernHandlers, tavernState } from '../fake-server/tavern.mjs';
import { soundProvenance } from '../../web/src/app/audio/soundProvenance.js';
import { musicCredits } from '../../web/src/app/audio/musicCredits.js';

export async function startArenaGame() {
  const state = { session: { enabled: false, smoke: false } };
  const site = arenaSite();
  const sounds = Object.fromEntries(soundProvenance.map(({ file }) => [file, { seconds: 0.05 }]));
  const music = Object.fromEntries(musicCredits.flatMap(({ key, also = [] }) => [key, ...also]).map((key) => [key, { seconds: 0.05 }]));
  const game = await startFakeServer({
    routes: { ...accountRoutes(state), ...audioRoutes({ music, sounds }), ...site.routes },
  });
  const signIn = ticketSignIn(state, { username: 'alice', anyPassword: true, token: 'tok' });
  game.handle('authenticate', signIn);
  game.handle('tokenResume', signIn);
  game.handle('requestCharacterInSlot', characterSlots({ 2: { name: 'Mira', class: 2, level: 7 } }));
  const tavern = tavernHandlers(tavernState({ arenas: [tavernArena(5, 'Ring of Stones', 7, { players: 1 })] }));
  for (const [type, fn] of Object.entries({ ...tavern, ...arenaHandlers({ tavern }) })) game.handle(type, fn);
  return { game, site };
}
