// The audio engine on a fake audio context, fake timers and a fake fetch.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { AudioEngine, HINT_TEXT } from '../../../../../web/src/app/audio/audioEngine.js';
import { FakeAudioContext, artFetch, fakeDocument, fakeTimers, recording, settle, stamp } from './fakeAudio.mjs';

const BASE = 10 ** (-3 / 20);
const near = (actual, expected, what = '') => assert.ok(Math.abs(actual - expected) < 1e-6, `${what} ${actual} is not ${expected}`);
// Parameter events with their numbers rounded, for comparing scheduled times.
const rounded = (events) => events.map((e) => e.map((x) => (typeof x === 'number' ? Math.round(x * 1e6) / 1e6 : x)));
const soundPath = (name, n = 1, ext = 'ogg') => `/art/sounds/${name}.${stamp(n)}.${ext}`;
const musicPath = (name, n = 1, ext = 'ogg') => `/art/music/${name}.${stamp(n)}.${ext}`;

// The derived sound table: Heal (20) and Groan (3) are replaceable, the
// others are not or are placeholders.
const TABLE = {
  count: 5,
  dir: 'Sounds',
  sounds: [
    { id: 20, file: 'Heal.wav', volume: 5, label: 'heal' },
    { id: 3, file: 'Groan.wav', volume: 0 },
    { id: 2, file: 'Maltaps1.wav', volume: 0 },
    { id: 8, file: 'Prtect3.wav', volume: 0 },
    { id: 500, file: 'Oddity.wav', volume: 0 },
    { id: 501, file: 'Heal.wav', empty: true },
    { id: 1000, file: 'Overridden.wav' },
  ],
};

const soundList = (...entries) => ({ version: 1, sounds: entries });
const track = (key, loopName, extra = {}) => ({ key, loop: { frames: 44100, ogg: musicPath(loopName) }, ...extra });
const musicList = (...tracks) => ({ version: 1, tracks });

const STANDARD_FILES = {
  '/art/sounds.json': soundList(
    { file: 'Heal.wav', ogg: soundPath('heal') },
    { file: 'groan.WAV', ogg: soundPath('groan'), gain: 2 },
    { file: 'Maltaps1.wav', ogg: soundPath('scream') },
    { file: 'Ping.wav', ogg: soundPath('ping') },
    { file: 'Prtect3.wav', ogg: soundPath('level') },
    ...['cinder-vow-wins', 'stalemate'].map((line) => ({ file: `Announcer-${line}.wav`, ogg: soundPath(line) })),
  ),
  [soundPath('heal')]: recording({ seconds: 1 }),
  [soundPath('groan')]: recording({ seconds: 0.5, channels: 2, value: [0.25, 0.1] }),
  [soundPath('scream')]: recording({ seconds: 1 }),
  [soundPath('ping')]: recording({ seconds: 0.2 }),
  [soundPath('level')]: recording({ seconds: 0.2 }),
  [soundPath('cinder-vow-wins')]: recording({ seconds: 1.5 }),
  [soundPath('stalemate')]: recording({ seconds: 1 }),
  '/art/music.json': musicList(track('Menu', 'menu'), track('Chat', 'chat'), track('Grid03', 'grid3'), track('ResultsWin', 'win'),
    track('ResultsLose', 'lose'), track('Grid01', 'grid1')),
  ...Object.fromEntries(['menu', 'chat', 'grid3', 'win', 'lose', 'grid1'].map((n) => [musicPath(n), recording({ seconds: 2 })])),
};

function memoryStorage(initial) {
  const items = new Map(initial ? [['vq.audio', initial]] : []);
  return { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, String(v)), items };
}

async function setup({ files = {}, table = TABLE, context = {}, storage = memoryStorage(), load = true, unlock = true, media } = {}) {
  const timers = fakeTimers();
  const fetch = artFetch({ ...STANDARD_FILES, ...files });
  const ctx = new FakeAudioContext(context);
  const reports = [];
  const logged = [];
  let contexts = 0;
  const engine = new AudioEngine({ store: true }, async () => {
    if (table instanceof Error) throw table;
    return table;
  }, {
    createContext: () => {
      contexts += 1;
      return ctx;
    },
    fetch,
    timers,
    retry: { sleep: async () => {} },
    log: (text) => logged.push(text),
    storage: () => storage,
    createMedia: media,
  });
  engine.onAudioError = (text) => reports.push(text);
  if (load) await engine.load();
  if (unlock) engine.unlock();
  await settle();
  return { engine, ctx, timers, fetch, reports, logged, storage, contexts: () => contexts };
}

// The one-shot voices started so far: {source, level, pan}.
const voices = (ctx) => ctx.started.filter((s) => s.kind === 'source' && !s.loop).map((source) => {
  const gain = source.outputs[0];
  const panner = gain.outputs[0];
  return { source, level: gain.gain.value, pan: panner.pan?.value };
});

test('the graph: effects and the ducked music bus into the master, a compressor and the make-up gain', async () => {
  const { engine, ctx } = await setup({ storage: memoryStorage(JSON.stringify({ master: 0.5, effects: 0.6, music: 0.4 })) });
  const { effects, musicBus, musicDuck, master, compressor, makeup } = engine.nodes;
  assert.deepEqual([effects.outputs[0], musicBus.outputs[0], musicDuck.outputs[0], master.outputs[0], compressor.outputs[0], makeup.outputs[0]],
    [master, musicDuck, master, compressor, makeup, ctx.destination]);
  assert.deepEqual(['threshold', 'knee', 'ratio', 'attack', 'release'].map((k) => compressor[k].value), [-6, 3, 20, 0.002, 0.12]);
  assert.ok(Math.abs(makeup.gain.value - 10 ** (-2.9 / 20)) < 1e-12);
  assert.deepEqual(master.gain.events.at(-1), ['target', 0.25, 0, 0.02]);
  assert.ok(Math.abs(effects.gain.value - 0.36) < 1e-12);
  assert.ok(Math.abs(musicBus.gain.value - 0.16) < 1e-12, 'no song yet: music² alone');
  engine.set({ muted: true });
  assert.equal(master.gain.value, 0);
  engine.music({ name: 'Chat', gain: 0.375, override: true });
  engine.set({ muted: false });
  assert.ok(Math.abs(musicBus.gain.value - 0.16 * 0.375) < 1e-12, 'music² times the song\'s gain');
});

test('a one-shot plays its replacement at -3 dB, placed by the positional level and pan', async () => {
  const { engine, ctx } = await setup();
  engine.setListener(0, 0, 0);
  engine.play(20);
  engine.play(20, { x: 0, y: 130, range: 400 }, 0.5);
  engine.play(20, { x: 0, y: 50 }); // no range: silent
  engine.play(20, { x: 400, y: 0, range: 400 });
  engine.play(501);
  engine.play(-1);
  engine.play(9999);
  await settle();
  const v = voices(ctx);
  assert.equal(v.length, 2);
  assert.ok(Math.abs(v[0].level - BASE) < 1e-12);
  assert.ok(Math.abs(v[1].level - BASE * 0.5 * 10 ** (-1 / 20)) < 1e-12);
  assert.ok(Math.abs(v[1].pan - 0.85) < 1e-12);
  assert.deepEqual(engine.played, [20, 20]);
  assert.equal(engine.stats.started, 2);
  assert.equal(engine.soundFrom.get('heal.wav'), 'override');
  assert.equal(ctx.decoded, 1, 'decoded once, then shared');
});

test('a replacement\'s gain is baked into its samples', async () => {
  const { engine, ctx } = await setup();
  engine.play(3);
  await settle();
  const [voice] = voices(ctx);
  near(voice.source.buffer.getChannelData(0)[0], 0.5);
  near(voice.source.buffer.getChannelData(1)[7], 0.2);
});

test('the voice limit: a quieter sound is dropped among 24, a louder one replaces the quietest', async () => {
  const { engine, ctx } = await setup();
  for (let i = 0; i < 24; i++) engine.play(20, undefined, 0.5 / BASE);
  await settle();
  assert.equal(voices(ctx).length, 24);
  engine.play(20, undefined, 0.3 / BASE);
  await settle();
  assert.equal(engine.stats.dropped, 1);
  assert.equal(voices(ctx).length, 24);
  engine.play(20, undefined, 0.6 / BASE);
  await settle();
  const v = voices(ctx);
  assert.equal(v.length, 25);
  assert.equal(v.filter((x) => x.source.stoppedAt !== undefined).length, 1);
  assert.equal(v[0].source.stoppedAt, 0, 'the first of the equally quiet gives way');
  assert.equal(engine.playing.length, 24);
  ctx.currentTime = 1.5; // all of them ended
  engine.play(20, undefined, 0.1 / BASE);
  await settle();
  assert.equal(engine.stats.dropped, 1);
  assert.equal(engine.playing.length, 1);
});

test('a handle stopped before its buffer is ready plays nothing; a started one fades', async () => {
  const { engine, ctx } = await setup();
  engine.play(20).stop();
  await settle();
  assert.equal(voices(ctx).length, 0);
  const handle = engine.play(20);
  await settle();
  ctx.currentTime = 0.5;
  handle.stop(0.3);
  const [voice] = voices(ctx);
  assert.equal(voice.source.stoppedAt, 0.5 + 0.3 + 0.05);
  assert.deepEqual(rounded(voice.source.outputs[0].gain.events.slice(-1)), [['target', 0, 0.5, 0.1]]);
});

test('death screams: the setting, the nearby rule and the pool of four when the limit applies', async () => {
  const { engine, ctx } = await setup({ storage: memoryStorage(JSON.stringify({ screams: 'near', screamLimit: 'on' })) });
  const at = (d) => ({ x: d, y: 0, range: 2048 });
  assert.equal(engine.playDeath(2, { dx: 600, dy: 0 }, at(600), 10), false);
  assert.equal(engine.stats.screamsSkipped, 1);
  for (const d of [100, 200, 300, 400]) assert.equal(engine.playDeath(2, { dx: d, dy: -d / 2 }, at(d), 10), true);
  await settle();
  assert.equal(voices(ctx).length, 4);
  assert.equal(engine.playDeath(2, { dx: 250, dy: 0 }, at(250), 10), true);
  await settle();
  const v = voices(ctx);
  assert.equal(v.length, 5);
  assert.deepEqual(v.map((x) => x.source.stoppedAt !== undefined), [false, false, false, true, false], 'the scream at 400 gave way');
  engine.playDeath(2, { dx: 400, dy: 0 }, at(400), 10);
  await settle();
  assert.equal(engine.stats.screamsCapped, 1);
  assert.equal(voices(ctx).length, 5);
  // The own death and the own kill are always near; the own death is nearest of all.
  assert.equal(engine.playDeath(2, { mine: true, dx: 900, dy: 0 }, at(0), 10), true);
  assert.equal(engine.playDeath(2, { byMe: true, dx: 900, dy: 0 }, at(900), 10), true);
  await settle();
  assert.equal(engine.stats.screams, 6);
  assert.equal(engine.stats.screamsCapped, 2, 'the kill at 900 is the farthest and is refused');
});

test('the scream limit: off and auto in small arenas mean no pool; "off" screams never play', async () => {
  const cases = [['auto', 24, 0], ['auto', 25, 1], ['on', 2, 1], ['off', 60, 0]];
  for (const [limit, players, capped] of cases) {
    const { engine } = await setup({ storage: memoryStorage(JSON.stringify({ screamLimit: limit })) });
    for (let i = 0; i < 5; i++) engine.playDeath(2, { dx: 100 + i, dy: 0 }, { x: 100 + i, y: 0, range: 2048 }, players);
    await settle();
    assert.equal(engine.stats.screamsCapped, capped, `${limit} with ${players} players`);
  }
  const { engine, ctx } = await setup({ storage: memoryStorage(JSON.stringify({ screams: 'off' })) });
  assert.equal(engine.playDeath(2, { mine: true }, undefined, 2), false);
  await settle();
  assert.equal(voices(ctx).length, 0);
});

test('feat sounds: the level-up sound, the chime at 0.8, nothing when switched off', async () => {
  const { engine, ctx } = await setup();
  assert.equal(engine.playFeat('level'), true);
  assert.equal(engine.playFeat('feat'), true);
  await settle();
  assert.deepEqual(engine.played, [8, 1000]);
  assert.ok(Math.abs(voices(ctx)[1].level - BASE * 0.8) < 1e-12);
  assert.equal(engine.def(1000).file, 'Ping.wav', 'the engine\'s own definition wins over the table\'s');
  engine.set({ featSounds: false });
  assert.equal(engine.playFeat('level'), false);
});

test('one announcer line at a time; track music ducks under it', async () => {
  const { engine, ctx } = await setup();
  engine.music({ name: 'Chat', gain: 0.375, override: true });
  await settle();
  assert.equal(engine.musicSource, 'override');
  ctx.currentTime = 5;
  assert.equal(engine.playAnnouncer('cinder-vow-wins', 0.6), true);
  ctx.currentTime = 5.4;
  assert.equal(engine.playAnnouncer('stalemate'), false, 'a second line within the second is refused');
  await settle();
  const line = ctx.started.find((s) => s.buffer?.duration === 1.5);
  assert.equal(line.startedAt, 5.6);
  assert.equal(engine.announcerEnds, 7.1);
  assert.ok(engine.announcerSpeaking());
  assert.deepEqual(rounded(engine.nodes.musicDuck.gain.events.slice(-2)), [['target', 0.3, 5.45, 0.06], ['target', 1, 7.1, 0.3]]);
  assert.equal(engine.played.at(-1), 1001);
  ctx.currentTime = 7.2;
  assert.equal(engine.announcerSpeaking(), false);
  assert.equal(engine.playAnnouncer('stalemate'), true);
  assert.equal(engine.playAnnouncer('no-such-line'), false);
});

test('an announcer line that does not load frees the announcer', async () => {
  const { engine } = await setup({ files: { [soundPath('stalemate')]: 404 } });
  assert.equal(engine.playAnnouncer('stalemate'), true);
  await settle();
  assert.equal(engine.announcerEnds, 0);
  assert.equal(engine.playAnnouncer('stalemate'), true);
});

test('hit ticks by kind', async () => {
  const { engine, ctx } = await setup();
  const cases = [['kill', 1150, 0.09, 0.22], ['heal', 2600, 0.05, 0.1], ['hit', 1900, 0.04, 0.16]];
  for (const [kind, f, d, p] of cases) {
    assert.equal(engine.playTick(kind), true);
    const osc = ctx.started.at(-1);
    assert.equal(osc.type, 'triangle');
    assert.deepEqual(osc.frequency.events, [['set', f, 0], ['exponential', 0.7 * f, d]]);
    assert.deepEqual(osc.outputs[0].gain.events, [['set', 0.0001, 0], ['exponential', p, 0.004], ['exponential', 0.0001, d]]);
    assert.equal(osc.stoppedAt, d + 0.02);
  }
});

test('loops: a plain loop fades in over its sounding span; a placed loop follows its position', async () => {
  const silentEdges = JSON.stringify({ seconds: 1, channels: 1, value: 0.5 });
  const { engine, ctx } = await setup({ files: { [soundPath('heal')]: silentEdges } });
  const plain = engine.loop(20, 0.5, 0.4);
  await settle();
  const source = ctx.started.find((s) => s.loop);
  assert.deepEqual([source.loopStart, source.loopEnd, source.offset], [0, 1, 0]);
  assert.deepEqual(source.outputs[0].gain.events, [['set', 0, 0], ['linear', BASE * 0.5, 0.4]]);
  ctx.currentTime = 2;
  plain.stop(0.5);
  assert.equal(source.stoppedAt, 2.55);
  assert.deepEqual(source.outputs[0].gain.events.at(-1), ['linear', 0, 2.5]);

  engine.setListener(0, 0, 0);
  const placed = engine.loopAt(20, { x: 0, y: 64, range: 400 }, 1, [0.25, 0.75], 1.5);
  await settle();
  const looping = ctx.started.filter((s) => s.loop).at(-1);
  assert.deepEqual([looping.loopStart, looping.loopEnd, looping.offset, looping.playbackRate.value], [0.25, 0.75, 0.25, 1.5]);
  const level = looping.outputs[0];
  const panner = level.outputs[0];
  assert.ok(Math.abs(level.gain.value - BASE * 10 ** (-3 / 20)) < 1e-12);
  assert.ok(Math.abs(panner.pan.value - 0.425) < 1e-12);
  placed.move({ x: 0, y: 500, range: 400 });
  assert.deepEqual(level.gain.events.at(-1), ['target', 0, 2, 0.05], 'out of range: silent but still running');
  placed.move(undefined);
  assert.ok(Math.abs(level.gain.value - BASE) < 1e-12);
  assert.equal(panner.pan.value, 0);
});

test('the ambient slot keeps the loudest candidate and swaps it when another is louder', async () => {
  const { engine, ctx } = await setup();
  engine.setListener(0, 0, 0);
  engine.ambient([{ id: 20, x: 500, y: 0, range: 1000 }, { id: 3, x: 900, y: 0, range: 1000 }, { id: 0, x: 0, y: 0, range: 1000 }]);
  await settle();
  assert.equal(engine.ambientId(), 3, 'Groan has volume 0: -9 dB beats Heal\'s -10 dB');
  const groan = ctx.started.find((s) => s.loop);
  assert.ok(Math.abs(groan.outputs[0].gain.value - 10 ** (-9 / 20)) < 1e-12);
  engine.ambient([{ id: 20, x: 0, y: 0, range: 1000 }, { id: 3, x: 900, y: 0, range: 1000 }]);
  await settle();
  assert.equal(engine.ambientId(), 20);
  assert.equal(groan.stoppedAt, 0.2);
  engine.ambient([{ id: 20, x: 2000, y: 0, range: 1000 }]);
  assert.equal(engine.ambientId(), 0);
});

// Music ------------------------------------------------------------------------

const trackSource = (engine) => engine.overridePlaying?.source;

test('the menu song cuts over to the lobby song; results songs crossfade in and out over 2.5 seconds', async () => {
  const song = (name) => ({ name, gain: 0.375, override: true });
  const cases = [
    ['Menu', 'Chat', false], ['Chat', 'ResultsWin', true], ['Grid03', 'ResultsLose', true], ['ResultsWin', 'Chat', true],
    ['Chat', 'Grid03', false],
  ];
  for (const [from, to, crossfades] of cases) {
    const { engine, ctx } = await setup();
    engine.music(song(from));
    await settle();
    const first = engine.overridePlaying;
    assert.equal(first.key, from);
    ctx.currentTime = 10;
    engine.music(song(to));
    await settle();
    const second = engine.overridePlaying;
    assert.equal(second.key, to, `${from} → ${to}`);
    assert.equal(engine.song(), to);
    assert.equal(trackSource(engine).startedAt, 10.05);
    if (crossfades) {
      assert.deepEqual(second.gain.gain.events, [['set', 0, 10], ['linear', 1, 12.5]], `${from} → ${to} fades in`);
      assert.deepEqual(first.gain.gain.events.at(-1), ['linear', 0, 12.5], `${from} fades out`);
      near(first.source.stoppedAt, 12.55, 'the faded track stops after its fade');
    } else {
      assert.deepEqual(second.gain.gain.events, [['cancel', 10]], `${from} → ${to} starts at once`);
      assert.equal(second.gain.gain.value, 1);
      assert.deepEqual(first.gain.gain.events.at(-1), ['target', 0, 10, 0.08], `${from} glides out`);
    }
    assert.equal(engine.stats.songs, 2);
  }
});

test('asking for the playing song again keeps it going; no music stops it', async () => {
  const { engine, timers } = await setup();
  engine.music({ name: 'Menu', gain: 0.5625, override: true });
  await settle();
  const playing = engine.overridePlaying;
  engine.music({ name: 'Menu', gain: 0.5625, override: true });
  await settle();
  assert.equal(engine.overridePlaying, playing);
  engine.music(undefined);
  assert.equal(engine.overridePlaying, undefined);
  assert.equal(engine.musicSource, 'none');
  await timers.advance(400);
  assert.equal(playing.gain.disconnected, true, 'the faded track lets go of its nodes');
});

test('a results song asked for after the announcer waits for the line to end', async () => {
  const { engine, ctx, timers } = await setup();
  engine.music({ name: 'Grid03', gain: 0.375, override: true });
  await settle();
  ctx.currentTime = 1;
  engine.playAnnouncer('stalemate');
  await settle();
  engine.music({ name: 'ResultsWin', gain: 0.375, override: true }, { afterAnnouncer: true });
  await timers.advance(500);
  assert.equal(engine.song(), 'Grid03');
  ctx.currentTime = 2.01;
  await timers.advance(100);
  assert.equal(engine.song(), 'ResultsWin');
  assert.equal(engine.overridePlaying.key, 'ResultsWin');
});

test('an intro and a loop play as one looping buffer; an MP3 part skips its lead', async () => {
  const intro = { frames: 22050, mp3: musicPath('menu-in', 2, 'mp3') };
  const { engine, ctx } = await setup({
    files: {
      '/art/music.json': musicList(track('Menu', 'menu', { intro, rate: 44100 })),
      [musicPath('menu-in', 2, 'mp3')]: recording({ seconds: 0.6, channels: 2 }),
    },
  });
  engine.music({ name: 'Menu', gain: 0.5625, override: true });
  await settle();
  const source = trackSource(engine);
  // at 48,000 Hz: intro 24,000 frames (of 28,800, past a lead of 1,203), loop 48,000.
  assert.equal(source.buffer.numberOfChannels, 2);
  assert.equal(source.buffer.length, 72000);
  assert.equal(source.loop, true);
  assert.equal(source.loopStart, 0.5);
  assert.equal(source.loopEnd, 1.5);
});

test('music that has no track, is not listed or does not load is silent and reported once per song', async () => {
  const { engine, reports, logged } = await setup({
    files: { '/art/music.json': musicList(track('Chat', 'gone')), [musicPath('gone')]: 404 },
  });
  const ask = async (name) => {
    engine.music({ name, gain: 0.375, override: false });
    await settle();
  };
  await ask('Custom');
  await ask('Menu');
  await ask('Chat');
  await ask('Custom');
  await ask('Menu');
  assert.deepEqual(reports, [
    'music: Custom plays silence (it has no track of its own); its MIDI is replaced',
    'music: Menu plays silence (not in /art/music.json); its MIDI is replaced',
    'music: Chat plays silence (its files did not load); its MIDI is replaced',
  ]);
  assert.deepEqual(logged, reports);
  assert.equal(engine.musicSource, 'none');
});

test('an alias plays its track\'s entry', async () => {
  const { engine } = await setup();
  engine.music({ name: 'Play', gain: 0.375, override: true });
  await settle();
  assert.equal(engine.overridePlaying?.key, 'Play');
  assert.ok(engine.musicFetched.includes(musicPath('grid1')));
});

test('a streamed track plays from a media element; one that will not play is reported', async () => {
  const elements = [];
  const media = (refuse) => () => {
    const el = {
      loop: false, preload: '', src: '', paused: true,
      canPlayType: (type) => (type.startsWith('audio/ogg') ? 'probably' : ''),
      play() {
        return refuse ? Promise.reject(new Error('NotAllowedError')) : Promise.resolve().then(() => { el.paused = false; });
      },
      pause() { el.paused = true; },
      removeAttribute(name) { if (name === 'src') el.src = ''; },
      load() {},
    };
    elements.push(el);
    return el;
  };
  const files = { '/art/music.json': musicList(track('Chat', 'chat', { stream: true, loop: { frames: 10, ogg: musicPath('chat'), mp3: musicPath('chat', 1, 'mp3') } })) };
  const { engine, timers } = await setup({ files, media: media(false) });
  engine.music({ name: 'Chat', gain: 0.375, override: true });
  await settle();
  assert.deepEqual([elements[0].src, elements[0].loop, elements[0].preload, elements[0].paused], [musicPath('chat'), true, 'auto', false]);
  assert.equal(engine.musicSource, 'override');
  assert.equal(engine.stats.songs, 1);
  engine.music(undefined);
  await timers.advance(400);
  assert.deepEqual([elements[0].paused, elements[0].src], [true, '']);

  const refused = await setup({ files, media: media(true) });
  refused.engine.music({ name: 'Chat', gain: 0.375, override: true });
  await settle();
  assert.deepEqual(refused.reports, ['music: Chat plays silence (the stream would not play); its MIDI is replaced']);
  assert.equal(refused.engine.musicSource, 'none');
});

// Failures and retries -----------------------------------------------------------

test('sounds without a replacement are silent and reported once per file, by why', async () => {
  const { engine, reports } = await setup({
    files: {
      '/art/sounds.json': soundList({ file: 'Heal.wav', ogg: soundPath('heal'), mp3: soundPath('heal', 1, 'mp3') }),
      [soundPath('heal')]: 'not a recording',
    },
  });
  for (const id of [500, 500, 2, 2, 20, 20]) engine.play(id);
  await settle();
  assert.deepEqual(reports, [
    'sound: Oddity.wav plays silence (no replacement; the original is never played)',
    'sound: Maltaps1.wav plays silence (not in /art/sounds.json); the original is replaced',
    'sound: Heal.wav plays silence (its files did not load); the original is replaced',
  ]);
  assert.deepEqual(Object.fromEntries(engine.soundFrom), { 'oddity.wav': 'silent', 'maltaps1.wav': 'silent', 'heal.wav': 'silent' });
  assert.equal(engine.stats.failed, 3);
  assert.equal(engine.stats.started, 0);
  assert.deepEqual(engine.soundFetched, [soundPath('heal'), soundPath('heal', 1, 'mp3')]);
});

test('a sound list lost to a connection failure is asked again; its sound is retried 20 seconds later', async () => {
  let listUp = false;
  const { engine, ctx, fetch, timers, reports } = await setup({
    files: { '/art/sounds.json': () => (listUp ? { status: 200, ok: true, json: async () => STANDARD_FILES['/art/sounds.json'] } : { status: 503, ok: false }) },
  });
  engine.play(20);
  await settle();
  assert.equal(fetch.count('/art/sounds.json'), 3, 'three tries, then lost');
  assert.equal(engine.soundFrom.get('heal.wav'), 'silent');
  assert.deepEqual(reports, []);
  listUp = true;
  engine.play(20);
  await settle();
  assert.equal(voices(ctx).length, 0, 'the silent result stays for 20 seconds');
  await timers.advance(20000);
  engine.play(20);
  await settle();
  assert.equal(fetch.count('/art/sounds.json'), 4);
  assert.equal(voices(ctx).length, 1);
  assert.deepEqual(reports, []);
});

test('a list the server does not have stays empty for the page; the sound is reported, not retried', async () => {
  const { engine, fetch, timers, reports } = await setup({ files: { '/art/sounds.json': 404 } });
  engine.play(20);
  await settle();
  await timers.advance(20000);
  engine.play(3);
  await settle();
  assert.equal(fetch.count('/art/sounds.json'), 1);
  assert.equal(reports.length, 2);
  assert.equal(fetch.requests[0].init.cache, 'no-store', 'the list is never kept by the browser');
});

test('music lost to a connection failure is silent without a report and tried again 20 seconds later', async () => {
  let up = false;
  const { engine, fetch, timers, reports } = await setup({
    files: { [musicPath('chat')]: () => (up ? { status: 200, ok: true, arrayBuffer: async () => new TextEncoder().encode(recording()).buffer } : new Error('network down')) },
  });
  engine.music({ name: 'Chat', gain: 0.375, override: true });
  await settle();
  assert.equal(engine.overridePlaying, undefined);
  assert.deepEqual(reports, []);
  up = true;
  await timers.advance(19999);
  assert.equal(engine.overridePlaying, undefined);
  await timers.advance(1);
  assert.equal(engine.overridePlaying?.key, 'Chat');
  assert.equal(fetch.count(musicPath('chat')), 4);
  assert.deepEqual(reports, []);
});

test('no list, download or decoder failure escapes play, loop or music', async () => {
  const files = {
    '/art/sounds.json': () => { throw new TypeError('fetch exploded'); },
    '/art/music.json': '{not json',
  };
  const { engine, reports } = await setup({ files });
  assert.doesNotThrow(() => {
    engine.play(20);
    engine.loop(20);
    engine.loopAt(20, { x: 0, y: 0, range: 10 });
    engine.music({ name: 'Chat', gain: 0.375, override: true });
    engine.preload([20, 3, 0, -4]);
  });
  await settle();
  assert.deepEqual(reports, []);
  assert.equal(engine.musicSource, 'none');
});

// Lifecycle: load, unlock, hint, settings ------------------------------------------

test('load: the table\'s definitions, then the engine\'s own; ids asked too early are asked again', async () => {
  const { engine, ctx } = await setup({ load: false });
  engine.play(20);
  engine.preload([20]);
  await settle();
  assert.equal(voices(ctx).length, 0);
  await engine.load();
  assert.deepEqual(engine.def(20), { id: 20, file: 'Heal.wav', volume: 5, label: 'heal', empty: false });
  assert.deepEqual(engine.def(1001), { id: 1001, file: 'Announcer-cinder-vow-wins.wav', label: 'Announcer: cinder-vow-wins', volume: 5, empty: false });
  assert.equal(engine.def(1015).file, 'Ult-empower-end.wav');
  assert.deepEqual(engine.def(1130), { id: 1130, file: 'Druid-thorn-shot-crunch.wav', label: 'Druid: thorn-shot-crunch (ours)', volume: 5, empty: false });
  engine.play(20);
  await settle();
  assert.equal(voices(ctx).length, 1);

  const failing = await setup({ load: false, table: Object.assign(new Error('signed out'), { name: 'FetchFailure', kind: 'signed-out' }) });
  await assert.rejects(failing.engine.load(), /signed out/);
  assert.equal(failing.engine.def(1000).file, 'Ping.wav', 'the own definitions come all the same');
  assert.equal(failing.engine.def(20), undefined);
});

test('without Web Audio every operation does nothing and nothing fails', async () => {
  const timers = fakeTimers();
  const engine = new AudioEngine(undefined, async () => TABLE, { createContext: () => undefined, timers, storage: () => undefined, fetch: artFetch({}) });
  const doc = fakeDocument();
  engine.install(doc);
  await engine.load();
  engine.unlock();
  assert.equal(engine.state(), 'none');
  assert.doesNotThrow(() => {
    engine.play(20, { x: 1, y: 1, range: 100 }).stop();
    engine.loopAt(20, undefined).move({ x: 0, y: 0, range: 1 });
    engine.ambient([{ id: 20, x: 0, y: 0, range: 100 }]);
    engine.stopAmbient();
    engine.music({ name: 'Menu', gain: 1, override: true });
    engine.set({ master: 0.1 });
  });
  assert.equal(engine.playAnnouncer('stalemate'), false);
  assert.equal(engine.playTick('kill'), false);
  assert.equal(engine.playFeat('level'), false);
  const throwing = new AudioEngine(undefined, async () => TABLE, { createContext: () => { throw new Error('no audio device'); }, timers, storage: () => undefined });
  assert.doesNotThrow(() => throwing.unlock());
  assert.equal(throwing.state(), 'none');
});

test('before a gesture the hint shows and nothing sounds; a suspended context waits for a gesture to resume it', async () => {
  const resumeMode = { current: 'refused' };
  const ctx = new FakeAudioContext({ state: 'suspended' });
  Object.defineProperty(ctx, 'resumeMode', { get: () => resumeMode.current });
  const timers = fakeTimers();
  const fetch = artFetch(STANDARD_FILES);
  let created = 0;
  const engine = new AudioEngine(undefined, async () => TABLE, {
    createContext: () => { created += 1; return ctx; }, timers, fetch, storage: () => memoryStorage(), retry: { sleep: async () => {} }, log: () => {},
  });
  await engine.load();
  const doc = fakeDocument();
  engine.install(doc);
  const hint = doc.body.children[0];
  assert.deepEqual([hint.className, hint.attributes.role, hint.textContent, hint.hidden], ['audio-hint', 'status', HINT_TEXT, true]);
  assert.ok(doc.listeners.filter((l) => l.options?.capture && l.options?.passive).map((l) => l.type).sort().join() === 'keydown,mousedown,pointerdown,touchend');
  engine.music({ name: 'Chat', gain: 0.375, override: true });
  assert.equal(engine.play(20), engine.play(3), 'the do-nothing handle');
  await timers.advance(1200);
  assert.equal(hint.hidden, false, 'no context yet');
  assert.equal(created, 0);

  engine.unlock(); // not a gesture: the context comes up suspended and will not resume
  await settle();
  assert.equal(created, 1);
  assert.equal(engine.state(), 'suspended');
  assert.equal(hint.hidden, false);
  assert.equal(engine.song(), '', 'the wanted song waits');

  resumeMode.current = 'runs';
  doc.dispatch('pointerdown');
  await settle();
  assert.equal(created, 1, 'one context for the page');
  assert.equal(engine.state(), 'running');
  assert.equal(hint.hidden, true);
  assert.equal(engine.overridePlaying?.key, 'Chat');
  ctx.setState('suspended');
  assert.equal(hint.hidden, false);
  assert.equal(engine.overridePlaying, undefined, 'a suspended context stops the music');
  ctx.setState('running');
  await settle();
  assert.equal(engine.overridePlaying?.key, 'Chat');
});

test('the M key toggles mute outside text fields; muting hides the hint and stops the music', async () => {
  const { engine, storage } = await setup({ unlock: false });
  const doc = fakeDocument();
  engine.install(doc);
  engine.install(doc);
  assert.equal(doc.body.children.length, 1, 'installed once');
  const changes = [];
  const off = engine.onChange((s) => changes.push(s.muted));
  const key = (extra) => doc.dispatch('keydown', { code: 'KeyM', target: { tagName: 'CANVAS' }, ...extra });
  key({ target: { tagName: 'input' } });
  key({ target: { tagName: 'DIV', isContentEditable: true } });
  key({ ctrlKey: true });
  key({ repeat: true });
  doc.dispatch('keydown', { code: 'KeyN', target: {} });
  assert.deepEqual(changes, []);
  key({});
  assert.deepEqual(changes, [true]);
  assert.equal(JSON.parse(storage.items.get('vq.audio')).muted, true);
  await settle();
  const hint = doc.body.children[0];
  assert.equal(hint.hidden, true, 'muted: no hint even though the context is new');
  engine.music({ name: 'Chat', gain: 0.375, override: true });
  await settle();
  assert.equal(engine.overridePlaying, undefined);
  key({});
  await settle();
  assert.deepEqual(changes, [true, false]);
  assert.equal(engine.overridePlaying?.key, 'Chat');
  off();
  engine.toggleMute();
  assert.deepEqual(changes, [true, false]);
  engine.set({ music: 0 });
  assert.equal(engine.overridePlaying, undefined, 'no music at volume 0');
});

// The sound off, muted or at master volume zero, and on again.
const SOUND_OFF = [
  { name: 'muted', off: { muted: true }, on: { muted: false } },
  { name: 'the master volume at zero', off: { master: 0 }, on: { master: 0.5 } },
];

for (const { name, off, on } of SOUND_OFF) {
  test(`${name}: a gesture starts no context, turning the sound off pauses a running one, on starts it again`, async () => {
    const resumeMode = { current: 'runs' };
    const { engine, ctx, contexts } = await setup({ storage: memoryStorage(JSON.stringify(off)), unlock: false });
    Object.defineProperty(ctx, 'resumeMode', { get: () => resumeMode.current });
    const doc = fakeDocument();
    engine.install(doc);
    const hint = doc.body.children[0];
    engine.music({ name: 'Chat', gain: 0.375, override: true });
    doc.dispatch('pointerdown');
    await settle();
    assert.equal(contexts(), 0, 'a gesture with the sound off makes no context');
    assert.equal(engine.state(), 'none');
    assert.equal(hint.hidden, true, 'no sound to enable: no hint');

    engine.set(on); // as from the M key or the settings: a gesture
    await settle();
    assert.equal(contexts(), 1);
    assert.equal(engine.state(), 'running');
    assert.equal(engine.overridePlaying?.key, 'Chat');

    engine.set(off);
    await settle();
    assert.equal(ctx.suspendCalls, 1);
    assert.equal(engine.state(), 'suspended', 'the context pauses');
    assert.equal(engine.overridePlaying, undefined);
    assert.equal(hint.hidden, true);
    doc.dispatch('keydown', { code: 'KeyA', target: {} });
    await settle();
    assert.equal(engine.state(), 'suspended', 'a gesture with the sound off resumes nothing');

    resumeMode.current = 'refused'; // turned on without a gesture
    engine.set(on);
    await settle();
    assert.equal(engine.state(), 'suspended');
    assert.equal(hint.hidden, false, 'the hint asks for a click');
    resumeMode.current = 'runs';
    doc.dispatch('pointerdown');
    await settle();
    assert.equal(contexts(), 1, 'one context for the page');
    assert.equal(engine.state(), 'running');
    assert.equal(hint.hidden, true);
    assert.equal(engine.overridePlaying?.key, 'Chat');
  });
}

test('the music player and the sound buffers refuse to be made without a port they use', async () => {
  const { MusicPlayer } = await import('../../../../../web/src/app/audio/musicPlayer.js');
  const { SoundBuffers } = await import('../../../../../web/src/app/audio/soundBuffers.js');
  const music = {
    context() {}, musicBus() {}, running() {}, settings() {}, announcerSpeaking() {}, applyVolumes() {}, report() {}, createMedia() {},
  };
  assert.doesNotThrow(() => new MusicPlayer(music));
  const { announcerSpeaking, ...noAnnouncer } = music;
  assert.throws(() => new MusicPlayer(noAnnouncer), /needs announcerSpeaking/);
  const buffers = { context() {}, later() {}, report() {}, fetch() {} };
  assert.doesNotThrow(() => new SoundBuffers(buffers));
  assert.throws(() => new SoundBuffers({ ...buffers, later: undefined }), /need later/);
});
