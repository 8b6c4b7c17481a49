// The match in the fixture arena against the fake game server: the status
// box shows the clock and the score pips of `matchStats`, Tab held shows the
// scoreboard, `matchEnd` shows the results panel whose buttons stay or go
// back to the tavern, and leaving with L shows the stay's wrap-up over the
// tavern; in the classic style the results are painted when their art is
// served and plain when it is not. Each step waits on the page's state,
// never on a clock.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { ARENA_PLAYER_ID } from '../fake-server/arena.mjs';
import { mwArtRoutes } from '../fake-server/art.mjs';
import { progress, vitals } from '../fake-server/hud.mjs';
import { OTHER_ID } from '../fake-server/remotes.mjs';
import { matchArenaHandlers, matchEnd, matchPlayer, matchStats, stayWrapup } from '../fake-server/match.mjs';
import { escortState, eventMarks } from '../fake-server/events.mjs';
import { MSGS, WAIT, answerLeave, arenaSuite, enterArena, toTavern } from './arenaPage.mjs';
import { checkScreen, formatFindings } from '../support/screenChecks.mjs';

let wrapups;
const art = { hidden: [] };

// Two players: the own one of order 1 and Oren of order 2.
const players = (over = {}) => [
  matchPlayer(ARENA_PLAYER_ID, 1, { kills: 3, deaths: 1, score: 2, ...over.me }),
  matchPlayer(OTHER_ID, 2, { kills: 1, deaths: 3, score: -2, ...over.other }),
];

const suite = arenaSuite({
  routes: mwArtRoutes(art),
  handlers: ({ tavern }) => matchArenaHandlers({
    tavern,
    greet: () => [vitals({ hp: 80, maxHp: 100 }), progress(), matchStats({ players: players(), shrines: [{ team: 1, bias: 100, kind: 0 }, { team: 2, bias: 40, kind: 0 }, { team: 3, bias: 0, kind: 1 }] })],
    others: [{ playerId: OTHER_ID, name: 'Oren', team: 2 }],
    wrapup: () => {
      const w = stayWrapup();
      wrapups.push(w);
      return w;
    },
  }),
});

beforeEach(() => {
  wrapups = [];
  art.hidden = [];
});

async function playing(t, style = 'modern') {
  const page = await suite.openPage(t);
  await toTavern(page, suite.origin.url);
  // The painted style only from the arena on: the tavern's own pages stay plain.
  if (style !== 'modern') await page.evaluate((ui) => localStorage.setItem('vq.ui', ui), style);
  await enterArena(page);
  await suite.game.session.atLeast('moveState', 1, MSGS);
  await page.waitForSelector('.match-hud:not(.hidden) .mh-title', WAIT);
  return page;
}

const text = (page, selector) => page.locator(selector).innerText();

test('the status box shows the match, its clock and, once the player list and its Shrines panel are hidden, one pip per order in play', async (t) => {
  // The match's 10:00 left is counted down from its record's arrival, some
  // time after this: a loaded machine takes longer to enter.
  const before = Date.now();
  const page = await playing(t);
  assert.match(await text(page, '.match-hud .mh-title'), /^Match 3 in progress$/);
  const clock = await text(page, '.match-hud .mh-clock');
  const since = Math.ceil((Date.now() - before) / 1000);
  const [, minutes, seconds] = /^(\d+):(\d\d) left$/.exec(clock) ?? [];
  const left = Number(minutes) * 60 + Number(seconds);
  assert.ok(left <= 600 && left >= 600 - since - 1, `"${clock}": between ${600 - since - 1} and 600 seconds left, ${since} s after the entry began`);
  // The Shrines panel shows the shrines' percentages: the box leaves them out.
  await page.waitForSelector('.sites:not(.hidden):not(.off) .site', WAIT);
  assert.equal(await page.locator('.match-hud .mh-score').count(), 0);
  // The player-list key: auto, full, compact, dead only, hidden.
  for (let i = 0; i < 4; i++) await page.keyboard.press('p');
  await page.waitForSelector('.match-hud .mh-score', WAIT);
  assert.equal(await page.locator('.sites.off').count(), 1);
  assert.equal(await page.locator('.player-list.hidden').count(), 1);
  const pips = await page.locator('.match-hud .mh-score .mh-pip').allInnerTexts();
  // Order 3's shrine is closed and nobody plays for it: no pip.
  assert.deepEqual(pips, ['Cinder Vow 100%', 'Moon Veil 40%']);
  assert.ok(await page.evaluate(() => document.body.classList.contains('mh-on') && document.body.classList.contains('mi-full')));

  // The last minute turns the box urgent.
  suite.game.session.send(matchStats({ state: 2, remaining: 45, players: players() }));
  await page.waitForSelector('.match-hud.mh-lastMinute.urgent', WAIT);
  assert.match(await text(page, '.match-hud .mh-title'), /^Under one minute left$/);
});

test('under a light system scheme the status box and the shrines keep light text on their dark glass', async (t) => {
  const page = await suite.openPage(t, { context: { colorScheme: 'light' } });
  await toTavern(page, suite.origin.url);
  await enterArena(page);
  // The box with its clock, and the Shrines panel with its shrines.
  await page.waitForSelector('.match-hud:not(.hidden) .mh-clock', WAIT);
  await page.waitForSelector('.sites:not(.hidden):not(.off) .site', WAIT);
  const findings = (await checkScreen(page, 'arena')).filter((f) => f.rule === 'color-contrast' && /mh-|match-hud|\.site/.test(f.element));
  assert.equal(formatFindings(findings), '');
});

test('an arena event warns and starts with its toasts; a finale shows its banner in the status pass', async (t) => {
  const page = await playing(t);
  const event = (kind, phase, msLeft) => ({ kind, phase, msLeft });
  const arenaEvents = (events, finale = 0) => ({ type: 'arenaEvents', goblinId: 0, bountyId: 0, finale, goblinHp: 0, goblinMaxHp: 0, events });
  suite.game.session.send(arenaEvents([event(1, 1, 20_000)]));
  await page.waitForFunction(() => document.body.textContent.includes('Gravity is about to weaken...'), null, WAIT);
  suite.game.session.send(arenaEvents([event(1, 2, 60_000)]));
  await page.waitForFunction(() => document.body.textContent.includes('Gravity weakens: every jump goes high and every fall is slow!'), null, WAIT);
  // The Blood Moon: Vampiric Magic and a Bounty at once, warned first.
  suite.game.session.send(arenaEvents([event(10, 1, 30_000), event(12, 1, 30_000)], 1));
  await page.waitForFunction(() => [...document.querySelectorAll('.event-banner')].some((b) => b.textContent === 'FINALE: Blood Moon is coming!'), null, WAIT);
  assert.match(await text(page, '.match-hud'), /FINALE: Blood Moon in 0:[23]\d!/);
});

// The status box's own lines, each from the message that starts it.
test('the status box counts down a meteor falling on the player, names the bounty and counts the Wild Hotbar', async (t) => {
  const page = await playing(t);
  const hud = () => document.querySelector('.match-hud')?.textContent ?? '';
  const arenaEvents = (bountyId) => ({ type: 'arenaEvents', goblinId: 0, bountyId, finale: 0, goblinHp: 0, goblinMaxHp: 0, events: [] });
  const wildHotbar = (deaths, every) => ({ type: 'wildHotbar', flags: 1 | 4, deaths, every, slots: [{ spell: 10, level: 1 }, { spell: 11, level: 1 }] });
  const cases = [
    [eventMarks([{ targetId: OTHER_ID, msLeft: 9000 }, { targetId: ARENA_PLAYER_ID, msLeft: 9000 }]), /Meteor on you – move! \d\.\d s/],
    [arenaEvents(OTHER_ID), /Bounty: Oren/],
    [arenaEvents(ARENA_PLAYER_ID), /Bounty: on you – everyone hunts you!/],
    [wildHotbar(1, 3), /Wild Hotbar: re-roll in 2 deaths/],
    [wildHotbar(2, 3), /Wild Hotbar: re-roll in 1 death(?!s)/],
  ];
  for (const [message, line] of cases) {
    suite.game.session.send(message);
    await page.waitForFunction((source) => new RegExp(source).test(document.querySelector('.match-hud')?.textContent ?? ''), line.source, WAIT);
  }
  // A meteor aimed at someone else is not the player's to dodge.
  suite.game.session.send(eventMarks([{ targetId: OTHER_ID, msLeft: 9000 }]));
  await page.waitForFunction(() => !/Meteor on you/.test(document.querySelector('.match-hud')?.textContent ?? ''), null, WAIT);
  assert.doesNotMatch(await page.evaluate(hud), /Bounty: Oren/, 'one bounty at a time');
});

test('holding Tab shows the scoreboard with both players; letting go hides it', async (t) => {
  const page = await playing(t);
  await page.keyboard.down('Tab');
  await page.waitForSelector('.mw-board:not(.hidden) table', WAIT);
  const rows = await page.locator('.mw-board tr.me').allInnerTexts();
  assert.equal(rows.length, 1);
  assert.match(rows[0], /Mira/);
  assert.match(await text(page, '.mw-board'), /Oren/);
  // Each order's shrine stands apart from the next, not run into one line of words.
  const gaps = await page.$$eval('.mw-board .mw-shrines > span', (spans) => spans.slice(1).map((s, i) => {
    const a = spans[i].getBoundingClientRect();
    const b = s.getBoundingClientRect();
    return b.top >= a.bottom || b.left - a.right >= 8;
  }));
  assert.ok(gaps.length >= 1 && gaps.every(Boolean), JSON.stringify(gaps));
  await page.keyboard.up('Tab');
  await page.waitForSelector('.mw-board', { state: 'hidden', ...WAIT });
});

test('the match end shows the results; "Stay for the next match" hides them', async (t) => {
  const page = await playing(t);
  suite.game.session.send(matchStats({ state: 1, winner: 1, nextMatch: 30, players: players() }), matchEnd({ winner: 1, team: 1 }));
  await page.waitForSelector('.res-panel:not(.hidden) .res-title', WAIT);
  assert.equal(await text(page, '.res-panel .res-title'), 'CINDER VOW HAS TRIUMPHED!');
  const buttons = await page.locator('.res-panel button').allInnerTexts();
  assert.ok(buttons.includes('Back to the tavern') && buttons.includes('Stay for the next match'), buttons.join(' | '));
  assert.match(await text(page, '.res-panel'), /Oren/);
  await page.click('.res-panel button.res-stay');
  await page.waitForSelector('.res-panel', { state: 'hidden', ...WAIT });
  // The next match closes nothing more and the box shows it.
  suite.game.session.send(matchStats({ match: 4, players: players() }));
  await page.waitForFunction(() => /Match 4 in progress/.test(document.querySelector('.match-hud .mh-title')?.textContent ?? ''), null, WAIT);
});

test('a new match closes results left open', async (t) => {
  const page = await playing(t);
  suite.game.session.send(matchStats({ state: 1, winner: 0, nextMatch: 5, players: players() }), matchEnd({ winner: 0, team: 1 }));
  await page.waitForSelector('.res-panel:not(.hidden)', WAIT);
  assert.equal(await text(page, '.res-panel .res-title'), 'The Match was a Draw!');
  suite.game.session.send(matchStats({ match: 4, players: players() }));
  await page.waitForSelector('.res-panel', { state: 'hidden', ...WAIT });
});

test('"Back to the tavern" on the results leaves without a wrap-up', async (t) => {
  const page = await playing(t);
  suite.game.session.send(matchStats({ state: 1, winner: 2, nextMatch: 30, players: players() }), matchEnd({ winner: 2, team: 1 }));
  await page.waitForSelector('.res-panel:not(.hidden)', WAIT);
  await page.evaluate(() => {
    window.matchClient = window.vqGame.client;
  });
  await page.click('.res-panel button.res-tavern');
  await suite.game.session.atLeast('exitWorld', 1, MSGS);
  await page.waitForSelector('.panel.arena[data-arena]', WAIT);
  assert.equal(await page.evaluate(() => document.body.classList.contains('playing')), false);
  // The wrap-up came, but the player left from the results: none shows.
  assert.equal(wrapups.length, 1);
  await page.waitForFunction(() => window.matchClient.stayWrapup !== undefined, null, WAIT);
  await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
  assert.equal(await page.locator('.wrapup-panel').count(), 0);
});

test('leaving with L shows the stay\'s wrap-up over the tavern; "Continue" closes it', async (t) => {
  const page = await playing(t);
  await page.keyboard.press('KeyL');
  await answerLeave(page);
  await page.waitForSelector('.wrapup-panel', WAIT);
  await page.waitForSelector('.panel.arena[data-arena]', WAIT);
  const panel = await text(page, '.wrapup-panel');
  assert.match(panel, /Arena wrap-up/);
  assert.match(panel, /Ring of Stones/);
  assert.deepEqual(await page.locator('.wrapup-panel button').allInnerTexts(), ['Continue']);
  await page.click('.wrapup-panel button');
  await page.waitForSelector('.wrapup-panel', { state: 'detached', ...WAIT });
});

const ended = () => [matchStats({ state: 1, winner: 1, nextMatch: 30, players: players() }), matchEnd({ winner: 1, team: 1 })];

test('in the classic style with the results art served the painted dialog shows; its plate stays', async (t) => {
  const page = await playing(t, 'classic');
  // The entry preloads the art; the dialog draws only with it loaded.
  await page.waitForFunction(() => ['layout.json', 'images.json']
    .every((f) => performance.getEntriesByType('resource').some((e) => e.name.includes(`/mw-art/results/${f}`))), null, WAIT);
  suite.game.session.send(...ended());
  await page.waitForSelector('.res-panel.mw-results-host .mw-results-dialog', WAIT);
  assert.equal(await text(page, '.mw-results-dialog .res-title'), 'Cinder Vow prevails');
  assert.match(await text(page, '.mw-results-dialog .mw-res-rows'), /Oren/);
  assert.equal(await page.locator('.res-panel h2.res-title').count(), 0, 'no plain panel under the painted one');
  // A player reads it: the columns have heads, the plates their labels,
  // the names and the next-match line stand clear on the paper.
  assert.deepEqual(await page.locator('.mw-results-dialog .res-head').allInnerTexts(), ['Mage', 'Team', 'Score', 'Kills / deaths']);
  assert.equal(await text(page, '.mw-results-dialog .res-heading'), 'Battle concluded');
  assert.deepEqual(await page.locator('.mw-results-dialog .mw-res-table tr').evaluateAll((rows) => rows.map((r) => r.title)),
    ['1. Mira: 2 score, 3 kills, 1 deaths', '2. Oren: -2 score, 1 kills, 3 deaths']);
  assert.equal(await text(page, '.mw-results-dialog .mw-res-lower'), 'Feats earned\nNo feats earned this match.');
  assert.deepEqual(await page.locator('.mw-results-dialog button.mw-plate').allInnerTexts(), ['Share results', 'Your stay', 'Back to the tavern', 'Stay for the next match']);
  // No stay yet: "Your stay" is there but cannot be pressed.
  assert.equal(await page.locator('.mw-results-dialog button.res-your-stay').isDisabled(), true);
  assert.equal(await page.locator('.mw-results-dialog button.res-your-stay').getAttribute('title'), 'Your stay: nothing to show yet');
  assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('res-back')), true, '"back" has the focus');
  const findings = (await checkScreen(page, 'results')).filter((f) => /mw-res|res-|mw-plate/.test(f.element));
  assert.equal(formatFindings(findings), '');
  await page.click('.mw-results-dialog button.res-back');
  await page.waitForSelector('.mw-results-dialog', { state: 'detached', ...WAIT });
});

test('the painted results count down to the next match, and Escape stays as "back" does', async (t) => {
  const page = await playing(t, 'classic');
  await page.waitForFunction(() => performance.getEntriesByType('resource').some((e) => e.name.includes('/mw-art/results/layout.json')), null, WAIT);
  suite.game.session.send(matchStats({ state: 1, winner: 1, nextMatch: 1, players: players() }), matchEnd({ winner: 1, team: 1, nextMatch: 1 }));
  await page.waitForSelector('.mw-results-dialog .mw-res-next', WAIT);
  assert.match(await text(page, '.mw-results-dialog .mw-res-next'), /^Next match (in 1 s|starting…)$/);
  // The line follows the clock by itself, with no new message.
  await page.waitForFunction(() => document.querySelector('.mw-results-dialog .mw-res-next')?.textContent === 'Next match starting…', null, WAIT);
  await page.keyboard.press('Escape');
  await page.waitForSelector('.mw-results-dialog', { state: 'detached', ...WAIT });
  assert.equal(await page.locator('.res-panel.hidden').count(), 1);
});

test('with a stay so far, the painted "Your stay" opens it over the results and "Back to the tavern" leaves', async (t) => {
  const page = await playing(t, 'classic');
  await page.waitForFunction(() => performance.getEntriesByType('resource').some((e) => e.name.includes('/mw-art/results/layout.json')), null, WAIT);
  // A running snapshot of the stay, as the server sends it during a stay.
  suite.game.session.send(stayWrapup({ flags: 1 }), ...ended());
  await page.waitForSelector('.mw-results-dialog button.res-your-stay:not([disabled])', WAIT);
  assert.equal(await page.locator('.mw-results-dialog button.res-your-stay').getAttribute('title'), 'Your stay so far');
  await page.click('.mw-results-dialog button.res-your-stay');
  await page.waitForSelector('.wrapup-panel', WAIT);
  assert.match(await text(page, '.wrapup-panel h2'), /^Your stay so far$/);
  assert.deepEqual(await page.locator('.wrapup-panel button').allInnerTexts(), ['Back to the tavern', 'Back to the results']);
  await page.click('.wrapup-panel button.primary');
  await page.waitForSelector('.wrapup-panel', { state: 'detached', ...WAIT });
  assert.equal(await page.locator('.mw-results-dialog').count(), 1, 'the results are still there');
  await page.click('.mw-results-dialog button.res-back-tavern');
  await suite.game.session.atLeast('exitWorld', 1, MSGS);
  await page.waitForSelector('.mw-tavern[data-place="tavern"]', WAIT);
  assert.equal(await page.evaluate(() => document.body.classList.contains('playing')), false);
});

test('in the classic style without the results art the plain panel shows', async (t) => {
  art.hidden = ['/mw-art/results'];
  const page = await playing(t, 'classic');
  suite.game.session.send(...ended());
  await page.waitForSelector('.res-panel:not(.hidden) h2.res-title', WAIT);
  assert.equal(await page.locator('.mw-results-dialog').count(), 0);
  assert.equal(await text(page, '.res-panel .res-title'), 'CINDER VOW HAS TRIUMPHED!');
});

// The boxes of the top column that show, top to bottom, and whether any two
// overlap; the top bar's box beside them.
function topColumn(page) {
  return page.evaluate(() => {
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { name: el.classList[0], left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const col = document.querySelector('.hud-topcol');
    const shown = [...col.children].filter((el) => getComputedStyle(el).display !== 'none' && el.getBoundingClientRect().height > 0).map(box);
    const overlap = shown.some((a, i) => shown.slice(i + 1).some((b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom));
    return { col: box(col), shown, overlap, bar: box(document.querySelector('#hud-top-text')), width: innerWidth };
  });
}

test('the status box, the match banner and the Escort bar stack in the top column, centred or at the top left', async (t) => {
  const page = await playing(t);
  suite.game.session.send(matchStats({ state: 2, remaining: 45, players: players() }));
  suite.game.session.send(escortState({ event: 1, attackers: 1, defenders: 2, x: 400, y: 300 }));
  const three = () => ['.match-hud', '.match-banner', '.escort-hud'].every((s) => {
    const el = document.querySelector(`.hud-topcol > ${s}`);
    return el && getComputedStyle(el).display !== 'none' && el.getBoundingClientRect().height > 0;
  });
  await page.waitForFunction(three, null, WAIT);
  const centred = await topColumn(page);
  assert.deepEqual(centred.shown.map((b) => b.name), ['match-hud', 'match-banner', 'escort-hud']);
  assert.equal(centred.overlap, false, JSON.stringify(centred.shown));
  for (const [a, b] of [[0, 1], [1, 2]]) assert.ok(centred.shown[b].top >= centred.shown[a].bottom, 'each below the one before');
  assert.ok(Math.abs((centred.col.left + centred.col.right) / 2 - centred.width / 2) < 2, 'centred');

  // At the top left: 12 pixels in, clear of the top bar, still stacked.
  await page.evaluate(() => localStorage.setItem('vq.hud.matchInfoPos', 'left'));
  await page.waitForFunction(() => document.body.classList.contains('mi-left')
    && Math.abs(document.querySelector('.hud-topcol').getBoundingClientRect().left - 12) < 1, null, WAIT);
  const left = await topColumn(page);
  assert.equal(left.overlap, false, JSON.stringify(left.shown));
  assert.ok(left.col.top >= left.bar.bottom + 5.5, `below the top bar: ${left.col.top} vs ${left.bar.bottom}`);
  assert.deepEqual(left.shown.map((b) => b.name), ['match-hud', 'match-banner', 'escort-hud']);
  assert.ok(left.shown.every((b) => b.left >= 11.5), 'every box inside the column');
});
