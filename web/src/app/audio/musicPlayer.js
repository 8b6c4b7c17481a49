// The music: one wanted song at a time, played from its replacement track
// (an intro and a loop joined into one looping buffer, or a streamed media
// element) into the music bus. Results songs crossfade; any other change
// cuts over. A song whose track is missing stays silent and is reported
// once; one lost to the connection is tried again later.
import { reportCaught } from '../services/errorReporter.js';
import { MUSIC_LIST_URL, parseMusicList } from './audioLists.js';
import { joinParts, partFrames } from './audioBuffers.js';
import { isResultsSong, isKnownMusicKey, musicTrackKey } from './soundCatalogue.js';
import { pushKept } from './soundBuffers.js';

const LOST_RETRY_MS = 20000;
const CROSSFADE = 2.5;
const ASIDE_LIMIT_MS = 10000;
const AFTER_ANNOUNCER_POLL_MS = 100;
const MUSIC_START_DELAY = 0.05;
const MUSIC_URLS_KEPT = 32;

export class MusicPlayer {
  // The song asked for, the one started (while sound may play), the track
  // sounding and the one fading out beside it.
  wanted = undefined;
  started = undefined;
  overridePlaying = undefined;
  fadingOut = undefined;
  fadeIn = 0;
  musicSource = 'none';
  // The song's own level, applied on the music bus by the engine.
  musicGain = 1;
  musicFetched = [];

  #musicTry = 0;
  #delayedMusic;

  // `context()`: the audio context, there whenever `running()` is true;
  // `musicBus()`: the graph's music input; `settings()`: the player's audio
  // settings; `applyVolumes()`: sets the buses from the settings and
  // `musicGain`; `buffers`: the lists and downloads; `report(text, key)`: a
  // silent song told once by key; `stats`: the engine's counters (songs).
  constructor(ports) {
    const needed = ['context', 'musicBus', 'running', 'settings', 'announcerSpeaking', 'applyVolumes', 'report', 'createMedia'];
    for (const name of needed) {
      if (typeof ports[name] !== 'function') throw new TypeError(`The music player needs ${name}`);
    }
    Object.assign(this, ports);
  }

  song() {
    return this.started?.name ?? '';
  }

  #now() {
    return this.context().currentTime;
  }

  #later(fn, ms) {
    return this.timers.setTimeout(fn, ms);
  }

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
    this.sync();
  }

  // Starts, changes or stops the song after the wanted song, the context's
  // state or the settings changed.
  sync() {
    const s = this.settings();
    const effective = this.running() && !s.muted && s.music > 0 ? this.wanted : undefined;
    if ((effective?.name ?? '') === (this.started?.name ?? '')) return;
    const crossfade = effective && this.overridePlaying && (isResultsSong(effective.name) || isResultsSong(this.overridePlaying.key))
      ? CROSSFADE : 0;
    this.started = effective;
    this.#musicTry += 1;
    if (crossfade) this.#setAside(crossfade);
    else this.#cutOver();
    this.musicSource = 'none';
    if (!effective) return;
    this.musicGain = Number(effective.gain) > 0 ? Number(effective.gain) : 1;
    this.applyVolumes();
    if (!isKnownMusicKey(effective.name)) {
      this.#overrideSilent(effective.name, 'it has no track of its own', false);
      return;
    }
    // A song that does not load is told and stood in for by #startOverride;
    // what rejects here is a fault.
    this.#startOverride(effective.name, this.#musicTry).catch(reportCaught);
  }

  // The playing track goes on beside the next one until that one fades in
  // (or for ten seconds at most).
  #setAside(crossfade) {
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
  }

  #cutOver() {
    this.#fadeAsideNow();
    if (this.overridePlaying) this.#fadeTrack(this.overridePlaying);
    this.overridePlaying = undefined;
    this.fadeIn = 0;
  }

  async #startOverride(key, attempt) {
    const current = () => attempt === this.#musicTry && this.context();
    const list = await this.buffers.list(MUSIC_LIST_URL, parseMusicList);
    if (!current()) return;
    // A key the catalogue names as an alias is served by its track's entry.
    const track = list.entries.get(key) ?? list.entries.get(musicTrackKey(key));
    if (!track) {
      this.#overrideSilent(key, `not in ${MUSIC_LIST_URL}`, list.lost);
      return;
    }
    const ctx = this.context();
    const gain = ctx.createGain();
    gain.gain.value = this.fadeIn > 0 ? 0 : track.gain;
    gain.connect(this.musicBus());
    const playing = { key, gain, trackGain: track.gain, source: undefined, media: undefined, node: undefined };
    if (track.stream) {
      this.#startStream(playing, track, current);
      return;
    }
    const parts = await this.#loadParts(track);
    if (!current()) {
      gain.disconnect();
      return;
    }
    if (!parts.loop || (track.intro && !parts.intro)) {
      gain.disconnect();
      this.#overrideSilent(key, 'its files did not load', parts.lost);
      return;
    }
    const joined = joinParts((channels, length) => ctx.createBuffer(channels, length, ctx.sampleRate), parts.intro, parts.loop);
    const source = ctx.createBufferSource();
    source.buffer = joined.buffer;
    source.loop = true;
    source.loopStart = joined.loopStart / ctx.sampleRate;
    source.loopEnd = joined.buffer.duration;
    source.connect(gain);
    source.start(this.#now() + MUSIC_START_DELAY);
    playing.source = source;
    this.#trackBegins(playing);
  }

  // The track's intro and loop, each {buffer, …its frames} or nothing; lost
  // when a download failed on the connection.
  async #loadParts(track) {
    let lost = false;
    const part = async (p) => {
      if (!p) return undefined;
      const got = await this.buffers.fetchDecoded([p.ogg, p.mp3], this.musicFetched, MUSIC_URLS_KEPT);
      lost ||= got.lost;
      if (!got.buffer) return undefined;
      const ctx = this.context();
      const expected = Math.round((p.frames * ctx.sampleRate) / track.rate);
      const fromMp3 = got.path === p.mp3 && got.path !== p.ogg;
      return { buffer: got.buffer, ...partFrames(got.buffer, expected, fromMp3, ctx.sampleRate) };
    };
    const [intro, loop] = await Promise.all([part(track.intro), part(track.loop)]);
    return { intro, loop, lost };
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
      playing.node = this.context().createMediaElementSource(media);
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
        this.sync();
      }, LOST_RETRY_MS);
      return;
    }
    this.report(`music: ${name} plays silence (${reason}); its MIDI is replaced`, name);
  }
}
