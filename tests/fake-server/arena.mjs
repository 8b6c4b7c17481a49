// A playable arena for the fake game server: the shared test arena's game
// files under /game/ with the index the page lists them from, the derived
// data (image definitions, arena list, spell list), the grids' native-art
// records, body packs under /art/, and the answers that let a player into an
// arena listed by the tavern's side (tavern.mjs). Any file can be held back
// until the test releases it, or refused with a status.
//
//   const site = arenaSite();
//   startFakeServer({ routes: { ...site.routes, ...audioRoutes(...) } });
//   const tavern = tavernHandlers(state, ...);
//   for (const [type, fn] of Object.entries({ ...tavern, ...arenaHandlers({ tavern }) })) game.handle(type, fn);
import { ImageDefs } from '../../web/engine/src/data/imageDefs.js';
import { readArenas } from '../../web/engine/src/world/arenasFile.js';
import { ARENA_IMAGES, ARENA_TEXTURES } from '../web/engine/src/fixtures/arena.js';
import { ARENAS_DAT, arenaGameFiles } from '../web/engine/src/fixtures/gameFiles.js';
import { bodyPackSite, hdBodyPack, manifestEntry, shrinePack } from '../web/engine/src/fixtures/artPacks.js';
import { spellFile } from '../web/engine/src/spellFileFixture.mjs';
import { artRoutes } from './art.mjs';
import { playerEntry } from './scripts.mjs';

// Grid 8 holds a copy of grid 7's files, so a rotation has somewhere to go.
export const SECOND_GRID = 8;
export const ARENA_PLAYER_ID = 11;
export const SPAWN = Object.freeze({ x: 160, y: 224, z: 0 });

const joinPath = (folder, name) => (folder ? `${folder}/${name}` : name);

// {path: bytes} of the game files for every grid, text files as bytes;
// `arena` changes the fixture arena's parts (as arenaFiles takes them).
function gameFiles(grids, arena) {
  const files = {};
  for (const gridId of grids) Object.assign(files, arenaGameFiles({ gridId, arena }));
  const bytes = {};
  for (const [path, content] of Object.entries(files)) {
    bytes[path] = typeof content === 'string' ? Uint8Array.from(content, (c) => c.charCodeAt(0) & 255) : content;
  }
  return bytes;
}

// The shared index: each folder (lower case, "" for the root) lists its
// files and sub-folders under their own names.
function filesIndex(paths) {
  const index = {};
  const add = (folder, name) => {
    const key = folder.toLowerCase();
    index[key] ??= [];
    if (!index[key].includes(name)) index[key].push(name);
  };
  for (const path of paths) {
    const parts = path.split('/');
    for (let i = 0; i < parts.length; i++) add(parts.slice(0, i).join('/'), parts[i]);
  }
  return index;
}

function nativesOf(gridId) {
  const textures = {};
  for (const texture of ARENA_TEXTURES) {
    for (const frame of texture.frames) textures[`${frame.toLowerCase()}|0`] = [16, 16, 1000 + texture.slot];
  }
  return { v: 1, grid: gridId, textures, props: {} };
}

// The art of the arena's entry besides the bodies: the Keystone shrine pack
// and its manifest.
export const SHRINE_PACK_URL = '/art/shrine-pack.gz';

function entryArt() {
  const shrine = shrinePack();
  const files = new Map([[SHRINE_PACK_URL, shrine]]);
  const { url, sha256, bytes } = manifestEntry('shrine', SHRINE_PACK_URL, shrine);
  files.set('/art/shrine.json', { url, sha256, bytes });
  return files;
}

// The HD arena bodies: a 2x pack of each mage and their manifest.
export const HD_BODIES_MANIFEST = '/art/bodies-arena.json';
const hdPackUrl = (key) => `/art/${key}.mwh.gz`;

function hdBodyArt(mages) {
  const files = new Map();
  const entries = [];
  for (const mage of mages) {
    const key = `${mage}-2x`;
    const bytes = hdBodyPack({ mage, density: 2 });
    files.set(hdPackUrl(key), bytes);
    entries.push(manifestEntry(key, hdPackUrl(key), bytes));
  }
  files.set(HD_BODIES_MANIFEST, { packs: entries });
  return files;
}

// `tampered`: mages whose body pack is served with a changed byte (refused
// by its SHA-256).
export function arenaSite({ grids = [7, SECOND_GRID], mages = ['male', 'female'], arena = {}, tampered = [] } = {}) {
  const files = gameFiles(grids, arena);
  const held = new Map();
  const refused = new Map();
  const asked = new Set();
  const waiting = [];
  const seen = (path) => {
    asked.add(path);
    for (const w of waiting.splice(0)) {
      if (w.path === path) w.resolve();
      else waiting.push(w);
    }
  };
  const controlled = (path, answer) => async () => {
    seen(path);
    if (refused.has(path)) return { status: refused.get(path), headers: { 'content-type': 'text/plain' }, body: 'refused' };
    const hold = held.get(path);
    if (hold) await hold.promise;
    return answer();
  };
  const routes = {};
  // Game files answer in any letter case; a hold or refusal names the path
  // in its own case.
  for (const [path, bytes] of Object.entries(files)) {
    const url = `/game/${path}`;
    const route = controlled(url, () => ({
      headers: { 'content-type': 'application/octet-stream', 'content-length': String(bytes.length) }, body: Buffer.from(bytes),
    }));
    route.caseless = true;
    routes[`GET ${url.toLowerCase()}`] = route;
  }
  const json = (url, value) => {
    routes[`GET ${url}`] = controlled(url, () => ({ json: value }));
  };
  json('/game-derived/files.json', filesIndex(Object.keys(files)));
  const images = ImageDefs.parse(ARENA_IMAGES);
  json('/game-derived/data/images.json', { declared: images.declared, defs: images.all });
  json('/game-derived/data/arenas.json', readArenas(ARENAS_DAT).map(({ name, grid }) => ({ name, grid })));
  json('/game-derived/data/spells.json', spellFile({ spells: { 10: {}, 11: {} }, lists: { 1: { levels: [10, 11] } }, classLists: { thaumaturge: [1] } }));
  json('/game-derived/natives/images.json', { v: 1, images: {} });
  for (const gridId of grids) json(`/game-derived/natives/grid/${gridId}.json`, nativesOf(gridId));
  // The art answers like the game files: each can be held back or refused.
  // The HD bodies are answered 404, as by a server without them, until a
  // test offers them (`offerHd`).
  const art = new Map([...bodyPackSite({ mages, tampered }), ...entryArt(), ...hdBodyArt(mages)]);
  refused.set(HD_BODIES_MANIFEST, 404);
  for (const [key, answer] of Object.entries(artRoutes(art))) routes[key] = controlled(key.slice('GET '.length), () => answer);

  return {
    routes,
    // The path's answer waits until the returned function is called.
    hold(path) {
      let release;
      const promise = new Promise((resolve) => {
        release = resolve;
      });
      held.set(path, { promise });
      return () => {
        held.delete(path);
        release();
      };
    },
    refuse(path, status = 404) {
      refused.set(path, status);
    },
    // Serves a refused path again.
    allow(path) {
      refused.delete(path);
    },
    // Resolves once the page has asked for the path.
    asked(path) {
      if (asked.has(path)) return Promise.resolve();
      return new Promise((resolve) => waiting.push({ path, resolve }));
    },
    wasAsked: (path) => asked.has(path),
    // Serves the HD bodies' manifest from now on (until the next reset).
    offerHd() {
      refused.delete(HD_BODIES_MANIFEST);
    },
    hdPackUrl,
    reset() {
      held.clear();
      refused.clear();
      refused.set(HD_BODIES_MANIFEST, 404);
      asked.clear();
    },
  };
}

export const gameFileUrl = (gridId, name) => `/game/Grids/Grid${String(gridId).padStart(2, '0')}/${name}`;

// A rotation's state as the server sends it.
export function rotationState(arenaId, changes = {}) {
  return {
    type: 'rotationState', arenaId, phase: 0, team: 0, mapIndex: 0, mapCount: 2, remaining: 600, mapTime: 600, cooldown: 30,
    currentId: 1, currentGrid: 7, nextId: 2, nextGrid: SECOND_GRID, teamSize: 0, teams: 3, nextTeams: 3,
    current: 'Ring of Stones', next: 'Elsewhere', mode: 0, nextMode: 0, nextTeamSize: 0, flags: 0, name: 'Stones Rotation',
    eventKind: 0, eventPhase: 0, eventLeft: 0, nextEvent: 0, ...changes,
  };
}

// The server's correction of the own body: `playerYank` to a place. The
// moves the page reports are in the session's `received`, in order
// (`session.of('moveState')`).
export function yankTo(session, { x, y, z = 0 }, playerId = ARENA_PLAYER_ID) {
  // The frame's head byte names the player too.
  session.send({ type: 'playerYank', id: playerId, playerId, x, y, z });
}

// An enterWorld answer: world 255 or 0 leaves any arena for `tavern`'s
// enterWorld; any other is the arena `enter(m, session)` answers, its id
// kept as the session's `arenaId` and the place as its `place` (what a held
// place keeps, heldPlaces.mjs; `enter` may move the player to another team).
export const enterArenaOrTavern = (tavern, enter) => (m, session) => {
  if (m.worldId === 255 || m.worldId === 0) {
    session.arenaId = 0;
    tavern.enterWorld?.(m, session);
    return;
  }
  session.arenaId = m.worldId;
  session.place = { arenaId: m.worldId, team: m.team, name: m.name, arenaPlayerId: ARENA_PLAYER_ID };
  enter(m, session);
};

// Entering an arena: `arenaEntry`, the player's id, `playerYank` to the
// spawn and the player list; while in an arena the player list answers
// `requestAllPlayers`. Anything else goes to `tavern`'s handlers (the
// tavern's enterWorld, its online list).
export function arenaHandlers({ tavern = {}, playerName = 'Mira' } = {}) {
  const players = (session) => ({ type: 'playerEnterLarge', players: [playerEntry(ARENA_PLAYER_ID, session.arenaId, { name: playerName })] });
  return {
    enterWorld: enterArenaOrTavern(tavern, (m, session) => session.send(
      { type: 'arenaEntry' },
      { type: 'playerId', playerId: ARENA_PLAYER_ID },
      { type: 'playerYank', playerId: ARENA_PLAYER_ID, ...SPAWN },
      players(session),
    )),
    exitWorld: (m, session) => {
      session.arenaId = 0;
      tavern.exitWorld?.(m, session);
    },
    requestAllPlayers: (m, session) => {
      if (session.arenaId) session.send(players(session));
      else tavern.requestAllPlayers?.(m, session);
    },
  };
}
