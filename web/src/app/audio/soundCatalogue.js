// What the music and sound catalogues give the rest of the page: the known
// music keys and song pools, the replaceable sound files, and the credit
// groups of the credits screen.
import { musicCredits } from './musicCredits.js';
import { soundProvenance } from './soundProvenance.js';

// Every key and alias of the music catalogue.
export const knownMusicKeys = Object.freeze(musicCredits.flatMap((t) => [t.key, ...(t.also ?? [])]));
const knownMusicKeySet = new Set(knownMusicKeys);

export const arenaPool = Object.freeze(musicCredits.filter((t) => t.pool === 'arena').map((t) => t.key));

export const resultsSongs = Object.freeze({ win: 'ResultsWin', lose: 'ResultsLose' });
const resultsSongNames = new Set(Object.values(resultsSongs));

export const isKnownMusicKey = (name) => knownMusicKeySet.has(name);
export const isResultsSong = (name) => resultsSongNames.has(name);

// The catalogue key of the track that serves `name` (itself or an alias).
export function musicTrackKey(name) {
  return musicCredits.find((t) => t.key === name || t.also?.includes(name))?.key;
}

export const replaceableFiles = Object.freeze(soundProvenance.map((r) => r.file));
const replaceable = new Set(replaceableFiles.map((file) => file.toLowerCase()));

// Sound file names compare without regard to letter case.
export function isReplaceableFile(file) {
  return typeof file === 'string' && replaceable.has(file.toLowerCase());
}

const soundName = (file) => String(file).replace(/\.wav$/i, '');
const byAuthorThenTitle = (a, b) => String(a.author).localeCompare(String(b.author), 'en')
  || String(a.title).localeCompare(String(b.title), 'en');
const attributionRequired = (licence) => /^cc[ -]by/i.test(String(licence ?? ''));

function addName(group, name) {
  if (!group.sounds.includes(name)) group.sounds.push(name);
}

// The credits of the sound files: every layer of a designed sound merged by
// its address (`required` when its licence asks for attribution, else
// `courtesy`, each sorted by author and title), and every licensed or own
// recording's source merged by address and id (`licensed`, in table order).
// Each group lists the sounds (file names without ".wav") that use it.
export function soundCredits(records = soundProvenance) {
  const layers = new Map();
  const sources = new Map();
  for (const record of records) {
    const name = soundName(record.file);
    for (const layer of record.layers ?? []) {
      if (!layers.has(layer.url)) layers.set(layer.url, { ...layer, sounds: [] });
      addName(layers.get(layer.url), name);
    }
    if (record.source) {
      const key = `${record.source.url}\n${record.source.id}`;
      if (!sources.has(key)) sources.set(key, { ...record.source, sounds: [] });
      addName(sources.get(key), name);
    }
  }
  const merged = [...layers.values()];
  return {
    required: merged.filter((g) => attributionRequired(g.licence)).sort(byAuthorThenTitle),
    courtesy: merged.filter((g) => !attributionRequired(g.licence)).sort(byAuthorThenTitle),
    licensed: [...sources.values()],
  };
}
