import { test } from 'node:test';
import assert from 'node:assert/strict';
import { busLevels } from '../../../../../web/src/app/audio/audioGraph.js';

test('the buses hear the sliders squared; muting silences the master only; a song\'s gain scales the music bus', () => {
  const settings = { master: 0.5, effects: 0.8, music: 0.6, muted: false };
  const cases = [
    [settings, 1, { master: 0.25, effects: 0.64, musicBus: 0.36 }],
    [{ ...settings, muted: true }, 1, { master: 0, effects: 0.64, musicBus: 0.36 }],
    [settings, 0.5, { master: 0.25, effects: 0.64, musicBus: 0.18 }],
  ];
  for (const [given, musicGain, expected] of cases) {
    const got = busLevels(given, musicGain);
    for (const bus of Object.keys(expected)) assert.ok(Math.abs(got[bus] - expected[bus]) < 1e-9, `${bus}: ${got[bus]}`);
  }
});
