// The page's one audio engine: the player's audio settings, the context and
// its graph (audioGraph.js), and the sounds it plays: one-shots, loops, the
// ambient slot, the announcer and hit ticks. The sound definitions
// (soundDefinitions.js), the decoded buffers (soundBuffers.js) and the music
// (musicPlayer.js) are parts of their own, each handed what it uses of the
// engine. Sound never blocks anything: a sound that is not ready, not
// allowed, out of range or missing simply does not play, and no failure of a
// list, a download or a decoder escapes.
//
// Loading this module touches neither `window` nor `document`: the page
// hands the document to `install`, and everything else (context, fetch,
// storage, timers, media elements) can be handed in, so node can drive it.
import { readAudioSettings, storeAudioSettings, audioSettingsFrom } from './audioSettings.js';
import { reportCaught } from '../services/errorReporter.js';
import { loopRegion } from './audioBuffers.js';
import { dbToGain, panFor, positionalLevel, ambientLevel } from './soundRules.js';
import { BASE_LEVEL_DB, NEAR_SCREAM_DISTANCE, SoundId, announcerLines } from './soundRulesTable.js';
import { SoundDefinitions } from './soundDefinitions.js';
import { SoundBuffers, pushKept } from './soundBuffers.js';
import { MusicPlayer } from './musicPlayer.js';
import { applyVolumes, buildGraph } from './audioGraph.js';

export const HINT_TEXT = 'Click anywhere to enable sound';

const BASE_GAIN = dbToGain(BASE_LEVEL_DB);
const MAX_VOICES = 24;
const SCREAM_CAP = 4;
const BUSY_ARENA_PLAYERS = 24;
const QUIET = 0.002;
const HINT_FIRST_CHECK_MS = 1200;
const ANNOUNCER_RESERVE = 10;
const DUCKED = 0.3;
const PLAYED_KEPT = 64;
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

function isEditable(target) {
  if (!target) return false;
  const tag = String(target.tagName ?? '').toUpperCase();
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || target.isContentEditable === true;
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
    this.playing = [];
    this.screamPool = new ScreamPool();
    this.ambientSlot = undefined;
    this.listener = { x: 0, y: 0, yaw: 0 };
    this.announcerEnds = 0;

    this.stats = { decoded: 0, started: 0, dropped: 0, failed: 0, songs: 0, screams: 0, screamsSkipped: 0, screamsCapped: 0 };
    this.played = [];

    const context = () => this.ctx;
    const later = (fn, ms) => this.#later(fn, ms);
    const reportedSounds = new Set();
    const reportedSongs = new Set();
    this.#definitions = new SoundDefinitions();
    this.#buffers = new SoundBuffers({
      context, definitions: this.#definitions, fetch: this.fetch, retry: this.retry, later, stats: this.stats,
      report: (text, key) => this.#report(text, reportedSounds, key),
    });
    this.#music = new MusicPlayer({
      context,
      musicBus: () => this.nodes.musicBus,
      running: () => this.#running(),
      settings: () => this.settings,
      announcerSpeaking: () => this.announcerSpeaking(),
      applyVolumes: () => this.#applyVolumes(),
      report: (text, key) => this.#report(text, reportedSongs, key),
      createMedia: this.createMedia,
      buffers: this.#buffers,
      timers: this.timers,
      stats: this.stats,
    });
  }

  #definitions;
  #buffers;
  #music;
  #listeners = new Set();
  #doc;
  #hint;

  // What the page's checks read of the parts: where each sound came from,
  // the files asked for, and the music playing.
  get soundFrom() {
    return this.#buffers.soundFrom;
  }

  get soundFetched() {
    return this.#buffers.soundFetched;
  }

  get musicFetched() {
    return this.#music.musicFetched;
  }

  get musicSource() {
    return this.#music.musicSource;
  }

  get overridePlaying() {
    return this.#music.overridePlaying;
  }

  // --- Definitions -------------------------------------------------------------

  async load() {
    let table;
    let failure;
    try {
      table = await this.soundTable();
    } catch (error) {
      failure = error;
    }
    this.#buffers.forgetAskedEarly();
    this.#definitions.take(table);
    if (failure) throw failure;
  }

  def(id) {
    return this.#definitions.get(id);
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

  // Starts (or resumes) the context after a gesture. With the sound off
  // (muted, or the master volume at zero) none runs: a running context keeps
  // the browser's audio threads busy even when silent, so such a page starts
  // it once the sound comes back on.
  unlock() {
    if (this.#silent()) {
      this.#refreshHint();
      return;
    }
    if (!this.ctx) {
      let ctx;
      try {
        ctx = this.createContext();
      } catch {
        ctx = undefined;
      }
      if (!ctx) return;
      this.ctx = ctx;
      this.nodes = buildGraph(ctx);
      this.#applyVolumes();
      const changed = () => {
        this.#refreshHint();
        this.#music.sync();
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
        this.#music.sync();
      }, () => {});
    }
    this.#music.sync();
    this.#refreshHint();
  }

  state() {
    return this.ctx?.state ?? 'none';
  }

  song() {
    return this.#music.song();
  }

  set(changes) {
    const wasSilent = this.#silent();
    this.settings = audioSettingsFrom({ ...this.settings, ...changes });
    storeAudioSettings(this.storage(), this.settings);
    this.#applyVolumes();
    if (this.#silent() && !wasSilent) this.#suspend();
    // Turned on by a key or a click, the context may start at once;
    // otherwise the hint asks for the next gesture.
    if (wasSilent && !this.#silent()) this.unlock();
    this.#music.sync();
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

  #suspend() {
    if (this.ctx?.state !== 'running') return;
    let suspended;
    try {
      suspended = this.ctx.suspend();
    } catch (error) {
      suspended = Promise.reject(error);
    }
    // A context that cannot pause only goes on silent.
    Promise.resolve(suspended).catch((error) => this.log(`sound: the muted audio context goes on running (${error?.message ?? error})`));
  }

  #silent() {
    return this.settings.muted || this.settings.master <= 0;
  }

  #running() {
    return this.ctx?.state === 'running';
  }

  #now() {
    return this.ctx.currentTime;
  }

  #applyVolumes() {
    if (!this.nodes) return;
    applyVolumes(this.nodes, this.settings, this.#music.musicGain, this.#now());
  }

  #refreshHint() {
    if (!this.#hint) return;
    this.#hint.hidden = this.#running() || this.#silent();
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
    for (const id of ids ?? []) if (id > 0) this.#buffers.buffer(id);
  }

  // --- Sounds ----------------------------------------------------------------------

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
    if (!(id >= 0) || !this.#running() || !this.#definitions.usable(id)) return NO_SOUND;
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
    this.#buffers.buffer(id).then((buffer) => {
      if (!buffer || handle.stopped || !this.ctx) return;
      handle.voice = this.#startVoice(id, buffer, level, pan, scream, rate);
    }).catch(reportCaught); // a load that fails is told by the buffers; this is a fault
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
    if (!id || !this.#definitions.usable(id)) return false;
    const start = now + Math.max(0, Number(delay) || 0);
    const reserved = start + ANNOUNCER_RESERVE;
    this.announcerEnds = reserved;
    this.#buffers.buffer(id).then((buffer) => {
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
      if (this.#music.musicSource === 'override') {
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
    this.#buffers.buffer(id).then((buffer) => {
      if (!buffer || handle.stopped || !this.ctx) return;
      const { source, start } = this.#loopSource(buffer, region, rate);
      source.connect(input);
      const now = this.#now();
      source.start(now, start);
      fader.gain.setValueAtTime(0, now);
      fader.gain.linearRampToValueAtTime(peak, now + Math.max(0.01, fadeIn));
      handle.source = source;
    }).catch(reportCaught); // a load that fails is told by the buffers; this is a fault
    return handle;
  }

  loop(id, gain = 1, fadeIn = 0.3, region) {
    if (!this.#running() || !this.#definitions.usable(id)) return NO_SOUND;
    const fader = this.ctx.createGain();
    fader.gain.value = 0;
    fader.connect(this.nodes.effects);
    return this.#looping(id, fader, fader, BASE_GAIN * gain, fadeIn, region, 1);
  }

  loopAt(id, position, gain = 1, region, rate = 1, fadeIn = 0.15) {
    if (!this.#running() || !this.#definitions.usable(id)) return NO_SOUND;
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
      const def = this.#definitions.usable(c.id);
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
      this.#buffers.buffer(best.id).then((buffer) => {
        if (!buffer || this.ambientSlot !== slot || !this.ctx) return;
        const source = this.ctx.createBufferSource();
        source.buffer = buffer;
        source.loop = true;
        source.connect(gain);
        source.start(this.#now());
        slot.source = source;
      }).catch(reportCaught); // a load that fails is told by the buffers; this is a fault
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
  music(request, options) {
    this.#music.music(request, options);
  }
}
