// The arena's HUD appearance settings in a real page: options rows that
// follow changes made elsewhere, the team colours on the page's root, the
// order emblems, and text that must never become markup.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite, EVIL } from './kitPage.mjs';
import { tinyPng } from './fixtures/screenArt.mjs';

const suite = kitSuite();
const MODULE = '/__kit/src/app/display/hudSettings.js';

test('each options row follows a change made elsewhere, and writes its own', async (t) => {
  const page = await suite.open(t);
  await page.evaluate(async (path) => {
    const s = await import(path);
    window.hud = s;
    window.rows = { team: s.teamRows(), exp: s.expNumbersRow(), roster: s.rosterRow('P'), dark: s.reduceDarkRow() };
    for (const row of Object.values(window.rows)) document.body.append(row.el);
  }, MODULE);
  const selects = page.locator('select.hud-opt-select');
  assert.deepEqual(await selects.evaluateAll((all) => all.map((el) => el.getAttribute('aria-label'))),
    ['Team colours', 'Team marks', 'Ally health bars', 'Experience numbers', 'Player list']);
  const values = () => page.evaluate(() => ({
    selects: [...document.querySelectorAll('select.hud-opt-select')].map((el) => el.value),
    dark: document.querySelector('input.hud-opt-check').checked,
  }));
  assert.deepEqual(await values(), { selects: ['normal', 'on', 'votaries', 'hover', 'auto'], dark: false });

  await page.evaluate(() => {
    window.hud.saveTeamLook({ mode: 'allies', marks: false, allyBars: 'off' });
    window.hud.expNumbersSetting.save('always');
    window.hud.rosterSetting.save(window.hud.rosterSetting.read() === 'auto' ? 'dead' : 'full');
    window.hud.reduceDarkSetting.save(true);
  });
  assert.deepEqual(await values(), { selects: ['allies', 'off', 'off', 'always', 'dead'], dark: true });

  await page.selectOption('select[aria-label="Player list"]', 'hidden');
  await page.selectOption('select[aria-label="Team marks"]', 'on');
  await page.uncheck('input.hud-opt-check');
  assert.deepEqual(await page.evaluate(() => ({
    roster: localStorage.getItem('vq.hud.roster'),
    marks: localStorage.getItem('vq.teamMarks'),
    dark: localStorage.getItem('vq.view.reduceDark'),
    look: window.hud.teamLook(),
  })), { roster: 'hidden', marks: '1', dark: '0', look: { mode: 'allies', marks: true, allyBars: 'off' } });

  // A disposed row no longer follows its setting.
  await page.evaluate(() => {
    window.rows.roster.dispose();
    window.hud.rosterSetting.save('full');
  });
  assert.equal(await page.inputValue('select[aria-label="Player list"]'), 'hidden');
  assert.equal(await page.locator('select[aria-label="Player list"]').evaluate((el) => el.closest('.hud-opt-row').title),
    'The player list at the top right (P cycles it)');
});

test('the tavern shows only the team colours row', async (t) => {
  const page = await suite.open(t);
  const labels = await page.evaluate(async (path) => {
    const { teamRows } = await import(path);
    const group = teamRows({ tavern: true });
    return [...group.el.querySelectorAll('select')].map((el) => el.getAttribute('aria-label'));
  }, MODULE);
  assert.deepEqual(labels, ['Team colours']);
});

test('"Allies & enemies" in a free for all marks the page for ally 0', async (t) => {
  const page = await suite.open(t);
  await page.evaluate(async (path) => {
    const s = await import(path);
    s.applyTeamColours({ ffa: true, team: 0 });
    document.body.append(s.teamRows().el);
  }, MODULE);
  const root = () => page.evaluate(() => ({ ...document.documentElement.dataset }));
  assert.equal((await root()).teamColours, undefined);
  await page.selectOption('select[aria-label="Team colours"]', { label: 'Allies & enemies' });
  const marked = await root();
  assert.equal(marked.teamColours, 'allies');
  assert.equal(marked.ally, '0');
  assert.equal(marked.ffa, '1');
  await page.selectOption('select[aria-label="Team colours"]', 'normal');
  const cleared = await root();
  assert.deepEqual([cleared.teamColours, cleared.ally, cleared.ffa], [undefined, undefined, undefined]);
});

test('names and titles made of markup show as text', async (t) => {
  const page = await suite.open(t);
  const got = await page.evaluate(async ([path, rowsPath, evil]) => {
    const { rosterRow } = await import(path);
    const { selectRow } = await import(rowsPath);
    const roster = rosterRow(evil);
    let value = 'a';
    const own = selectRow({
      label: evil,
      title: evil,
      options: [{ id: 'a', label: evil }],
      read: () => value,
      save: (v) => { value = v; },
      subscribe: () => () => {},
    });
    document.body.append(roster.el, own.el);
    return {
      rosterTitle: roster.el.title,
      label: own.el.querySelector('.hud-opt-label').textContent,
      option: own.el.querySelector('option').textContent,
      aria: own.el.querySelector('select').getAttribute('aria-label'),
      images: document.querySelectorAll('img').length,
      pwned: window.__pwned,
    };
  }, [MODULE, '/__kit/src/app/display/optionRows.js', EVIL]);
  assert.deepEqual(got, {
    rosterTitle: `The player list at the top right (${EVIL} cycles it)`,
    label: EVIL,
    option: EVIL,
    aria: EVIL,
    images: 0,
    pwned: undefined,
  });
});

test('an order emblem becomes a one-colour silhouette once loaded; a missing one stays absent', async (t) => {
  const page = await suite.open(t);
  await page.route('**/mw/orders/**', (route) => {
    if (route.request().url().endsWith('/cinder-motif-mono-24.png')) {
      return route.fulfill({ status: 200, contentType: 'image/png', body: tinyPng(6, 4, [200, 10, 10, 255]) });
    }
    return route.fulfill({ status: 404, body: '' });
  });
  const veilAnswered = page.waitForResponse((r) => r.url().endsWith('/veil-motif-mono-24.png'));
  const first = await page.evaluate(async (path) => {
    const s = await import(path);
    window.hud = s;
    return [s.orderEmblem(1, '#00ff00'), s.orderEmblem(2), s.orderEmblem(0)].map((e) => e === undefined);
  }, MODULE);
  assert.deepEqual(first, [true, true, true]);
  await page.waitForFunction(() => window.hud.orderEmblem(1, '#00ff00') !== undefined);
  const drawn = await page.evaluate(() => {
    const canvas = window.hud.orderEmblem(1, '#00ff00');
    return { size: [canvas.width, canvas.height], pixel: [...canvas.getContext('2d').getImageData(2, 2, 1, 1).data] };
  });
  assert.deepEqual(drawn, { size: [6, 4], pixel: [0, 255, 0, 255] });
  // The failed emblem was asked for; its failure leaves no emblem.
  assert.equal((await veilAnswered).status(), 404);
  assert.equal(await page.evaluate(() => window.hud.orderEmblem(2)), undefined);
});

test('reduced motion follows the system preference', async (t) => {
  const page = await suite.open(t);
  await page.emulateMedia({ reducedMotion: 'reduce' });
  assert.equal(await page.evaluate(async (path) => (await import(path)).prefersReducedMotion(), MODULE), true);
  await page.emulateMedia({ reducedMotion: 'no-preference' });
  assert.equal(await page.evaluate(async (path) => (await import(path)).prefersReducedMotion(), MODULE), false);
});
