// The game's sound rules: how loud a sound is at a distance and where it sits
// between the speakers, which scream a body gives, which song plays where,
// and the arena's creature sounds. A spell's own sounds are the engine's
// (spells/spellSounds.js), which the spell effects share.
import {
  ARENA_FALLBACK_SONG, MONSTER_WIND_UP, MUSIC_GAIN, NO_WINNER_LINE, Scream, SoundId, WIND_UP_ATTACKS, bodyScreamPrefixes,
  mageScreams, placeSongs, winnerLines,
} from './soundRulesTable.js';
import { arenaPool, isKnownMusicKey, resultsSongs } from './soundCatalogue.js';
import { looks } from '../../../engine/src/game/looksTable.js';
import { femaleModels } from '../../../engine/src/game/classes/magesTable.js';
import { fallbackMage, mageById } from '../../../engine/src/game/classes/mages.js';
import { monsterByCode } from '../../../engine/src/game/matches/monsters.js';
import { monsters } from '../../../engine/src/game/matches/monstersTable.js';
import { MatchMode } from '../../../engine/src/game/matches/matchModesTable.js';
import { customMapOf } from '../../../engine/src/files/customMaps.js';

export function dbToGain(db) {
  return 10 ** (db / 20);
}

// The level in dB of a sound `dx`, `dy` away from the listener, or nothing
// when it cannot be heard. The audible area is a square. The steps are the
// legacy game's: just beyond 0.30 of the range a sound is louder (-1 dB)
// than nearer in (-3 dB), then one dB less every 0.05 down to -14 dB.
export function positionalLevel(dx, dy, range) {
  if (!(range > 0)) return undefined;
  const a = Math.abs(dx);
  const b = Math.abs(dy);
  if (!(a < range && b < range)) return undefined;
  const r = Math.max(a, b);
  if (r < range / 4) return -3;
  const u = 5 - Math.trunc((20 * r) / range);
  return u === 0 ? -3 : u;
}

// An ambient source: 0 dB at the source to -9 dB at the edge, less its volume.
export function ambientLevel(dx, dy, range, volume = 0) {
  if (!(range > 0)) return undefined;
  const r = Math.max(Math.abs(dx), Math.abs(dy));
  if (!(r < range)) return undefined;
  return Math.trunc(Math.trunc((-10 * r) / range) - (Number(volume) || 0)) || 0;
}

const PAN_LIMIT = 0.85;
const FULL_PAN_DISTANCE = 128;

// Stereo position of a source `dx`, `dy` from the listener facing `yaw`:
// sources within 128 units pan less, and none pans fully to one side.
export function panFor(listener, dx, dy) {
  const n = Math.hypot(dx, dy);
  if (!(n > 1)) return 0;
  const yaw = Number(listener?.yaw) || 0;
  const s = (-Math.sin(yaw) * dx + Math.cos(yaw) * dy) / n;
  const pan = Math.max(-1, Math.min(1, s * Math.min(1, n / FULL_PAN_DISTANCE))) * PAN_LIMIT;
  return pan === 0 ? 0 : pan;
}

// The death scream of a player, from the look it wears or else its mage.
export function deathScreamFor({ art, mage, model } = {}) {
  if (art) {
    const look = looks.find((l) => l.art === art);
    const female = look ? look.female : femaleModels.includes(model);
    return female ? Scream.female : Scream.male;
  }
  const record = mageById(mage) ?? fallbackMage(model);
  if (record?.female) return Scream.female;
  return mageScreams[record?.id] ?? Scream.male;
}

// The death scream of a monster or other body, by its image name.
export function deathScreamForName(imageName) {
  const name = String(imageName ?? '').toLowerCase();
  for (const { prefixes, scream } of bodyScreamPrefixes) {
    if (prefixes.some((p) => name.startsWith(p))) return scream;
  }
  return Scream.male;
}

export function announcerFor(winner, mode) {
  if (mode === MatchMode.FreeForAll) return undefined;
  return winnerLines[winner] ?? NO_WINNER_LINE;
}

export function songRequest(name, gain) {
  return { name, gain, override: isKnownMusicKey(name) };
}

const ARENA_CANDIDATES = 1 + arenaPool.length;

// The song for a place; in the arena a random pick among the grid's own song
// (or the general arena song) and the arena pool.
export function musicFor(place, gridId = 0, random = Math.random) {
  if (place === 'arena') {
    const key = `Grid${String(gridId).padStart(2, '0')}`;
    const first = !customMapOf(gridId) && isKnownMusicKey(key) ? key : ARENA_FALLBACK_SONG;
    const candidates = [first, ...arenaPool];
    const pick = Math.min(ARENA_CANDIDATES - 1, Math.floor(random() * ARENA_CANDIDATES));
    return songRequest(candidates[pick], MUSIC_GAIN);
  }
  const song = placeSongs[place];
  return song ? songRequest(song.name, song.gain) : undefined;
}

const beats = (a, b) => (a.score !== b.score ? a.score > b.score
  : a.kills !== b.kills ? a.kills > b.kills
    : a.deaths < b.deaths);

// "win", "lose" or nothing for the end of a match. `me` is the own player's
// id and `players` the score rows ({id, score, kills, deaths}).
export function resultsOutcome({ winner, team, mode, me, players } = {}) {
  if (mode !== MatchMode.FreeForAll) return winner && winner === team ? 'win' : 'lose';
  const rows = Array.isArray(players) ? players : [];
  const own = rows.find((p) => p.id === me);
  if (!own || rows.length < 2) return undefined;
  return rows.every((p) => p === own || beats(own, p)) ? 'win' : 'lose';
}

export function resultsSong(outcome) {
  const name = resultsSongs[outcome];
  return name ? songRequest(name, MUSIC_GAIN) : undefined;
}

// Watches the Chaos Goblin of an arena event: where it vanished or died.
export class GoblinPoofWatch {
  #id;
  #at;
  #alive = false;

  // `state`: {x, y, z, dead}. Gives the position to play the poof at, or nothing.
  step(id, state) {
    if (this.#id !== undefined && (id !== this.#id || !state)) {
      const last = this.#alive ? this.#at : undefined;
      this.#id = undefined;
      this.#alive = false;
      if (id === undefined || id === null || !state) return last;
      this.#watch(id, state);
      return last;
    }
    if (id === undefined || id === null || !state) return undefined;
    if (this.#id === undefined) {
      this.#watch(id, state);
      return undefined;
    }
    const wasAlive = this.#alive;
    this.#at = { x: state.x, y: state.y, z: state.z };
    this.#alive = !state.dead;
    return wasAlive && state.dead ? this.#at : undefined;
  }

  #watch(id, state) {
    this.#id = id;
    this.#at = { x: state.x, y: state.y, z: state.z };
    this.#alive = !state.dead;
  }
}

const monsterKind = (kind) => monsterByCode(kind) ?? monsters.find((m) => m.kind === kind);

// The rise and wind-up sounds of the arena's monsters, one call per frame.
export class MonsterSounds {
  #seen = new Map();
  #first = true;

  // `list`: {id, kind, winding, dead, at: {x, y}}. Gives {sound, x, y} records.
  step(list) {
    const out = [];
    const present = new Set();
    for (const m of list ?? []) {
      present.add(m.id);
      const known = this.#seen.get(m.id);
      if (!known) {
        if (!this.#first && !m.dead && m.at) out.push({ sound: SoundId.monsterRise, x: m.at.x, y: m.at.y });
        this.#seen.set(m.id, { winding: Boolean(m.winding) });
        continue;
      }
      if (m.winding && !known.winding && m.at && WIND_UP_ATTACKS.includes(monsterKind(m.kind)?.attack)) {
        out.push({ sound: MONSTER_WIND_UP, x: m.at.x, y: m.at.y });
      }
      known.winding = Boolean(m.winding);
    }
    for (const id of [...this.#seen.keys()]) if (!present.has(id)) this.#seen.delete(id);
    this.#first = false;
    return out;
  }
}
