// The game server's derived game data: JSON forms of the legacy tables
// (spells, arenas, image definitions, sounds, spell walls) under
// "/game-derived/data/". Each table is fetched once per page and shared by
// every caller; a failed fetch is forgotten, so the next caller asks again.

import { fetchGameJson } from "./fetching.js";
import { LoadCache } from "./loadCache.js";
import { ImageDefs } from "../data/imageDefs.js";

export const derivedDataUrl = (name) => `/game-derived/data/${name}.json`;

// The legacy spell file kept each list's name in a fixed 56-byte field: at
// most 55 one-byte characters and a terminating zero.
const LIST_NAME_FIELD_BYTES = 56;

function listNameField(name) {
  const field = new Uint8Array(LIST_NAME_FIELD_BYTES);
  const text = String(name);
  const length = Math.min(text.length, LIST_NAME_FIELD_BYTES - 1);
  for (let i = 0; i < length; i++) field[i] = text.charCodeAt(i) & 0xff;
  return field;
}

const asArray = (value) => (Array.isArray(value) ? value : []);

// The spell file in the shape the spell book reads. The JSON has no file
// layout, so every size, offset and checksum of the legacy file is 0.
export function spellFileFrom(doc) {
  const records = asArray(doc?.records).map((record) => ({ ...record, offset: 0, size: 0 }));
  const lists = asArray(doc?.lists).map((list, index) => {
    const name = typeof list?.name === "string" ? list.name : "";
    return {
      index,
      id: list?.id,
      name,
      levels: asArray(list?.levels),
      offset: 0,
      nameField: listNameField(name),
    };
  });
  const classLists = doc?.classLists && typeof doc.classLists === "object" ? doc.classLists : {};
  return {
    version: doc?.version,
    fileSize: 0,
    checksum: 0,
    recordsOffset: 0,
    recordSize: 0,
    count: records.length,
    records,
    listsOffset: 0,
    listSize: 0,
    listCount: lists.length,
    lists,
    classLists,
  };
}

// A map by numeric id from a list of entries with `id`, or from an object
// keyed by id.
function byId(source) {
  const map = new Map();
  if (!source || typeof source !== "object") return map;
  const pairs = Array.isArray(source) ? source.map((entry) => [entry?.id, entry]) : Object.entries(source);
  for (const [key, entry] of pairs) {
    if (!entry || typeof entry !== "object") continue;
    const id = Number(entry.id ?? key);
    if (!Number.isInteger(id)) continue;
    map.set(id, entry.id === id ? entry : { ...entry, id });
  }
  return map;
}

export function soundTableFrom(doc) {
  return { count: doc?.count, dir: doc?.dir, sounds: byId(doc?.sounds) };
}

export function wallTableFrom(doc) {
  return byId(Array.isArray(doc) ? doc : doc?.walls ?? doc);
}

export function arenaListFrom(doc) {
  return Array.isArray(doc) ? doc : asArray(doc?.arenas);
}

export function imageDefsFrom(doc) {
  return ImageDefs.fromDefs(doc?.declared, doc?.defs);
}

const SHAPES = Object.freeze({
  spells: spellFileFrom,
  arenas: arenaListFrom,
  images: imageDefsFrom,
  sounds: soundTableFrom,
  walls: wallTableFrom,
});

// The loaders; `options` go to every fetch (tests hand in `fetch` and `sleep`).
export function createGameDerivedData(options = {}) {
  const loads = new LoadCache();
  const loaders = {};
  for (const [name, shape] of Object.entries(SHAPES)) {
    loaders[name] = () => loads.get(name, async () => shape(await fetchGameJson(derivedDataUrl(name), options)));
  }
  return Object.freeze(loaders);
}

export const gameDerivedData = createGameDerivedData();
