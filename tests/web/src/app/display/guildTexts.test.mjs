import { test } from 'node:test';
import assert from 'node:assert/strict';
import { guildStatsLine } from '../../../../../web/src/app/display/guildTexts.js';

const member = (fields) => ({ experience: 0, kills: 0, botKills: 0, deaths: 0, raises: 0, matches: 0, wins: 0, hours: 0, ...fields });

test('a guild-mate\'s statistics line: thousands grouped, hours with one decimal only below 10', () => {
  const cases = [
    [member({ experience: 1234567, kills: 1200, botKills: 30, deaths: 4, raises: 2, wins: 1001, matches: 2500, hours: 3.25 }),
      '1,234,567 exp · 1,200 kills (30 bots) · 4 deaths · 2 raises · 1,001 wins of 2,500 matches · 3.3 h played'],
    [member({ hours: 0 }), '0 exp · 0 kills (0 bots) · 0 deaths · 0 raises · 0 wins of 0 matches · 0.0 h played'],
    [member({ hours: 9.94 }), '0 exp · 0 kills (0 bots) · 0 deaths · 0 raises · 0 wins of 0 matches · 9.9 h played'],
    [member({ hours: 9.96 }), '0 exp · 0 kills (0 bots) · 0 deaths · 0 raises · 0 wins of 0 matches · 10 h played'],
    [member({ hours: 1234.5 }), '0 exp · 0 kills (0 bots) · 0 deaths · 0 raises · 0 wins of 0 matches · 1,235 h played'],
    [member({ kills: undefined, hours: Number.NaN }), '0 exp · 0 kills (0 bots) · 0 deaths · 0 raises · 0 wins of 0 matches · 0.0 h played'],
  ];
  for (const [m, want] of cases) assert.equal(guildStatsLine(m), want);
});
