import { test } from 'node:test';
import assert from 'node:assert/strict';

import { clockText, hhmmssText } from '../../../../../../web/engine/src/game/matches/clockText.js';

const cases = [
  [0, '0:00'], [9, '0:09'], [59.6, '1:00'], [75, '1:15'], [599, '9:59'], [3599, '59:59'], [3600, '1:00:00'],
  [3725, '1:02:05'], [36000, '10:00:00'], [-5, '0:00'], [NaN, '0:00'], [undefined, '0:00'],
];
for (const [seconds, text] of cases) test(`${seconds} s reads ${text}`, () => assert.equal(clockText(seconds), text));

// The match clock keeps its hours and cuts fractions down.
const padded = [[0, '00:00:00'], [59.6, '00:00:59'], [125, '00:02:05'], [3725, '01:02:05'], [360000, '100:00:00'], [-3, '00:00:00']];
for (const [seconds, text] of padded) test(`${seconds} s reads ${text} on the match clock`, () => assert.equal(hhmmssText(seconds), text));
