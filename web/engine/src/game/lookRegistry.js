// Every look the client knows, by text id and by wire number: the base look
// of each body model, the validated looks list, the test looks and the
// non-player looks. The page-wide registry answers which model and art a
// wire number on a remote player means.

import { bodyModels, restrictedBodyModel } from './bodyModelsTable.js';
import { looks as looksList, lookSizeFactors } from './looksTable.js';
import { monsters } from './matches/monstersTable.js';
import { lowestRank, rankRewards, rewardSeasons } from './matches/rankRewards.js';

const KEY = /^[a-z0-9][a-z0-9-]{0,23}$/;
const PRINTABLE = /^[\x20-\x7e]{1,24}$/;
const isInt = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
const isBool = (v) => v === undefined || typeof v === 'boolean';
const isModel = (v) => Number.isInteger(v) && v >= 0 && v < bodyModels.length;

const testLooks = [
  { id: 'test-look', name: 'Test look', model: 6, wire: 250, art: 'test', rgba: true, access: { kind: 'unlock', key: 'test-look' }, testOnly: true },
  { id: 'test-look-may', name: 'Test look (female body)', model: 3, wire: 251, art: 'test-may', rgba: true, access: { kind: 'unlock', key: 'test-look-may' }, testOnly: true },
];

const npc = (id, name, model, wire, art) =>
  ({ id, name, model, wire, art, rgba: true, bots: false, npcOnly: true, access: { kind: 'restricted' } });

const npcLooks = [
  npc('chaos-goblin', 'Chaos Goblin', 0, 252, 'chaos-goblin'),
  npc('druid-spirit-wolf', 'Spirit Wolf', 2, 241, 'spirit-wolf'),
  npc('druid-body', 'Druid', 0, 239, 'druid'),
  npc('druid-ancient-guardian', 'Ancient Guardian', 5, 240, 'ancient-guardian'),
  npc('druid-spirit-bear', 'Spirit Bear', 2, 236, 'spirit-bear'),
  npc('druid-spirit-stag', 'Stag Spirit', 2, 237, 'spirit-stag'),
  npc('druid-heartwood-colossus', 'Heartwood Colossus', 5, 238, 'heartwood-colossus'),
  ...monsters.map((m) => npc(`monster-${m.art}`, m.name, m.model, m.lookWire, m.art)),
];

function baseLooks() {
  return bodyModels.map((m, i) => ({
    id: m.name.toLowerCase(),
    name: m.name,
    model: i,
    wire: i + 1,
    access: { kind: i === restrictedBodyModel ? 'restricted' : 'base' },
  }));
}

// A looks-list entry as a look record, or undefined when it breaks a rule.
function acceptEntry(e, ids, wires) {
  if (!e || typeof e.id !== 'string' || !KEY.test(e.id) || ids.has(e.id)) return undefined;
  if (typeof e.name !== 'string' || !PRINTABLE.test(e.name) || e.name.trim() === '') return undefined;
  if (!isInt(e.model, 0, 7) || !isInt(e.wire, 9, 249) || wires.has(e.wire)) return undefined;
  if (e.art !== undefined && (typeof e.art !== 'string' || !KEY.test(e.art))) return undefined;
  if (e.unlock !== undefined && (typeof e.unlock !== 'string' || !KEY.test(e.unlock))) return undefined;
  if (e.rank !== undefined && (!isInt(e.rank, 1, 50) || e.unlock === undefined || e.season === undefined)) return undefined;
  if (e.season !== undefined && (!isInt(e.season, 1, 255) || e.rank === undefined)) return undefined;
  if (!isBool(e.bots) || !isBool(e.rgba) || !isBool(e.admin)) return undefined;
  if (e.rgba && e.art === undefined) return undefined;
  if (e.admin && (e.unlock !== undefined || e.rank !== undefined || e.season !== undefined)) return undefined;
  if (typeof e.female !== 'boolean') return undefined;
  const look = { id: e.id, name: e.name.trim(), model: e.model, wire: e.wire };
  if (e.art !== undefined) look.art = e.art;
  look.access = e.admin ? { kind: 'admin' } : e.unlock !== undefined ? { kind: 'unlock', key: e.unlock } : { kind: 'base' };
  if (e.rank !== undefined) {
    look.rank = e.rank;
    look.season = e.season;
  }
  if (e.bots === false || e.admin) look.bots = false;
  if (e.rgba) look.rgba = true;
  look.female = e.female;
  return look;
}

export class LookRegistry {
  looks = [];
  #byId = new Map();
  #byWire = new Map();

  constructor(list = []) {
    const fixed = [...baseLooks(), ...testLooks, ...npcLooks];
    const ids = new Set(fixed.map((l) => l.id));
    const wires = new Set(fixed.map((l) => l.wire));
    const accepted = [];
    for (const entry of list) {
      const look = acceptEntry(entry, ids, wires);
      if (!look) continue;
      ids.add(look.id);
      wires.add(look.wire);
      accepted.push(look);
    }
    const base = fixed.slice(0, bodyModels.length);
    this.looks = [...base, ...accepted, ...testLooks, ...npcLooks].map((l) => Object.freeze(l));
    for (const look of this.looks) {
      this.#byId.set(look.id, look);
      this.#byWire.set(look.wire, look);
    }
  }

  byId(id) {
    return id === undefined ? undefined : this.#byId.get(id);
  }

  byWire(wire) {
    return wire === undefined ? undefined : this.#byWire.get(wire);
  }

  // The base look of a body model; nothing for a number that is no model.
  baseOf(model) {
    return isModel(model) ? this.looks[model] : undefined;
  }

  of(character) {
    return this.byId(character?.look) ?? this.baseOf(character?.model);
  }

  wireOf(character) {
    return this.of(character)?.wire ?? 0;
  }

  unlockables() {
    return this.looks.filter((l) => l.access.kind === 'unlock');
  }

  byKey(key) {
    return this.looks.filter((l) => l.access.kind === 'unlock' && l.access.key === key);
  }

  // Season rank → the unlock keys rewarded there in `season`: from the
  // ranked looks, then from the rank list (entry i is rank i + 1 and may name
  // a look key and its season).
  rankRewards(ranks, season) {
    return rankRewards(this.unlockables(), ranks, 'look', season);
  }

  // Every key rewarded at ranks 1..`rank` of the season, each once.
  keysUpTo(ranks, rank, season) {
    const keys = new Set();
    for (const [r, list] of this.rankRewards(ranks, season)) {
      if (r <= rank) for (const key of list) keys.add(key);
    }
    return [...keys];
  }

  rankOfLook(look, ranks, season) {
    return lowestRank(look, this.unlockables(), ranks, 'look', season);
  }

  rewardSeasons(look, ranks) {
    return rewardSeasons(look, this.unlockables(), ranks, 'look');
  }

  // Whether an art belongs to a full-colour look.
  isRgbaArt(art) {
    return art !== undefined && this.looks.some((l) => l.art === art && l.rgba === true);
  }
}

export const lookRegistry = new LookRegistry(looksList);

// The body model a wire means, when the wire names a look.
export function lookModelOfWire(wire) {
  const model = lookRegistry.byWire(wire)?.model;
  return Number.isInteger(model) && model >= 0 && model <= 7 ? model : undefined;
}

export function lookArtOfWire(wire) {
  return lookRegistry.byWire(wire)?.art;
}

export function isNpcOnlyWire(wire) {
  return lookRegistry.byWire(wire)?.npcOnly === true;
}

export function isRgbaLookArt(art) {
  return lookRegistry.isRgbaArt(art);
}

export function baseLookOf(model) {
  return lookRegistry.baseOf(model);
}

// How large a look's art is drawn relative to its model.
export function lookSizeFactor(art) {
  return Object.hasOwn(lookSizeFactors, art ?? '') ? lookSizeFactors[art] : 1;
}

// What a look's access says to the player, given the rank it unlocks at.
export function lookAccessText(look, rank) {
  switch (look?.access?.kind) {
    case 'restricted': return 'Game masters only';
    case 'unlock': return rank ? `Unlocked at season rank ${rank}` : 'A reward: not unlocked yet';
    default: return '';
  }
}
