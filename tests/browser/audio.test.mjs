// Sound in the real front end: the sound hint, playing a listed recording,
// the report of a sound that has no replacement, and the music of the places,
// against the fake game server's lists and tone recordings.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite } from './harness.mjs';
import { OPEN_BY_FETCH, openPage as openTestPage } from './gamePage.mjs';
import { startFakeServer } from '../fake-server/server.mjs';
import { accountRoutes, audioRoutes, characterSlots, ticketSignIn, worlds } from '../fake-server/scripts.mjs';
import { tavernHandlers, tavernState } from '../fake-server/tavern.mjs';

const HINT = 'Click anywhere to enable sound';
const ODDITY_REPORT = 'sound: Oddity.wav plays silence (no replacement; the original is never played)';

const state = {};
// The host's Discord sign-in opens its start page with a fetch.
const suite = gameSuite(async () => {
  const game = await startFakeServer({
    routes: {
      ...accountRoutes(state),
      ...audioRoutes({
        table: [
          { id: 20, file: 'Heal.wav', volume: 5, label: 'Heal' },
          { id: 500, file: 'Oddity.wav', volume: 5, label: 'Oddity' },
        ],
        sounds: { 'Heal.wav': { seconds: 0.3, frequency: 660 } },
        music: {
          Menu: { seconds: 1, frequency: 220 },
          Chat: { seconds: 1, frequency: 330 },
          ResultsWin: { seconds: 1, frequency: 440, channels: 2 },
        },
      }),
    },
  });
  const signIn = ticketSignIn(state, { username: 'alice', anyPassword: true });
  game.handle('authenticate', signIn);
  game.handle('requestCharacterInSlot', characterSlots({ 2: { name: 'Mira', class: 2, level: 7 } }));
  game.handle('enterWorld', worlds());
  // The tavern is built on the arena list: this server has no arena open.
  const list = tavernHandlers(tavernState());
  game.handle('requestAllArenas', list.requestAllArenas);
  game.handle('requestArenaStatus', list.requestArenaStatus);
  return game;
}, OPEN_BY_FETCH);

// A fresh page with no interface chosen and the sound on.
const openPage = (t) => openTestPage(suite.browser, t, { ui: null, sound: true });

const audio = (page, fn, arg) => page.evaluate(fn, arg);

// A click somewhere on the page: the first gesture.
const gesture = (page) => page.mouse.click(3, 3);

test('at boot the sound hint shows (no audio context before a gesture); the first click hides it', async (t) => {
  const page = await openPage(t);
  await page.goto(suite.origin.url);
  const hint = page.locator('.audio-hint');
  await hint.waitFor({ state: 'visible' });
  assert.equal(await hint.textContent(), HINT);
  assert.equal(await hint.getAttribute('role'), 'status');
  assert.equal(await audio(page, () => window.vqApp.audio.state()), 'none');

  await gesture(page);
  await hint.waitFor({ state: 'hidden' });
  assert.equal(await audio(page, () => window.vqApp.audio.state()), 'running');
  // The sign-in screen's song starts with the context.
  await page.waitForFunction(() => window.vqApp.audio.overridePlaying?.key === 'Menu');
});

test('a listed sound plays from its recording; a sound with no replacement is reported once', async (t) => {
  const page = await openPage(t);
  const infos = [];
  page.on('console', (m) => {
    if (m.type() === 'info') infos.push(m.text());
  });
  await page.goto(suite.origin.url);
  await page.waitForFunction(() => window.vqApp?.audio.def(20) !== undefined, null, { timeout: 10000 });
  await gesture(page);
  await page.waitForFunction(() => window.vqApp.audio.state() === 'running');

  await audio(page, () => window.vqApp.audio.play(20));
  await page.waitForFunction(() => window.vqApp.audio.stats.started >= 1);
  const after = await audio(page, () => ({
    played: window.vqApp.audio.played,
    decoded: window.vqApp.audio.stats.decoded,
    from: window.vqApp.audio.soundFrom.get('heal.wav'),
    fetched: window.vqApp.audio.soundFetched,
  }));
  assert.deepEqual(after.played, [20]);
  assert.equal(after.decoded, 1);
  assert.equal(after.from, 'override');
  assert.match(after.fetched[0], /^\/art\/sounds\/Heal\.[0-9a-f]{12}\.ogg$/);

  // The answer, not the request: the server has the report once it answered.
  const reported = page.waitForResponse((r) => r.url().endsWith('/api/client-error'));
  await audio(page, () => window.vqApp.audio.play(500));
  const response = await reported;
  assert.equal(response.status(), 204);
  assert.equal(JSON.parse(response.request().postData()).message, ODDITY_REPORT);
  await audio(page, () => {
    window.vqApp.audio.play(500);
    window.vqApp.audio.play(20);
  });
  await page.waitForFunction(() => window.vqApp.audio.stats.started >= 2);
  assert.deepEqual(infos.filter((text) => text === ODDITY_REPORT), [ODDITY_REPORT]);
  assert.equal(await audio(page, () => window.vqApp.audio.soundFrom.get('oddity.wav')), 'silent');
  assert.deepEqual(state.reports.filter((r) => r.message === ODDITY_REPORT).length, 1);
});

// Records what the page schedules on every audio parameter.
function recordParams() {
  const log = new WeakMap();
  window.paramLog = (param) => log.get(param) ?? [];
  for (const name of ['setValueAtTime', 'linearRampToValueAtTime', 'setTargetAtTime']) {
    const original = AudioParam.prototype[name];
    AudioParam.prototype[name] = function record(...args) {
      if (!log.has(this)) log.set(this, []);
      log.get(this).push([name, ...args]);
      return original.apply(this, args);
    };
  }
}

test('the lobby song starts with the first click; a results song crossfades in over 2.5 seconds', async (t) => {
  const page = await openPage(t);
  await page.addInitScript(recordParams);
  await page.goto(suite.origin.url);
  assert.ok(await page.evaluate(async () => (await fetch('/__desktop/sign-in', { method: 'POST' })).ok), 'the host signed in');
  await page.reload();
  // Sign in and walk to the tavern without a gesture: no key, no pointer.
  await page.waitForSelector('form.login-form input[name="username"]');
  await page.$eval('input[name="username"]', (el) => { el.value = 'alice'; });
  await page.$eval('input[name="password"]', (el) => { el.value = 'pw'; });
  await page.$eval('form.login-form', (form) => form.requestSubmit());
  await page.waitForSelector('[data-place="study"]');
  await page.$eval('[data-place="study"] .mw-card[data-slot="2"] button.mw-card-play', (button) => button.click());
  await page.waitForSelector('[data-place="tavern"]');
  await page.locator('.audio-hint').waitFor({ state: 'visible' });
  assert.deepEqual(await audio(page, () => [window.vqApp.audio.state(), window.vqApp.audio.song()]), ['none', '']);

  await gesture(page);
  await page.waitForFunction(() => window.vqApp.audio.overridePlaying?.key === 'Chat');
  assert.equal(await audio(page, () => window.vqApp.audio.song()), 'Chat');
  assert.equal(await audio(page, () => window.vqApp.audio.musicSource), 'override');

  await audio(page, () => {
    window.lobbyTrack = window.vqApp.audio.overridePlaying;
    window.vqApp.audio.music({ name: 'ResultsWin', gain: 0.375, override: true });
  });
  await page.waitForFunction(() => window.vqApp.audio.overridePlaying?.key === 'ResultsWin');
  const fades = await audio(page, () => {
    const steps = (param) => window.paramLog(param).map(([kind, value, at]) => ({ kind, value, at }));
    return { incoming: steps(window.vqApp.audio.overridePlaying.gain.gain), outgoing: steps(window.lobbyTrack.gain.gain) };
  });
  const [set, rampIn] = fades.incoming.slice(-2);
  assert.deepEqual([set.kind, set.value, rampIn.kind, rampIn.value], ['setValueAtTime', 0, 'linearRampToValueAtTime', 1]);
  assert.ok(Math.abs(rampIn.at - set.at - 2.5) < 1e-6, `the song fades in over ${rampIn.at - set.at} s`);
  const [hold, rampOut] = fades.outgoing.slice(-2);
  assert.deepEqual([hold.kind, rampOut.kind, rampOut.value], ['setValueAtTime', 'linearRampToValueAtTime', 0]);
  assert.ok(Math.abs(rampOut.at - hold.at - 2.5) < 1e-6, `the lobby song fades out over ${rampOut.at - hold.at} s`);
  assert.equal(await audio(page, () => window.vqApp.audio.stats.songs), 2);
});
