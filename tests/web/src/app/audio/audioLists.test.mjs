// Checking the sound and music lists the server gives.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseMusicList, parseSoundList } from '../../../../../web/src/app/audio/audioLists.js';

const OGG = '/art/sounds/heal.0123456789ab.ogg';
const MP3 = '/art/sounds/heal-2_b.0123456789ab.mp3';

test('a sound entry is kept by its file in any letter case, with usable paths, gain and frames', () => {
  const list = parseSoundList({
    version: 1,
    sounds: [
      { file: 'HEAL.wav', ogg: OGG, mp3: MP3, gain: 2, frames: 4410 },
      { file: 'groan.WAV', mp3: MP3, gain: 5, frames: 1.5 },
      { file: 'Miss.wav', ogg: OGG, gain: 0 },
      { file: 'Nocast.wav', ogg: OGG, gain: '2' },
    ],
  });
  assert.deepEqual(list.get('heal.wav'), { file: 'HEAL.wav', ogg: OGG, mp3: MP3, gain: 2, frames: 4410 });
  assert.deepEqual(list.get('groan.wav'), { file: 'groan.WAV', mp3: MP3, gain: 1 });
  assert.equal(list.get('miss.wav').gain, 1);
  assert.equal(list.get('nocast.wav').gain, 1);
});

test('paths of any other form count as absent; an entry with none is dropped', () => {
  const bad = [
    '/art/sounds/../secret.0123456789ab.ogg', '/art/sounds/heal.0123456789AB.ogg', '/art/music/heal.0123456789ab.ogg',
    '/art/sounds/sub/heal.0123456789ab.ogg', '/art/sounds/heal.0123456789a.ogg', '/art/sounds/heal.0123456789ab.wav',
    'http://elsewhere/art/sounds/heal.0123456789ab.ogg', '/art/sounds/heal.0123456789ab.ogg?x', '/art/sounds/he al.0123456789ab.ogg', 7,
  ];
  for (const path of bad) {
    assert.equal(parseSoundList({ version: 1, sounds: [{ file: 'Heal.wav', ogg: path }] }).size, 0, String(path));
    assert.deepEqual(parseSoundList({ version: 1, sounds: [{ file: 'Heal.wav', ogg: path, mp3: MP3 }] }).get('heal.wav'), { file: 'Heal.wav', mp3: MP3, gain: 1 }, String(path));
  }
});

test('unknown files, other versions and other shapes give nothing', () => {
  const cases = [
    { version: 1, sounds: [{ file: 'Original.wav', ogg: OGG }] },
    { version: 1, sounds: [{ ogg: OGG }, null, 'Heal.wav'] },
    { version: 2, sounds: [{ file: 'Heal.wav', ogg: OGG }] },
    { version: 1, sounds: { file: 'Heal.wav', ogg: OGG } },
    [], null, 'text',
  ];
  for (const doc of cases) assert.equal(parseSoundList(doc).size, 0, JSON.stringify(doc));
});

const part = (name, frames = 44100) => ({ frames, ogg: `/art/music/${name}.00000000000a.ogg`, mp3: `/art/music/${name}.00000000000a.mp3` });

test('a track needs a known key and a usable loop; a given intro must be usable too', () => {
  const list = parseMusicList({
    version: 1,
    tracks: [
      { key: 'Menu', loop: part('menu'), intro: part('menu-in', 22050), gain: 5, rate: 48000, title: 'Menu theme' },
      { key: 'Chat', loop: part('chat'), intro: { frames: 10, ogg: '/art/music/../x.00000000000a.ogg' } },
      { key: 'Grid03', loop: { frames: 0, ogg: part('g').ogg } },
      { key: 'Grid13', loop: part('g13') },
      { key: 'Play', loop: part('play'), stream: true, rate: 7999 },
      { key: 'ResultsWin', loop: part('win'), intro: part('win-in'), stream: true, rate: 192001, gain: 0.5 },
      { key: 'ResultsLose', loop: { frames: 5, mp3: '/art/music/lose.00000000000a.mp3' }, intro: null, stream: 'yes', title: 7 },
    ],
  });
  assert.deepEqual([...list.keys()], ['Menu', 'Play', 'ResultsWin', 'ResultsLose']);
  assert.deepEqual(list.get('Menu'), { key: 'Menu', loop: part('menu'), intro: part('menu-in', 22050), gain: 1, rate: 48000, stream: false, title: 'Menu theme' });
  assert.deepEqual(list.get('Play'), { key: 'Play', loop: part('play'), gain: 1, rate: 44100, stream: true });
  assert.equal(list.get('ResultsWin').stream, false, 'a track with an intro is never streamed');
  assert.equal(list.get('ResultsWin').rate, 44100);
  assert.equal(list.get('ResultsWin').gain, 0.5);
  assert.deepEqual(list.get('ResultsLose'), { key: 'ResultsLose', loop: { frames: 5, mp3: '/art/music/lose.00000000000a.mp3' }, gain: 1, rate: 44100, stream: false });
  assert.equal(parseMusicList({ version: 1, tracks: [{ key: 'Menu', loop: { frames: 9, ogg: OGG } }] }).size, 0, 'a sound path is not a music path');
});
