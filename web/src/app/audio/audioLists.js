// The two art lists of recordings: "/art/sounds.json" (replacement sound
// files) and "/art/music.json" (music tracks). Both come from the server and
// are checked entry by entry: only paths of the exact stamped form under
// their own folder are ever fetched, anything else counts as absent.
import { isKnownMusicKey, isReplaceableFile } from './soundCatalogue.js';

export const SOUND_LIST_URL = '/art/sounds.json';
export const MUSIC_LIST_URL = '/art/music.json';

const LIST_VERSION = 1;
const SOUND_PATH = /^\/art\/sounds\/[A-Za-z0-9_-]+\.[0-9a-f]{12}\.(?:ogg|mp3)$/;
const MUSIC_PATH = /^\/art\/music\/[A-Za-z0-9_-]+\.[0-9a-f]{12}\.(?:ogg|mp3)$/;
const MAX_GAIN = 4;
const DEFAULT_RATE = 44100;
const MIN_RATE = 8000;
const MAX_RATE = 192000;

const pathOf = (value, form) => (typeof value === 'string' && form.test(value) ? value : undefined);
const gainOf = (value) => (typeof value === 'number' && value > 0 && value <= MAX_GAIN ? value : 1);
const isPositiveInteger = (value) => Number.isInteger(value) && value > 0;

function entriesOf(doc, field) {
  if (!doc || typeof doc !== 'object' || doc.version !== LIST_VERSION || !Array.isArray(doc[field])) return [];
  return doc[field].filter((entry) => entry && typeof entry === 'object');
}

// Lower-cased sound file name → {file, ogg?, mp3?, gain, frames?}.
export function parseSoundList(doc) {
  const list = new Map();
  for (const entry of entriesOf(doc, 'sounds')) {
    if (!isReplaceableFile(entry.file)) continue;
    const ogg = pathOf(entry.ogg, SOUND_PATH);
    const mp3 = pathOf(entry.mp3, SOUND_PATH);
    if (!ogg && !mp3) continue;
    const key = entry.file.toLowerCase();
    if (list.has(key)) continue;
    list.set(key, {
      file: entry.file,
      ...(ogg ? { ogg } : {}),
      ...(mp3 ? { mp3 } : {}),
      gain: gainOf(entry.gain),
      ...(isPositiveInteger(entry.frames) ? { frames: entry.frames } : {}),
    });
  }
  return list;
}

// A track part: its length in sample frames at the track's rate and its files.
function partOf(value) {
  if (!value || typeof value !== 'object' || !isPositiveInteger(value.frames)) return undefined;
  const ogg = pathOf(value.ogg, MUSIC_PATH);
  const mp3 = pathOf(value.mp3, MUSIC_PATH);
  if (!ogg && !mp3) return undefined;
  return { frames: value.frames, ...(ogg ? { ogg } : {}), ...(mp3 ? { mp3 } : {}) };
}

// Music key → {key, loop, intro?, gain, rate, stream, title?}. A track whose
// intro is given but unusable is dropped whole: its loop alone would start
// in the wrong place.
export function parseMusicList(doc) {
  const list = new Map();
  for (const entry of entriesOf(doc, 'tracks')) {
    if (!isKnownMusicKey(entry.key) || list.has(entry.key)) continue;
    const loop = partOf(entry.loop);
    if (!loop) continue;
    const hasIntro = entry.intro !== undefined && entry.intro !== null;
    const intro = hasIntro ? partOf(entry.intro) : undefined;
    if (hasIntro && !intro) continue;
    const rate = Number.isInteger(entry.rate) && entry.rate >= MIN_RATE && entry.rate <= MAX_RATE ? entry.rate : DEFAULT_RATE;
    list.set(entry.key, {
      key: entry.key,
      loop,
      ...(intro ? { intro } : {}),
      gain: gainOf(entry.gain),
      rate,
      stream: entry.stream === true && !intro,
      ...(typeof entry.title === 'string' ? { title: entry.title } : {}),
    });
  }
  return list;
}
