import { test } from 'node:test';
import assert from 'node:assert/strict';
import { recordText } from '../../../../../web/src/app/chronicle/chronicleTexts.js';

test('a record in one line', () => {
  const table = [
    [{ matches: 0, wins: 0, losses: 0, draws: 0 }, 'No matches yet'],
    [{ matches: -1 }, 'No matches yet'],
    [undefined, 'No matches yet'],
    [{ matches: 4, wins: 3, losses: 1, draws: 0 }, '3 wins · 1 loss · 75% won'],
    [{ matches: 3, wins: 1, losses: 1, draws: 1 }, '1 win · 1 loss · 1 draw · 33% won'],
    [{ matches: 8, wins: 1, losses: 5, draws: 2 }, '1 win · 5 losses · 2 draws · 13% won'],
    [{ matches: 2, wins: 0, losses: 2, draws: 0 }, '0 wins · 2 losses · 0% won'],
  ];
  for (const [row, text] of table) assert.equal(recordText(row), text, JSON.stringify(row));
});
