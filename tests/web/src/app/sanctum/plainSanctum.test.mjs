// The plain Sanctum's cards when their record lines or figures cannot be
// had: each says so rather than stay blank, and the cause is reported.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { dom } from '../../../../../web/src/app/ui/dom.js';
import { plainSanctum } from '../../../../../web/src/app/sanctum/plainSanctum.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

const ASH = { name: 'Ash', class: 0, level: 10, experience: 0 };
const BO = { name: 'Bo', class: 1, level: 4, experience: 0 };

// The screen over a stand-in client and openers; `stats` and `figures` are
// what the client's stats and the figures give.
async function sanctum({ stats, figures, figureOf = async () => undefined, bodyOf = () => undefined }) {
  const reported = [];
  const client = { slots: async () => [ASH, BO], myStats: stats, maxLevel: 60, statRules: undefined };
  const openers = {
    studyTavern: () => ({ side: dom('aside'), start() {}, dispose() {} }),
    leaderboardButton: () => null,
    questsButton: () => null,
  };
  const screen = await plainSanctum('', { client, openers, figures, figureOf, bodyOf, report: (what, error) => reported.push([what, error.message]) });
  // The stats and figures arrive a few turns later.
  for (let i = 0; i < 10; i++) await new Promise((r) => setImmediate(r));
  const cards = screen.el.querySelectorAll('.mw-card');
  const read = (selector) => cards.map((c) => c.querySelector(selector)?.textContent ?? null);
  return { screen, reported, read };
}

test('stats and figures that cannot be had: each card says so, and each cause is reported', async () => {
  const { read, reported } = await sanctum({
    stats: () => Promise.reject(new Error('no answer')),
    figures: () => Promise.reject(new Error('no figures')),
  });
  assert.deepEqual(read('.mw-card-record'), Array(2).fill('Record not available now: it shows when the Sanctum is opened again'));
  assert.deepEqual(read('.mw-card-figure-note'), ['No picture now', 'No picture now']);
  assert.deepEqual(reported, [['sanctum records', 'no answer'], ['sanctum figures', 'no figures']]);
});

test('one figure that fails leaves the others; a card with a body preview keeps it', async () => {
  const { read, reported } = await sanctum({
    stats: async () => [{ name: 'Ash', matches: 2, wins: 1, losses: 1 }],
    figures: async () => ({}),
    figureOf: async (figures, character) => {
      if (character.name === 'Ash') throw new Error('bad sheet');
      return { url: 'data:image/png;base64,', name: 'Seer' };
    },
    bodyOf: (character) => (character.name === 'Bo' ? dom('canvas.mw-card-preview') : undefined),
  });
  assert.deepEqual(read('.mw-card-figure-note'), ['No picture now', null]);
  assert.equal(read('.mw-card-shows')[1], 'Seer');
  assert.match(read('.mw-card-record')[0], /^1 win · 1 loss/);
  assert.deepEqual(reported, [['sanctum figure', 'bad sheet']]);
});
