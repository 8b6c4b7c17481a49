import { spellSkins } from './spellSkinsTable.js';
import { monsters, monsterSpawn, reservedMonsterSkinWires } from '../matches/monstersTable.js';
import { lowestRank, rankRewards, rewardSeasons } from '../matches/rankRewards.js';

const KEY_PATTERN = /^[a-z0-9][a-z0-9-]{0,23}$/;
const PRINTABLE_ASCII = /^[\x20-\x7e]+$/;

const given = (v) => v !== undefined && v !== null;
const isKey = (v) => typeof v === 'string' && KEY_PATTERN.test(v);
const wholeIn = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;

// The problems of a list of skin definitions, in rule order per definition.
export function validateSpellSkins(list) {
  const problems = [];
  const ids = new Set();
  const wires = new Set(reservedMonsterSkinWires);
  list.forEach((def, i) => {
    const d = def ?? {};
    const head = `skin ${i + 1} (${String(d.id)})`;
    const say = (text) => problems.push(head + text);
    if (!isKey(d.id)) {
      say(': the id is lower-case letters, digits and dashes, 1-24');
    } else {
      if (ids.has(d.id)) say(': the id is taken');
      if (typeof d.name !== 'string' || d.name.trim() === '' || d.name.length > 24 || !PRINTABLE_ASCII.test(d.name)) {
        say(': a name of 1-24 plain ASCII characters');
      }
      if (!wholeIn(d.wire, 1, 249)) say(': the wire number is 1-249');
      else if (wires.has(d.wire)) say(`: wire ${d.wire} is taken`);
      if (!isKey(d.art)) say(': art is a pack key (skin-<art>-v1.msk)');
      if (given(d.unlock) && !isKey(d.unlock)) say(': unlock is a reward key');
      if (given(d.rank) && !wholeIn(d.rank, 1, 50)) say(': the rank is 1-50');
      if (given(d.rank) && !given(d.unlock)) say(': a rank reward needs an unlock key');
      if (given(d.season) && !wholeIn(d.season, 1, 255)) say(': the season is 1-255 (its id in data/quests.json)');
      if (given(d.rank) && !given(d.season)) say(': a rank reward names its season (season: 1, 2, ...)');
      if (given(d.season) && !given(d.rank)) say(': a season goes with a rank');
      if (given(d.bots) && typeof d.bots !== 'boolean') say(': bots is true or false');
    }
    ids.add(d.id);
    if (Number.isInteger(d.wire)) wires.add(d.wire);
  });
  return problems;
}

function keptSkin(def) {
  const skin = {
    id: def.id,
    name: def.name.trim(),
    wire: def.wire,
    art: def.art,
    access: given(def.unlock) ? { kind: 'unlock', key: def.unlock } : { kind: 'base' },
  };
  if (given(def.rank)) skin.rank = def.rank;
  if (given(def.season)) skin.season = def.season;
  if (def.bots === false) skin.bots = false;
  return Object.freeze(skin);
}

export class SpellSkinRegistry {
  constructor(definitions) {
    const accepted = [];
    // One bad or clashing definition is dropped; the rest still load.
    for (const def of definitions) {
      if (validateSpellSkins([...accepted, def]).length === 0) accepted.push(def);
    }
    this.skins = Object.freeze(accepted.map(keptSkin));
  }

  byId(id) {
    if (!id) return undefined;
    return this.skins.find((s) => s.id === id);
  }

  byWire(wire) {
    if (!wire) return undefined;
    return this.skins.find((s) => s.wire === wire);
  }

  wireOf(body) {
    return this.byId(body?.skin)?.wire ?? 0;
  }

  byKey(key) {
    return this.skins.filter((s) => s.access.kind === 'unlock' && s.access.key === key);
  }

  unlockables() {
    return this.skins.filter((s) => s.access.kind === 'unlock');
  }

  // Season rank -> the unlock keys rewarded at that rank. `rankTable` row i
  // is rank i + 1 and may name a skin key and its season.
  rankRewards(rankTable, season) {
    return rankRewards(this.unlockables(), rankTable, 'skin', season);
  }

  rankOf(skin, rankTable, season = skin?.season) {
    return lowestRank(skin, this.unlockables(), rankTable, 'skin', season);
  }

  rewardSeasons(skin, rankTable) {
    return rewardSeasons(skin, this.unlockables(), rankTable, 'skin');
  }
}

export const spellSkinRegistry = new SpellSkinRegistry(spellSkins);

export function skinArtByWire(wire) {
  const skin = spellSkinRegistry.byWire(wire);
  if (skin) return skin.art;
  if (!wire) return undefined;
  if (wire === monsterSpawn.skinWire) return monsterSpawn.art;
  return monsters.find((m) => m.skinWire === wire)?.skin;
}

export function skinUnlockText(skin, rank) {
  if (skin?.access?.kind !== 'unlock') return '';
  return rank ? `Unlocked at season rank ${rank}` : 'A reward: not unlocked yet';
}

// `view`: {me, mine, showOthers, skinOf(bodyId)}.
export function skinOfBody(bodyId, view) {
  if (bodyId === view.me) return view.mine;
  return view.showOthers ? view.skinOf(bodyId) : undefined;
}
