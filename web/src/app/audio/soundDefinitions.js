// The sound definitions the engine plays by id: the derived sound table's,
// then the engine's own sounds, which win over them.
import { druidSounds } from '../../../engine/src/game/classes/druidTable.js';
import { druidSoundFile } from '../../../engine/src/game/classes/druid.js';
import {
  FEAT_CHIME_FILE, OWN_SOUND_VOLUME, SoundId, announcerFile, announcerLines, ultimateSoundFile, ultimateSounds,
} from './soundRulesTable.js';

function ownDefinitions() {
  const defs = [{ id: SoundId.featChime, file: FEAT_CHIME_FILE, label: 'Feat chime' }];
  for (const [line, id] of Object.entries(announcerLines)) defs.push({ id, file: announcerFile(line), label: `Announcer: ${line}` });
  for (const [name, id] of Object.entries(ultimateSounds)) defs.push({ id, file: ultimateSoundFile(name), label: `Ultimate: ${name}` });
  for (const [name, { id }] of Object.entries(druidSounds)) defs.push({ id, file: druidSoundFile(name), label: `Druid: ${name} (ours)` });
  return defs.map((d) => ({ ...d, volume: OWN_SOUND_VOLUME, empty: false }));
}

function definitionOf(id, entry) {
  return {
    id,
    file: typeof entry?.file === 'string' ? entry.file : '',
    volume: Number(entry?.volume) || 0,
    label: typeof entry?.label === 'string' ? entry.label : '',
    empty: entry?.empty === true,
  };
}

// The table's sounds come as a map, a list or an object keyed by id.
function tableEntries(sounds) {
  if (!sounds || typeof sounds !== 'object') return [];
  if (sounds instanceof Map) return [...sounds.entries()];
  if (Array.isArray(sounds)) return sounds.map((s) => [s?.id, s]);
  return Object.entries(sounds);
}

export class SoundDefinitions {
  #defs = new Map();

  // Takes the derived table's sounds (none when the table did not come),
  // then the engine's own.
  take(table) {
    for (const [key, entry] of tableEntries(table?.sounds)) {
      const id = Number(entry?.id ?? key);
      if (Number.isInteger(id)) this.#defs.set(id, definitionOf(id, entry));
    }
    for (const def of ownDefinitions()) this.#defs.set(def.id, def);
  }

  get(id) {
    return this.#defs.get(id);
  }

  // The definition of a sound that has something to play.
  usable(id) {
    const def = this.#defs.get(id);
    return def && !def.empty ? def : undefined;
  }
}
