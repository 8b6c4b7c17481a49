// The fake game server set up for the scripted match (scriptedMatch.mjs):
// the account routes, every sound and track the page knows (a missing one is
// reported to the server as a fault), the arena's files, alice's account
// with Mira in slot 2 and the tavern holding "Ring of Stones".
//
// With `discord` the server's Discord sign-in is on, as the desktop app needs
// it for the socket address: the page's "Sign in with Discord" has the host
// open /auth/desktop/start in the system browser, which comes back to the
// host's loopback listener; the game ticket then signs alice in. Without it
// the password form signs alice in with any password. With `art` the painted
// screens' art (tests/fixtures/mw-art) is served. With `admin` alice is an
// administrator. `moreArenas` (tavernArena records) are listed after it.
// A place in the arena is held when the socket goes (heldPlaces.mjs;
// `holdMs`, `clock`), and the match goes on where it was once resumed.
import { startFakeServer } from './server.mjs';
import { accountRoutes, audioRoutes, characterSlots, everySound, everyTrack, ticketSignIn } from './scripts.mjs';
import { ARENA_PLAYER_ID, arenaSite } from './arena.mjs';
import { mwArtRoutes } from './art.mjs';
import { onlinePlayer, tavernArena, tavernHandlers, tavernState } from './tavern.mjs';
import { FOE_ID, FOE_NAME, FOE_ORDER, scriptedArena, scriptedMatch } from './scriptedMatch.mjs';
import { placeHolder } from './heldPlaces.mjs';

export const ACCOUNT = 'alice';
export const DISCORD_NAME = 'Alice';
export const CHARACTER = 'Mira';
export const CHARACTER_SLOT = 2;
export const ARENA_ID = 5;
export const ARENA_NAME = 'Ring of Stones';
// The fixture's spell 10, a projectile, is readied first.
export const KEYS = [10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0].map((spell) => ({ spell }));
// Mira knows what she readies: the first list of the spell file, researched
// to level 2, holds spells 10 and 11.
export const MIRA = Object.freeze({ name: CHARACTER, class: 2, level: 7, lists: [1], listLevels: [2], spellKeys: KEYS });

// Resolves to { game, match, state, lobby } (`lobby`: the tavern's state);
// `soundSeconds` and `musicSeconds` are the lengths of the served tones.
export async function startScriptedMatchServer({
  discord = false, art = false, admin = false, soundSeconds = 0.05, musicSeconds = 0.05, moreArenas = [], holdMs, clock,
} = {}) {
  const sounds = everySound(soundSeconds);
  const music = everyTrack(musicSeconds);
  const state = { session: { enabled: discord, smoke: false }, wsDown: false, desktopAccount: ACCOUNT, desktopName: DISCORD_NAME };
  const site = arenaSite({ arena: scriptedArena() });
  const game = await startFakeServer({
    routes: {
      ...accountRoutes(state),
      ...audioRoutes({ music, sounds }),
      ...site.routes,
      ...(art ? mwArtRoutes({ art: true }) : {}),
    },
  });
  // The one player the arena lists is the foe, online beside Mira.
  const lobby = tavernState({
    arenas: [tavernArena(ARENA_ID, ARENA_NAME, 7, { players: 1 }), ...moreArenas],
    online: [
      onlinePlayer(ARENA_PLAYER_ID, CHARACTER, 255, { class: MIRA.class, level: MIRA.level }),
      onlinePlayer(FOE_ID, FOE_NAME, ARENA_ID, { team: FOE_ORDER, level: 7 }),
    ],
  });
  const tavern = tavernHandlers(lobby);
  const match = scriptedMatch({ tavern, playerName: CHARACTER, clock });
  const places = placeHolder(game, { holdMs, clock, resume: match.resume });
  // Through Discord only a ticket the server issued signs in.
  const signIn = ticketSignIn(state, { username: ACCOUNT, anyPassword: !discord, token: 'tok', flags: admin ? 1 : 0, extra: places.signInExtra });
  game.handle('authenticate', signIn);
  game.handle('tokenResume', signIn);
  game.handle('requestCharacterInSlot', characterSlots({ [CHARACTER_SLOT]: MIRA }));
  for (const [type, fn] of Object.entries({ ...tavern, ...match.handlers, ...places.handlers })) game.handle(type, fn);
  return { game, match, state, lobby, places };
}
