// The feats panel of another player in a real page: its guild card, its
// join strip (an "ffa" join at once; the choices, refusals and a failed join)
// and an Arch Magus answer. The page builds the panel from the front end's
// own modules with a stand-in client and join source.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite, EVIL } from './kitPage.mjs';

const suite = kitSuite();

// Opens the feats panel for `name` with a client whose feats answer is
// `answer` and, when `view` is given, a join source over that view. What
// the client and the source are asked lands in `window.calls`.
async function openPanel(page, { name = 'Zed', answer, view, guildInfo }) {
  await page.evaluate(async ({ name, answer, view, guildInfo }) => {
    const { FeatsPanel } = await import('/__kit/src/app/feats/featsPanel.js');
    window.calls = [];
    const client = {
      guildInfo,
      guildOf: () => undefined,
      feats: async (who) => {
        window.calls.push(['feats', who]);
        return answer;
      },
    };
    const join = view && ((close) => ({
      name,
      view: () => view,
      join: async (byte) => {
        window.calls.push(['join', byte, document.querySelector('.feats-panel') ? 'panel open' : 'panel closed']);
      },
      close: () => {
        window.calls.push(['close']);
        close();
      },
    }));
    FeatsPanel(client, { who: { name }, join, onClose: () => window.calls.push(['onClose']) });
  }, { name, answer, view, guildInfo });
  await page.waitForFunction(() => document.querySelector('.feats-panel h2')?.textContent !== 'Feats');
}

const answerOf = (fields) => ({ slot: 255, flags: 0, class: 1, level: 20, name: 'Zed', accountEarned: 0, accountTotal: 0, backfilled: 0, rows: [], ...fields });
const row = (id, fields = {}) => ({ id, name: id, description: `About ${id}.`, icon: 'rune:ar', category: 0, tier: 1, flags: 0, class: 255, at: 0, value: 1, target: 5, ...fields });

test('another player\'s feats: the guild-mate card, and a join strip whose only choice is "ffa" joins on the first click', async (t) => {
  const page = await suite.open(t);
  const member = { name: 'zed', level: 20, class: 1, leader: false, experience: 4500, kills: 12, botKills: 3, deaths: 2, raises: 0, wins: 4, matches: 6, hours: 12.4 };
  await openPanel(page, {
    answer: answerOf({ rows: [row('Kill 5')] }),
    view: { where: `In ${EVIL} (free for all)`, show: true, reason: '', choices: [{ kind: 'ffa', label: 'Join', byte: 7 }], hint: '' },
    guildInfo: { mine: { name: 'Iron Wolves', tag: 'IRW', archived: false, members: [member] } },
  });
  assert.equal(await page.textContent('.feats-panel h2'), 'Feats of Zed');
  assert.equal(await page.textContent('.feats-guild'), 'Guild: Iron Wolves [IRW]Guild-mate: level 20 Runewright · 4,500 exp · 12 kills (3 bots) · 2 deaths · 0 raises · 4 wins of 6 matches · 12 h played');
  assert.equal(await page.textContent('.join-where'), `In ${EVIL} (free for all)`);
  assert.equal(await page.getAttribute('.join-button', 'title'), 'Join Zed\'s arena');
  await page.click('.join-button');
  await page.waitForFunction(() => window.calls.some((c) => c[0] === 'join'));
  assert.deepEqual(await page.evaluate(() => window.calls), [['feats', { name: 'Zed' }], ['close'], ['onClose'], ['join', 7, 'panel closed']]);
  assert.equal(await page.locator('.join-choice').count(), 0, 'no choices were offered');
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});

test('an Arch Magus answer shows no feats and no counts, even with rows', async (t) => {
  const page = await suite.open(t);
  await openPanel(page, { name: 'Ozma', answer: answerOf({ name: 'Ozma', flags: 2, class: 4, level: 50, rows: [row('a', { flags: 1, at: 1_770_000_000 }), row('b')] }) });
  assert.equal(await page.textContent('.feats-panel h2'), 'Feats of Ozma');
  assert.equal(await page.textContent('.feats-status'), 'Level 50 Arch Magus · no Feats');
  assert.equal(await page.textContent('.feats-body'), 'An Arch Magus earns no Feats: its matches and fights are not counted.');
  assert.equal(await page.locator('.feat-row, .feat-tile, .feat-card, .feat-category').count(), 0);
  assert.deepEqual(await page.$$eval('.feats-filter', (els) => els.map((e) => e.getAttribute('title'))), [null, null, null]);
  assert.equal(await page.locator('.feats-guild').isHidden(), true, 'no guild is known for Ozma');
  assert.equal(await page.locator('.join-strip').count(), 0, 'no join source, no strip');
  assert.doesNotMatch(await page.textContent('.feats-panel'), /null/);
});

test('the join strip: a refusal, a redraw on the next tick only when the view changed, the choices and a failed join', async (t) => {
  const page = await suite.open(t);
  await page.evaluate(async () => {
    const { joinStrip } = await import('/__kit/src/app/feats/joinStrip.js');
    const choices = [
      { kind: 'fair', label: 'Fair', byte: 0 }, { kind: 'order', label: 'Cinder', byte: 1, default: true },
      { kind: 'order', label: 'Veil', byte: 2 }, { kind: 'order', label: 'Reed', byte: 3, disabled: 'Reed is full.' },
    ];
    window.view = { where: 'In Fen (orders)', show: true, reason: 'The match is ending.', choices, hint: 'Fair puts you where you are needed.' };
    window.calls = [];
    const timers = { setInterval: (fn) => { window.tick = fn; return 1; }, clearInterval: () => {} };
    const source = {
      name: 'Zed',
      view: () => window.view,
      join: async (byte) => {
        window.calls.push(['join', byte]);
        throw new Error('That arena has closed.');
      },
      close: () => window.calls.push(['close']),
    };
    document.body.append(joinStrip(source, { timers }));
  });
  const join = page.locator('.join-button');
  assert.equal(await join.isDisabled(), true);
  assert.equal(await join.getAttribute('title'), 'Join: The match is ending.');
  assert.equal(await page.textContent('.join-reason'), ' The match is ending.');

  // An unchanged view leaves the strip's elements as they are.
  await page.evaluate(() => { window.before = document.querySelector('.join-button'); window.tick(); });
  assert.equal(await page.evaluate(() => window.before === document.querySelector('.join-button')), true);
  await page.evaluate(() => { window.view = { ...window.view, reason: '' }; window.tick(); });
  assert.equal(await join.isDisabled(), false);
  assert.equal(await join.getAttribute('title'), 'Join Zed\'s arena');
  assert.equal(await page.locator('.join-reason').count(), 0);
  assert.equal(await page.textContent('.join-strip'), 'In Fen (orders) Join');

  await join.click();
  const choices = () => page.$$eval('.join-choice', (els) => els.map((e) => [e.textContent, e.className.includes('primary'), e.disabled, e.title]));
  assert.equal(await page.textContent('.join-strip'), 'In Fen (orders) Fair Cinder Veil Reed Reed is full. CancelFair puts you where you are needed.');
  assert.deepEqual(await choices(), [
    ['Fair', false, false, 'Fair: the order with the fewest players (then the fewest bodies)'],
    ['Cinder', true, false, 'Cinder'], ['Veil', false, false, 'Veil'], ['Reed', false, true, 'Reed'],
  ]);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Cinder', 'the default choice has the focus');
  assert.equal(await page.textContent('.join-refusal'), ' Reed is full.');
  assert.equal(await page.textContent('.join-hint'), 'Fair puts you where you are needed.');
  await page.click('.join-cancel');
  assert.equal(await page.locator('.join-choice').count(), 0);

  // Without a default the fair choice takes the focus.
  await page.evaluate(() => {
    window.view = { ...window.view, choices: window.view.choices.map(({ default: _, ...c }) => c) };
    window.tick();
  });
  await join.click();
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Fair');
  await page.click('.join-choice:text("Veil")');
  await page.waitForSelector('.join-error');
  assert.equal(await page.textContent('.join-error'), 'That arena has closed.');
  assert.deepEqual(await page.evaluate(() => window.calls), [['close'], ['join', 2]]);
  assert.equal(await page.locator('.join-choice').count(), 0, 'the choices closed');
  assert.equal(await join.isDisabled(), false, 'the strip may join again');
});

test('a painted card whose first build fails stops its join strip and lets go of its keys and its stage', async (t) => {
  const page = await suite.open(t);
  const got = await page.evaluate(async () => {
    const { GrimoireScreen } = await import('/__kit/src/app/grimoire/grimoireScreen.js');
    // What is left running: the intervals not cleared, and the document's
    // key and the window's resize listeners not removed, since the card began.
    const intervals = new Set();
    const { setInterval: set, clearInterval: clear } = window;
    window.setInterval = (...args) => {
      const id = set(...args);
      intervals.add(id);
      return id;
    };
    window.clearInterval = (id) => {
      intervals.delete(id);
      clear(id);
    };
    const listening = (target, type) => {
      const fns = new Set();
      const add = target.addEventListener;
      const remove = target.removeEventListener;
      target.addEventListener = function listen(t, fn, options) {
        if (t === type) fns.add(fn);
        return add.call(this, t, fn, options);
      };
      target.removeEventListener = function unlisten(t, fn, options) {
        if (t === type) fns.delete(fn);
        return remove.call(this, t, fn, options);
      };
      return fns;
    };
    const keys = listening(document, 'keydown');
    const resizes = listening(window, 'resize');
    // A host that breaks once the research tab is drawn.
    const host = {
      account: 'acct', name: 'Zed', isAdmin: false, record: { keys: [], levels: [] }, slotCount: 0, known: () => [], canCast: () => false,
      get lists() { throw new Error('no spell lists'); },
    };
    const join = {
      name: 'Zed', view: () => ({ where: 'In Fen (orders)', show: true, reason: '', choices: [], hint: '' }), join: async () => {}, close: () => {},
    };
    let error = '';
    try {
      await GrimoireScreen(host, 'research', { join, overlay: true });
    } catch (e) {
      error = e.message;
    }
    return { error, intervals: intervals.size, keys: keys.size, resizes: resizes.size };
  });
  assert.deepEqual(got, { error: 'no spell lists', intervals: 0, keys: 0, resizes: 0 });
});
