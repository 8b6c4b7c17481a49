// The page's one audio engine: the Web Audio graph, the player's audio
// settings, the sound definitions, decoded sound buffers and the music
// player. Sound never blocks anything: a sound that is not ready, not
// allowed, out of range or missing simply does not play, and no failure of a
// list, a download or a decoder escapes.
//
// Loading this module touches neither `window` nor `document`: the page
// hands the document to `install`, and everything else (context, fetch,
// storage, timers, media elements) can be handed in, so node can drive it.
import { failureKind, fetchNoStore, fetchWithRetry } from '../../../engine/src/files/fetching.js';
import { druidSounds } from '../../../engine/src/game/classes/druidTable.js';
import { druidSoundFile } from '../../../engine/src/game/classes/druid.js';
import { readAudioSettings, storeAudioSettings, audioSettingsFrom } from './audioSettings.js';
import { reportCaught } from '../services/errorReporter.js';
import { MUSIC_LIST_URL, SOUND_LIST_URL, parseMusicList, parseSoundList } from './audioLists.js';
import { joinParts, loopRegion, partFrames, scaleSamples } from './audioBuffers.js';
import { isReplaceableFile, isResultsSong, isKnownMusicKey, musicTrackKey } from './soundCatalogue.js';
import { dbToGain, panFor, positionalLevel, ambientLevel } from './soundRules.js';
import {
  BASE_LEVEL_DB, FEAT_CHIME_FILE, NEAR_SCREAM_DISTANCE, OWN_SOUND_VOLUME, SoundId, announcerFile, announcerLines,
  ultimateSoundFile, ultimateSounds,
} from './soundRulesTable.js';

export const HINT_TEXT = 'Click anywhere to enable sound';

const BASE_GAIN = dbToGain(BASE_LEVEL_DB);
const MAKEUP_GAIN = dbToGain(-2.9);
const GLIDE = 0.02;
const MAX_VOICES = 24;
const SCREAM_CAP = 4;
const BUSY_ARENA_PLAYERS = 24;
const QUIET = 0.002;
const LOST_RETRY_MS = 20000;
const HINT_FIRST_CHECK_MS = 1200;
const ANNOUNCER_RESERVE = 10;
const DUCKED = 0.3;
const CROSSFADE = 2.5;
const ASIDE_LIMIT_MS = 10000;
const AFTER_ANNOUNCER_POLL_MS = 100;
const MUSIC_START_DELAY = 0.05;
const PLAYED_KEPT = 64;
const SOUND_URLS_KEPT = 128;
const MUSIC_URLS_KEPT = 32;
const UNLOCK_EVENTS = ['pointerdown', 'mousedown', 'keydown', 'touchend'];

const TICKS = Object.freeze({
  kill: Object.freeze({ f: 1150, d: 0.09, p: 0.22 }),
  heal: Object.freeze({ f: 2600, d: 0.05, p: 0.1 }),
  other: Object.freeze({ f: 1900, d: 0.04, p: 0.16 }),
});

const NO_SOUND = Object.freeze({ stop() {}, move() {} });

function standardContext() {
  const Context = globalThis.AudioContext ?? globalThis.webkitAudioContext;
  return Context ? new Context() : undefined;
}

function pushKept(list, value, kept) {
  list.push(value);
  if (list.length > kept) list.splice(0, list.length - kept);
}

function isEditable(target) {
  if (!target) return false;
  const tag = String(target.tagName ?? '').toUpperCase();
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || target.isContentEditable === true;
}

// The engine's own sounds, which win over the derived table's.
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

function tableEntries(sounds) {
  if (!sounds || typeof sounds !== 'object') return [];
  if (sounds instanceof Map) return [...sounds.entries()];
  if (Array.isArray(sounds)) return sounds.map((s) => [s?.id, s]);
  return Object.entries(sounds);
}

// The voices of death screams: while the limit applies, a new scream takes
// the place of a farther one or is refused.
export class ScreamPool {
  voices = [];

  admit(distance, cap, now) {
    this.voices = this.voices.filter((v) => v.end > now);
    if (cap === 0 || this.voices.length < cap) return true;
    let farthest = this.voices[0];
    for (const v of this.voices) if (v.distance > farthest.distance) farthest = v;
    if (farthest.distance <= distance) return false;
    try {
      farthest.stop();
    } catch {
      // a voice that already ended
    }
    this.voices.splice(this.voices.indexOf(farthest), 1);
    return true;
  }

  add(voice) {
    this.voices.push(voice);
  }
}

export class AudioEngine {
  // `soundTable` gives (a promise of) the derived sound table {count, dir,
  // sounds}; `store`, the game-file store, is kept for callers and never read.
  constructor(store, soundTable, options = {}) {
    this.store = store;
    this.soundTable = soundTable;
    this.onAudioError = undefined;
    this.createContext = options.createContext ?? standardContext;
    this.createMedia = options.createMedia ?? (() => new globalThis.Audio());
    this.fetch = options.fetch ?? ((...args) => globalThis.fetch(...args));
    this.retry = options.retry ?? {};
    this.timers = options.timers ?? {
      setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
      clearTimeout: (id) => globalThis.clearTimeout(id),
    };
    this.log = options.log ?? ((text) => globalThis.console?.info(text));
    this.storage = options.storage ?? (() => {
      try {
        return globalThis.localStorage;
      } catch {
        return undefined;
      }
    });
    this.settings = readAudioSettings(this.storage());

    this.ctx = undefined;
    this.nodes = undefined;
    this.defs = new Map();
    this.buffers = new Map();
    this.askedWithoutDef = new Set();
    this.playing = [];
    this.screamPool = new ScreamPool();
    this.ambientSlot = undefined;
    this.listener = { x: 0, y: 0, yaw: 0 };
    this.announcerEnds = 0;
    this.wanted = undefined;
    this.started = undefined;
    this.overridePlaying = undefined;
    this.fadingOut = undefined;
    this.fadeIn = 0;
    this.musicSource = 'none';
    this.musicGain = 1;

    this.stats = { decoded: 0, started: 0, dropped: 0, failed: 0, songs: 0, screams: 0, screamsSkipped: 0, screamsCapped: 0 };
    this.played = [];
    this.soundFrom = new Map();
    this.soundFetched = [];
    this.musicFetched = [];
  }

  #listeners = new Set();
  #lists = new Map(); // list URL → its pending {entries, lost}
  #musicTry = 0;
  #delayedMusic;
  #reportedSounds = new Set();
  #reportedSongs = new Set();
  #doc;
  #hint;

  // --- Definitions -------------------------------------------------------------

  async load() {
    let table;
    let failure;
    try {
      table = await this.soundTable();
    } catch (error) {
      failure = error;
    }
    for (const id of this.askedWithoutDef) this.buffers.delete(id);
    this.askedWithoutDef.clear();
    for (const [key, entry] of tableEntries(table?.sounds)) {
      const id = Number(entry?.id ?? key);
      if (Number.isInteger(id)) this.defs.set(id, definitionOf(id, entry));
    }
    for (const def of ownDefinitions()) this.defs.set(def.id, def);
    if (failure) throw failure;
  }

  def(id) {
    return this.defs.get(id);
  }

  // --- Context, graph and settings --------------------------------------------

  install(doc) {
    if (this.#doc) return;
    this.#doc = doc;
    const unlock = () => this.unlock();
    for (const type of UNLOCK_EVENTS) doc.addEventListener(type, unlock, { capture: true, passive: true });
    doc.addEventListener('keydown', (event) => {
      if (event.code !== 'KeyM' || event.repeat || event.ctrlKey || event.altKey || event.metaKey) return;
      if (isEditable(event.target)) return;
      this.toggleMute();
    });
    const hint = doc.createElement('div');
    hint.className = 'audio-hint';
    hint.setAttribute('role', 'status');
    hint.textContent = HINT_TEXT;
    hint.hidden = true;
    (doc.body ?? doc.documentElement).appendChild(hint);
    this.#hint = hint;
    doc.addEventListener('visibilitychange', () => this.#refreshHint());
    this.timers.setTimeout(() => this.#refreshHint(), HINT_FIRST_CHECK_MS);
  }

  unlock() {
    if (!this.ctx) {
      let ctx;
      try {
        ctx = this.createContext();
      } catch {
        ctx = undefined;
      }
      if (!ctx) return;
      this.ctx = ctx;
      this.#buildGraph();
      this.#applyVolumes();
      const changed = () => {
        this.#refreshHint();
        this.#syncMusic();
      };
      if (typeof ctx.addEventListener === 'function') ctx.addEventListener('statechange', changed);
      else ctx.onstatechange = changed;
    }
    if (this.ctx.state !== 'running') {
      let resumed;
      try {
        resumed = this.ctx.resume();
      } catch {
        resumed = undefined;
      }
      Promise.resolve(resumed).then(() => {
        this.#refreshHint();
        this.#syncMusic();
      }, () => {});
    }
    this.#syncMusic();
    this.#refreshHint();
  }

  state() {
    return this.ctx?.state ?? 'none';
  }

  song() {
    return this.started?.name ?? '';
  }

  set(changes) {
    this.settings = audioSettingsFrom({ ...this.settings, ...changes });
    storeAudioSettings(this.storage(), this.settings);
    this.#applyVolumes();
    this.#syncMusic();
    this.#refreshHint();
    for (const listener of [...this.#listeners]) {
      try {
        listener(this.settings);
      } catch (error) {
        // One broken listener must not stop the others, nor go unheard.
        reportCaught(error);
      }
    }
  }

  toggleMute() {
    this.set({ muted: !this.settings.muted });
  }

  onChange(listener) {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  #running() {
    return this.ctx?.state === 'running';
  }

  #now() {
    return this.ctx.currentTime;
  }

  #buildGraph() {
    const ctx = this.ctx;
    const effects = ctx.createGain();
    const musicBus = ctx.createGain();
    const musicDuck = ctx.createGain();
    const master = ctx.createGain();
    const compressor = ctx.createDynamicsCompressor();
    const makeup = ctx.createGain();
    compressor.threshold.value = -6;
    compressor.knee.value = 3;
    compressor.ratio.value = 20;
    compressor.attack.value = 0.002;
    compressor.release.value = 0.12;
    makeup.gain.value = MAKEUP_GAIN;
    musicDuck.gain.value = 1;
    effects.connect(master);
    musicBus.connect(musicDuck);
    musicDuck.connect(master);
    master.connect(compressor);
    compressor.connect(makeup);
    makeup.connect(ctx.destination);
    this.nodes = { effects, musicBus, musicDuck, master, compressor, makeup };
  }

  #applyVolumes() {
    if (!this.nodes) return;
    const s = this.settings;
    const now = this.#now();
    this.nodes.master.gain.setTargetAtTime(s.muted ? 0 : s.master ** 2, now, GLIDE);
    this.nodes.effects.gain.setTargetAtTime(s.effects ** 2, now, GLIDE);
    this.nodes.musicBus.gain.setTargetAtTime(s.music ** 2 * this.musicGain, now, GLIDE);
  }

  #refreshHint() {
    if (!this.#hint) return;
    this.#hint.hidden = !(!this.#running() && !this.settings.muted);
  }

  #report(text, seen, name) {
    if (seen.has(name)) return;
    seen.add(name);
    try {
      this.log(text);
    } catch {
      // no console is no reason to stay quiet elsewhere
    }
    try {
      this.onAudioError?.(text);
    } catch {
      // the reporter's failure is not the sound's
    }
  }

  #later(fn, ms) {
    return this.timers.setTimeout(fn, ms);
  }

  // --- Buffers -------------------------------------------------------------------

  preload(ids) {
    for (const id of ids ?? []) if (id > 0) this.#buffer(id);
  }

  #buffer(id) {
    const cached = this.buffers.get(id);
    if (cached) return cached;
    if (!this.ctx) return Promise.resolve(undefined);
    const def = this.defs.get(id);
    let load;
    if (!def) {
      this.askedWithoutDef.add(id);
      load = Promise.resolve(undefined);
    } else if (def.empty) {
      load = Promise.resolve(undefined);
    } else if (isReplaceableFile(def.file)) {
      load = this.#overrideBuffer(def).then(({ buffer, lost }) => {
        if (lost) {
          this.#later(() => {
            if (this.buffers.get(id) === load) this.buffers.delete(id);
          }, LOST_RETRY_MS);
        }
        return buffer;
      }, () => undefined);
    } else {
      this.stats.failed += 1;
      this.soundFrom.set(def.file.toLowerCase(), 'silent');
      this.#report(`sound: ${def.file} plays silence (no replacement; the original is never played)`, this.#reportedSounds, def.file.toLowerCase());
      load = Promise.resolve(undefined);
    }
    this.buffers.set(id, load);
    return load;
  }

  // {entries, lost}: a list the server does not have stays empty for the
  // page's life; any other failure is forgotten so that the next use asks again.
  #list(url, parse) {
    let load = this.#lists.get(url);
    if (!load) {
      const fetched = fetchWithRetry(url, (answer) => answer.json(), {
        ...this.retry,
        fetch: (u, init) => fetchNoStore(u, init, this.fetch),
      });
      load = fetched.then(
        (doc) => ({ entries: parse(doc), lost: false }),
        (error) => {
          if (failureKind(error) === 'missing') return { entries: new Map(), lost: false };
          if (this.#lists.get(url) === load) this.#lists.delete(url);
          return { entries: new Map(), lost: true };
        },
      );
      this.#lists.set(url, load);
    }
    return load;
  }

  async #download(url) {
    return fetchWithRetry(url, (answer) => answer.arrayBuffer(), { ...this.retry, fetch: this.fetch });
  }

  async #decode(bytes) {
    const ctx = this.ctx;
    return new Promise((resolve, reject) => {
      const promise = ctx.decodeAudioData(bytes, resolve, reject);
      if (promise && typeof promise.then === 'function') promise.then(resolve, reject);
    });
  }

  // Downloads and decodes the first file of `paths` that works. Gives
  // {buffer, path} or {lost}: lost when a download failed for a reason other
  // than the server not having the file.
  async #fetchDecoded(paths, fetched, kept) {
    let lost = false;
    for (const path of paths) {
      if (!path) continue;
      pushKept(fetched, path, kept);
      let bytes;
      try {
        bytes = await this.#download(path);
      } catch (error) {
        if (failureKind(error) !== 'missing') lost = true;
        continue;
      }
      try {
        const buffer = await this.#decode(bytes);
        if (buffer) return { buffer, path };
      } catch {
        // undecodable: the next file may do
      }
    }
    return { lost };
  }

  async #overrideBuffer(def) {
    const key = def.file.toLowerCase();
    const list = await this.#list(SOUND_LIST_URL, parseSoundList);
    const entry = list.entries.get(key);
    let downloadLost = false;
    if (entry && this.ctx) {
      const got = await this.#fetchDecoded([entry.ogg, entry.mp3], this.soundFetched, SOUND_URLS_KEPT);
      if (got.buffer) {
        if (entry.gain !== 1) scaleSamples(got.buffer, entry.gain);
        this.stats.decoded += 1;
        this.soundFrom.set(key, 'override');
        return { buffer: got.buffer };
      }
      downloadLost = got.lost;
    }
    this.stats.failed += 1;
    this.soundFrom.set(key, 'silent');
    if ((list.lost && !entry) || downloadLost) return { lost: true };
    const why = entry ? 'its files did not load' : `not in ${SOUND_LIST_URL}`;
    this.#report(`sound: ${def.file} plays silence (${why}); the original is replaced`, this.#reportedSounds, key);
    return {};
  }

  // --- Sounds ----------------------------------------------------------------------

  #usable(id) {
    const def = this.defs.get(id);
    return def && !def.empty ? def : undefined;
  }

  #levelAt(position) {
    const dx = position.x - this.listener.x;
    const dy = position.y - this.listener.y;
    const db = positionalLevel(dx, dy, position.range ?? 0);
    if (db === undefined) return undefined;
    return { gain: dbToGain(db), pan: panFor(this.listener, dx, dy) };
  }

  #panner(pan) {
    if (typeof this.ctx.createStereoPanner !== 'function') return undefined;
    const panner = this.ctx.createStereoPanner();
    panner.pan.value = pan;
    return panner;
  }

  // gain → panner (when the context has one) → destination; gives the panner.
  #chain(gainNode, pan, destination) {
    const panner = this.#panner(pan);
    if (panner) {
      gainNode.connect(panner);
      panner.connect(destination);
    } else {
      gainNode.connect(destination);
    }
    return panner;
  }

  play(id, position, gain = 1, scream, rate = 1) {
    if (!(id >= 0) || !this.#running() || !this.#usable(id)) return NO_SOUND;
    let level = BASE_GAIN * gain;
    let pan = 0;
    if (position) {
      const at = this.#levelAt(position);
      if (!at) return NO_SOUND;
      level *= at.gain;
      pan = at.pan;
    }
    if (!(level > QUIET)) return NO_SOUND;
    const handle = {
      stopped: false,
      voice: undefined,
      stop: (fade = 0.08) => {
        handle.stopped = true;
        const voice = handle.voice;
        if (!voice || !this.ctx) return;
        const now = this.#now();
        try {
          voice.gain.gain.setTargetAtTime(0, now, Math.max(0.005, fade / 3));
          voice.source.stop(now + fade + 0.05);
        } catch {
          // already stopped
        }
        voice.entry.end = Math.min(voice.entry.end, now + fade + 0.05);
      },
    };
    this.#buffer(id).then((buffer) => {
      if (!buffer || handle.stopped || !this.ctx) return;
      handle.voice = this.#startVoice(id, buffer, level, pan, scream, rate);
    }).catch(() => {});
    return handle;
  }

  #startVoice(id, buffer, level, pan, scream, rate) {
    const now = this.#now();
    if (scream && !this.screamPool.admit(scream.distance, scream.cap, now)) {
      this.stats.screamsCapped += 1;
      return undefined;
    }
    this.playing = this.playing.filter((p) => p.end > now);
    if (this.playing.length >= MAX_VOICES) {
      let quietest = this.playing[0];
      for (const p of this.playing) if (p.level < quietest.level) quietest = p;
      if (quietest.level >= level) {
        this.stats.dropped += 1;
        return undefined;
      }
      try {
        quietest.source.stop();
      } catch {
        // already ended
      }
      this.playing.splice(this.playing.indexOf(quietest), 1);
    }
    const source = this.ctx.createBufferSource();
    source.buffer = buffer;
    const speed = rate !== 1 && rate > 0 ? rate : 1;
    if (speed !== 1) source.playbackRate.value = speed;
    const gain = this.ctx.createGain();
    gain.gain.value = level;
    source.connect(gain);
    this.#chain(gain, pan, this.nodes.effects);
    source.start(now);
    this.#counted(id);
    const entry = { source, level, end: now + buffer.duration / speed };
    this.playing.push(entry);
    if (scream) {
      this.stats.screams += 1;
      this.screamPool.add({ distance: scream.distance, end: now + buffer.duration, stop: () => source.stop() });
    }
    return { source, gain, entry };
  }

  #counted(id) {
    this.stats.started += 1;
    pushKept(this.played, id, PLAYED_KEPT);
  }

  // `who`: {mine, byMe, dx, dy}; the scream limit applies in busy arenas.
  playDeath(id, who = {}, position, playerCount = 0) {
    const dx = Math.abs(Number(who.dx) || 0);
    const dy = Math.abs(Number(who.dy) || 0);
    const near = Boolean(who.mine || who.byMe) || Math.max(dx, dy) < NEAR_SCREAM_DISTANCE;
    const setting = this.settings.screams;
    if (!(setting === 'all' || (setting === 'near' && near))) {
      this.stats.screamsSkipped += 1;
      return false;
    }
    const limit = this.settings.screamLimit;
    const cap = limit === 'off' || (limit === 'auto' && playerCount <= BUSY_ARENA_PLAYERS) ? 0 : SCREAM_CAP;
    this.play(id, position, 1, { distance: who.mine ? 0 : Math.max(dx, dy), cap });
    return true;
  }

  playFeat(kind) {
    if (!this.settings.featSounds) return false;
    const handle = kind === 'level' ? this.play(SoundId.levelUp, undefined, 1) : this.play(SoundId.featChime, undefined, 0.8);
    return handle !== NO_SOUND;
  }

  announcerSpeaking() {
    return this.#running() && this.announcerEnds > this.#now();
  }

  playAnnouncer(line, delay = 0) {
    if (!this.#running()) return false;
    const now = this.#now();
    if (this.announcerEnds > now) return false;
    const id = announcerLines[line];
    if (!id || !this.#usable(id)) return false;
    const start = now + Math.max(0, Number(delay) || 0);
    const reserved = start + ANNOUNCER_RESERVE;
    this.announcerEnds = reserved;
    this.#buffer(id).then((buffer) => {
      if (!buffer || !this.ctx) {
        if (this.announcerEnds === reserved) this.announcerEnds = 0;
        return;
      }
      const at = Math.max(start, this.#now());
      const source = this.ctx.createBufferSource();
      source.buffer = buffer;
      const gain = this.ctx.createGain();
      gain.gain.value = BASE_GAIN;
      source.connect(gain);
      gain.connect(this.nodes.effects);
      source.start(at);
      const end = at + buffer.duration;
      this.announcerEnds = end;
      this.#counted(id);
      if (this.musicSource === 'override') {
        const duck = this.nodes.musicDuck.gain;
        duck.setTargetAtTime(DUCKED, Math.max(this.#now(), start - 0.15), 0.06);
        duck.setTargetAtTime(1, end, 0.3);
      }
    }).catch(() => {
      if (this.announcerEnds === reserved) this.announcerEnds = 0;
    });
    return true;
  }

  playTick(kind) {
    if (!this.#running()) return false;
    const { f, d, p } = TICKS[kind] ?? TICKS.other;
    const now = this.#now();
    const osc = this.ctx.createOscillator();
    osc.type = 'triangle';
    osc.frequency.setValueAtTime(f, now);
    osc.frequency.exponentialRampToValueAtTime(0.7 * f, now + d);
    const gain = this.ctx.createGain();
    gain.gain.setValueAtTime(0.0001, now);
    gain.gain.exponentialRampToValueAtTime(p, now + 0.004);
    gain.gain.exponentialRampToValueAtTime(0.0001, now + d);
    osc.connect(gain);
    gain.connect(this.nodes.effects);
    osc.start(now);
    osc.stop(now + d + 0.02);
    return true;
  }

  #loopSource(buffer, region, rate = 1) {
    const [start, end] = loopRegion(buffer, region);
    const source = this.ctx.createBufferSource();
    source.buffer = buffer;
    source.loop = true;
    source.loopStart = start;
    source.loopEnd = end;
    if (rate !== 1 && rate > 0) source.playbackRate.value = rate;
    return { source, start };
  }

  // Ramps a gain from where it is to 0 and stops the source after it.
  #rampOut(param, source, fade) {
    const now = this.#now();
    const length = Math.max(0.01, fade);
    try {
      param.cancelScheduledValues(now);
      param.setValueAtTime(param.value, now);
      param.linearRampToValueAtTime(0, now + length);
      source?.stop(now + fade + 0.05);
    } catch {
      // already stopped
    }
  }

  // A looping sound's handle: once its buffer is at hand the sound starts
  // into `input` while `fader` rises from 0 to `peak` over `fadeIn` seconds;
  // `stop` fades it out.
  #looping(id, input, fader, peak, fadeIn, region, rate) {
    const handle = {
      stopped: false,
      source: undefined,
      stop: (fade = 0.25) => {
        if (handle.stopped || !this.ctx) return;
        handle.stopped = true;
        this.#rampOut(fader.gain, handle.source, fade);
      },
    };
    this.#buffer(id).then((buffer) => {
      if (!buffer || handle.stopped || !this.ctx) return;
      const { source, start } = this.#loopSource(buffer, region, rate);
      source.connect(input);
      const now = this.#now();
      source.start(now, start);
      fader.gain.setValueAtTime(0, now);
      fader.gain.linearRampToValueAtTime(peak, now + Math.max(0.01, fadeIn));
      handle.source = source;
    }).catch(() => {});
    return handle;
  }

  loop(id, gain = 1, fadeIn = 0.3, region) {
    if (!this.#running() || !this.#usable(id)) return NO_SOUND;
    const fader = this.ctx.createGain();
    fader.gain.value = 0;
    fader.connect(this.nodes.effects);
    return this.#looping(id, fader, fader, BASE_GAIN * gain, fadeIn, region, 1);
  }

  loopAt(id, position, gain = 1, region, rate = 1, fadeIn = 0.15) {
    if (!this.#running() || !this.#usable(id)) return NO_SOUND;
    const placed = (at) => {
      if (!at) return { level: BASE_GAIN * gain, pan: 0 };
      const heard = this.#levelAt(at);
      return heard ? { level: BASE_GAIN * gain * heard.gain, pan: heard.pan } : { level: 0, pan: 0 };
    };
    const first = placed(position);
    const level = this.ctx.createGain();
    level.gain.value = first.level;
    const fader = this.ctx.createGain();
    fader.gain.value = 0;
    const panner = this.#chain(level, first.pan, fader);
    fader.connect(this.nodes.effects);
    const handle = this.#looping(id, level, fader, 1, fadeIn, region, rate);
    handle.move = (at) => {
      if (handle.stopped || !this.ctx) return;
      const next = placed(at);
      const now = this.#now();
      level.gain.setTargetAtTime(next.level, now, 0.05);
      panner?.pan.setTargetAtTime(next.pan, now, 0.05);
    };
    return handle;
  }

  setListener(x, y, yaw) {
    this.listener = { x, y, yaw };
  }

  // Keeps the loudest candidate {id, x, y, range} playing as the one ambient sound.
  ambient(candidates) {
    let best;
    for (const c of candidates ?? []) {
      if (!c?.id) continue;
      const def = this.#usable(c.id);
      if (!def) continue;
      const dx = c.x - this.listener.x;
      const dy = c.y - this.listener.y;
      const db = ambientLevel(dx, dy, c.range, def.volume);
      if (db === undefined) continue;
      if (!best || db > best.db) best = { id: c.id, db, pan: panFor(this.listener, dx, dy) };
    }
    if (!best || !this.#running()) {
      this.stopAmbient();
      return;
    }
    if (this.ambientSlot && this.ambientSlot.id !== best.id) this.stopAmbient();
    if (!this.ambientSlot) {
      const gain = this.ctx.createGain();
      gain.gain.value = 0;
      const slot = { id: best.id, gain, source: undefined, panner: undefined };
      slot.panner = this.#chain(gain, best.pan, this.nodes.effects);
      this.ambientSlot = slot;
      this.#buffer(best.id).then((buffer) => {
        if (!buffer || this.ambientSlot !== slot || !this.ctx) return;
        const source = this.ctx.createBufferSource();
        source.buffer = buffer;
        source.loop = true;
        source.connect(gain);
        source.start(this.#now());
        slot.source = source;
      }).catch(() => {});
    }
    const now = this.#now();
    this.ambientSlot.gain.gain.setTargetAtTime(dbToGain(best.db), now, 0.05);
    this.ambientSlot.panner?.pan.setTargetAtTime(best.pan, now, 0.05);
  }

  stopAmbient() {
    const slot = this.ambientSlot;
    if (!slot) return;
    this.ambientSlot = undefined;
    if (!this.ctx) return;
    const now = this.#now();
    try {
      slot.gain.gain.setTargetAtTime(0, now, 0.03);
      slot.source?.stop(now + 0.2);
    } catch {
      // already stopped
    }
  }

  ambientId() {
    return this.ambientSlot?.id ?? 0;
  }

  // --- Music -------------------------------------------------------------------------

  // `request`: {name, gain, override} or nothing for no music. With
  // `afterAnnouncer` the song waits until the announcer has finished.
  music(request, { afterAnnouncer = false } = {}) {
    if (this.#delayedMusic !== undefined) {
      this.timers.clearTimeout(this.#delayedMusic);
      this.#delayedMusic = undefined;
    }
    if (afterAnnouncer && this.announcerSpeaking()) {
      this.#delayedMusic = this.#later(() => {
        this.#delayedMusic = undefined;
        this.music(request, { afterAnnouncer });
      }, AFTER_ANNOUNCER_POLL_MS);
      return;
    }
    this.wanted = request ?? undefined;
    this.#syncMusic();
  }

  #syncMusic() {
    const s = this.settings;
    const effective = this.#running() && !s.muted && s.music > 0 ? this.wanted : undefined;
    if ((effective?.name ?? '') === (this.started?.name ?? '')) return;
    const crossfade = effective && this.overridePlaying && (isResultsSong(effective.name) || isResultsSong(this.overridePlaying.key))
      ? CROSSFADE : 0;
    this.started = effective;
    this.#musicTry += 1;
    if (crossfade) {
      if (this.fadingOut) this.#fadeTrack(this.fadingOut);
      const aside = this.overridePlaying;
      this.overridePlaying = undefined;
      this.fadingOut = aside;
      aside.timer = this.#later(() => {
        if (this.fadingOut !== aside) return;
        this.fadingOut = undefined;
        this.#fadeTrack(aside);
      }, ASIDE_LIMIT_MS);
      this.fadeIn = crossfade;
    } else {
      this.#fadeAsideNow();
      if (this.overridePlaying) this.#fadeTrack(this.overridePlaying);
      this.overridePlaying = undefined;
      this.fadeIn = 0;
    }
    this.musicSource = 'none';
    if (!effective) return;
    this.musicGain = Number(effective.gain) > 0 ? Number(effective.gain) : 1;
    this.#applyVolumes();
    if (!isKnownMusicKey(effective.name)) {
      this.#overrideSilent(effective.name, 'it has no track of its own', false);
      return;
    }
    this.#startOverride(effective.name, this.#musicTry).catch(() => {});
  }

  async #startOverride(key, attempt) {
    const current = () => attempt === this.#musicTry && this.ctx;
    const list = await this.#list(MUSIC_LIST_URL, parseMusicList);
    if (!current()) return;
    // A key the catalogue names as an alias is served by its track's entry.
    const track = list.entries.get(key) ?? list.entries.get(musicTrackKey(key));
    if (!track) {
      this.#overrideSilent(key, `not in ${MUSIC_LIST_URL}`, list.lost);
      return;
    }
    const gain = this.ctx.createGain();
    gain.gain.value = this.fadeIn > 0 ? 0 : track.gain;
    gain.connect(this.nodes.musicBus);
    const playing = { key, gain, trackGain: track.gain, source: undefined, media: undefined, node: undefined };
    if (track.stream) {
      this.#startStream(playing, track, current);
      return;
    }
    let lost = false;
    const part = async (p) => {
      if (!p) return undefined;
      const got = await this.#fetchDecoded([p.ogg, p.mp3], this.musicFetched, MUSIC_URLS_KEPT);
      lost ||= got.lost;
      if (!got.buffer) return undefined;
      const expected = Math.round((p.frames * this.ctx.sampleRate) / track.rate);
      const fromMp3 = got.path === p.mp3 && got.path !== p.ogg;
      return { buffer: got.buffer, ...partFrames(got.buffer, expected, fromMp3, this.ctx.sampleRate) };
    };
    const [intro, loop] = await Promise.all([part(track.intro), part(track.loop)]);
    if (!current()) {
      gain.disconnect();
      return;
    }
    if (!loop || (track.intro && !intro)) {
      gain.disconnect();
      this.#overrideSilent(key, 'its files did not load', lost);
      return;
    }
    const joined = joinParts((channels, length) => this.ctx.createBuffer(channels, length, this.ctx.sampleRate), intro, loop);
    const source = this.ctx.createBufferSource();
    source.buffer = joined.buffer;
    source.loop = true;
    source.loopStart = joined.loopStart / this.ctx.sampleRate;
    source.loopEnd = joined.buffer.duration;
    source.connect(gain);
    source.start(this.#now() + MUSIC_START_DELAY);
    playing.source = source;
    this.#trackBegins(playing);
  }

  #startStream(playing, track, current) {
    const media = this.createMedia();
    media.loop = true;
    media.preload = 'auto';
    const ogg = typeof media.canPlayType === 'function' && media.canPlayType('audio/ogg; codecs="vorbis"');
    const src = ogg ? track.loop.ogg ?? track.loop.mp3 : track.loop.mp3 ?? track.loop.ogg;
    pushKept(this.musicFetched, src, MUSIC_URLS_KEPT);
    media.src = src;
    playing.media = media;
    try {
      playing.node = this.ctx.createMediaElementSource(media);
      playing.node.connect(playing.gain);
    } catch {
      // without a media node the element cannot reach the bus
    }
    Promise.resolve().then(() => media.play()).then(() => {
      if (!current()) {
        this.#release(playing);
        return;
      }
      this.#trackBegins(playing);
    }, () => {
      this.#release(playing);
      if (current()) this.#overrideSilent(playing.key, 'the stream would not play', false);
    });
  }

  #trackBegins(playing) {
    this.overridePlaying = playing;
    this.musicSource = 'override';
    this.stats.songs += 1;
    const now = this.#now();
    const param = playing.gain.gain;
    if (this.fadeIn > 0) {
      const length = this.fadeIn;
      param.setValueAtTime(0, now);
      param.linearRampToValueAtTime(playing.trackGain, now + length);
      const aside = this.fadingOut;
      this.fadingOut = undefined;
      if (aside) {
        this.timers.clearTimeout(aside.timer);
        this.#fadeTrack(aside, length);
      }
    } else {
      param.cancelScheduledValues(now);
      param.value = playing.trackGain;
      this.#fadeAsideNow();
    }
    this.fadeIn = 0;
  }

  #fadeAsideNow() {
    const aside = this.fadingOut;
    if (!aside) return;
    this.fadingOut = undefined;
    this.timers.clearTimeout(aside.timer);
    this.#fadeTrack(aside);
  }

  // Over `length` seconds a linear ramp to 0; without one a short glide.
  #fadeTrack(track, length) {
    const now = this.#now();
    const param = track.gain.gain;
    let stopAt;
    try {
      if (length) {
        param.cancelScheduledValues(now);
        param.setValueAtTime(param.value, now);
        param.linearRampToValueAtTime(0, now + length);
        stopAt = now + length + 0.05;
      } else {
        param.setTargetAtTime(0, now, 0.08);
        stopAt = now + 0.4;
      }
      track.source?.stop(stopAt);
    } catch {
      stopAt = now;
    }
    this.#later(() => this.#release(track), Math.max(0, (stopAt - now) * 1000));
  }

  #release(track) {
    if (track.released) return;
    track.released = true;
    if (track.media) {
      try {
        track.media.pause();
        track.media.removeAttribute?.('src');
        track.media.load?.();
      } catch {
        // an element that is already gone
      }
    }
    for (const node of [track.source, track.node, track.gain]) {
      try {
        node?.disconnect();
      } catch {
        // not connected
      }
    }
    if (track.source) track.source.buffer = null;
    track.source = undefined;
    track.node = undefined;
  }

  // A song that stays silent. After a lost download it is tried again
  // 20 seconds later instead of being reported.
  #overrideSilent(name, reason, lost) {
    if (this.started?.name === name) {
      this.musicSource = 'none';
      this.#fadeAsideNow();
    }
    if (lost) {
      this.#later(() => {
        if (this.started?.name !== name || this.overridePlaying) return;
        this.started = undefined;
        this.#syncMusic();
      }, LOST_RETRY_MS);
      return;
    }
    this.#report(`music: ${name} plays silence (${reason}); its MIDI is replaced`, this.#reportedSongs, name);
  }
}
