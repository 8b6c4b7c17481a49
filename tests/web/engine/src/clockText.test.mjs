import { test } from 'node:test';
import assert from 'node:assert/strict';

import { clockText } from '../../../../web/engine/src/clockText.js';

const cases = [
  [0, '0:00'], [9, '0:09'], [59.6, '1:00'], [75, '1:15'], [599, '9:59'], [3599, '59:59'], [3600, '1:00:00'],
  [3725, '1:02:05'], [36000, '10:00:00'], [-5, '0:00'], [NaN, '0:00'], [undefined, '0:00'],
];
for (const [seconds, text] of cases) test(`${seconds} s reads ${text}`, () => assert.equal(clockText(seconds), text));
