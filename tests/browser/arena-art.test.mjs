// The arena's art on entry and afterwards, end to end: the real front end
// served by mw-test-origin and the fake game server with the test arena's
// files and art. A refused pack never stops the entry: the loading panel
// says some art could not load and the arena is drawn; once in the arena
// the art-retry ticker keeps asking, and the pack arrives once it is served
// again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SHRINE_PACK_URL } from '../fake-server/arena.mjs';
import { audioRoutes } from '../fake-server/scripts.mjs';
import { musicCredits } from '../../web/src/app/audio/musicCredits.js';
import { arenaSummary, summaryTeam, tavernArena, tavernState } from '../fake-server/tavern.mjs';
import { WAIT, answerLeave, arenaSuite, framesPass, toTavern } from './arenaPage.mjs';
import { PACK_PREFETCH_TIMES } from '../../web/src/app/shell/artPrefetchTable.js';
import { ART_TICK_MS } from '../../web/src/app/arena/view/artReadinessTable.js';
import { RETRY_BACKOFF_MS } from '../../web/engine/src/art/artManifestsTable.js';

const MALE_PACK = '/art/body-male.mwb.gz';
const PARTIAL = 'Some arena art could not load - the original is drawn there';

// Every track is served, so that no music report takes the error reports'
// turn before the art's.
const tracks = musicCredits.flatMap((c) => [c.key, ...(c.also ?? [])]);
const suite = arenaSuite({
  routes: audioRoutes({ music: Object.fromEntries(tracks.map((key) => [key, {}])) }),
  tavern: () => tavernState({
    arenas: [tavernArena(5, 'Ring of Stones', 7, { players: 1 })],
    summaries: [arenaSummary(5, { teams: [summaryTeam({ players: 1, bots: 2 }), summaryTeam({ bots: 3 }), summaryTeam()] })],
  }),
});
const { site } = suite;

// A fresh page that records the loading snapshots with the panel's art line;
// page errors fail the test, console lines gather in `page.logs`.
function openPage(t) {
  return suite.openPage(t, {
    init: () => {
      window.loadingSeen = [];
      addEventListener('vq-loading', (e) => {
        const line = document.querySelector('.arena-loading .al-art');
        window.loadingSeen.push({ ...e.detail, artLine: line && !line.hidden ? line.textContent : undefined });
      });
    },
  });
}

// Into the arena as far as its first drawn frame: the loading panel may
// still be holding for the art that was refused.
async function enter(page) {
  await toTavern(page, suite.origin.url);
  await page.click('.panel.arena[data-arena="5"]');
  await page.click('button.enter-arena');
  await page.waitForFunction(() => window.vqGame?.presented > 0).catch((e) => { throw new Error(`${e.message}\n${page.logs.join('\n')}`); });
}

test('a refused body pack shows the partial-failure line and the arena is still drawn', async (t) => {
  const page = await openPage(t);
  site.refuse(MALE_PACK, 503);
  await enter(page);
  const seen = await page.evaluate(() => window.loadingSeen);
  const failed = seen.filter((s) => s.art?.failed);
  assert.ok(failed.length > 0, 'the art summary reported a failure');
  assert.ok(seen.some((s) => s.artLine === PARTIAL), `panel art lines: ${[...new Set(seen.map((s) => s.artLine))].join(' | ')}`);
  assert.ok(site.wasAsked('/art/shrine.json'), 'the shrine was fetched during the entry');
  assert.equal(await page.evaluate(() => window.vqApp.place), 'arena');
  const shown = await page.evaluate(() => !document.getElementById('view').classList.contains('hidden'));
  assert.ok(shown);
});

test('the art-retry ticker says it is trying again, and the pack arrives once served again', async (t) => {
  const page = await openPage(t);
  const artLines = () => page.logs.filter((l) => l.startsWith('[art] trying again'));
  site.refuse(MALE_PACK, 503);
  await enter(page);
  assert.deepEqual(await page.evaluate(() => window.vqGame.bodies.ready.includes('male')), false);
  await page.waitForFunction(() => window.vqGame.bodies.failed.includes('male'));
  // The ticker's line reaches the console within its first back-offs.
  const deadline = Date.now() + 15000;
  while (!artLines().some((l) => l.includes('mage bodies'))) {
    assert.ok(Date.now() < deadline, `no "[art] trying again" line; seen: ${artLines().join(' / ')}`);
    await page.waitForEvent('console', { timeout: 15000 });
  }
  site.allow(MALE_PACK);
  await page.waitForFunction(() => window.vqGame.bodies.ready.includes('male'), undefined, { timeout: 20000 });
  const status = await page.evaluate(() => window.vqGame.artStatus);
  assert.ok(status.bodies.ready.includes('male'));
});

test("with HD bodies on the server and the character detail at Medium, the arena asks for each present mage's own 2x pack and holds it for its bodies", async (t) => {
  site.offerHd();
  const page = await suite.openPage(t, { init: () => localStorage.setItem('vq.view.bodyDetail', 'medium') });
  await enter(page);
  const hd = () => page.evaluate(() => window.vqGame.artStatus.hdBodies);
  await page.waitForFunction(() => window.vqGame.artStatus.hdBodies.ready.length > 0, undefined, WAIT)
    .catch(async (e) => { throw new Error(`${e.message}; HD bodies: ${JSON.stringify(await hd())}`); });
  const state = await hd();
  assert.equal(state.tier, 2);
  assert.deepEqual(Object.keys(state.failed), []);
  const ready = await page.evaluate(() => window.vqGame.bodies.ready);
  assert.ok(state.ready.every((key) => ready.includes(key.replace(/-2x$/, ''))), `${state.ready} beside the 1x ${ready}`);
  assert.ok(state.ready.every((key) => site.wasAsked(site.hdPackUrl(key))), 'each came from the server');
  const asked = suite.game.requests.map((r) => r.url).filter((url) => url.endsWith('.mwh.gz'));
  assert.ok(asked.every((url) => /^\/art\/(male|female)-2x\.mwh\.gz$/.test(url)), `only the mages' own 2x packs: ${asked}`);
});

test('a pack that does not load reaches the error reports once, saying what is missing', async (t) => {
  const page = await openPage(t);
  site.refuse(SHRINE_PACK_URL, 503);
  const isArtReport = (r) => r.url().endsWith('/api/client-error') && (r.postData() ?? '').includes('[art]');
  const reports = [];
  page.on('request', (r) => { if (isArtReport(r)) reports.push(JSON.parse(r.postData()).message); });
  await enter(page);
  // The report may come during the entry or after it; the wait starts once
  // in, as an entry on a loaded machine can take most of a wait begun before.
  if (!reports.length) await page.waitForRequest(isArtReport, WAIT).catch((e) => { throw new Error(`${e.message}; all: ${suite.game.requests.filter((r) => r.url.startsWith('/api/client-error')).map((r) => r.body).join(' / ')}`); });
  assert.match(reports[0], /^\[art\] the Keystone shrine pack did not load \(.*503.*\)/);
  // Every frame meets the missing shrine again; the report is not repeated.
  await framesPass(page, 30);
  assert.equal(reports.length, 1, reports.join(' / '));
});

test('after leaving the arena the page asks for no arena art, though the spell effects never loaded', async (t) => {
  const page = await openPage(t);
  // The spell-effect packs are not served here: the arena keeps trying them.
  await enter(page);
  await page.waitForFunction(() => window.vqGame.artStatus.spellFx === 'failed', null, WAIT);
  await page.click('button.arena-gear');
  await page.click('.arena-menu button.arena-leave');
  await answerLeave(page);
  await page.waitForSelector('.panel.arena[data-arena]', WAIT);
  const art = () => suite.game.requests.filter((r) => r.url.startsWith('/art/')).map((r) => r.url);
  const before = art().length;
  // Longer than the background prefetcher's delay and the ticker's first
  // back-off: either would have asked by then.
  const span = PACK_PREFETCH_TIMES.delayMs + RETRY_BACKOFF_MS[0] + 2 * ART_TICK_MS;
  await page.evaluate((ms) => new Promise((resolve) => { setTimeout(resolve, ms); }), span);
  assert.deepEqual(art().slice(before), []);
});

