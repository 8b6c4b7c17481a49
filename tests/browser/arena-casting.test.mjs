// Casting in the fixture arena against the fake game server, with a mage of
// another order standing ahead: the cast goes out right after a forced move
// report, the server's refusal frees the next cast, running refuses with one
// toast and one log line, the spell bar shows the readied spells, and a
// held cast key repeats the cast. Each step waits on the server's messages,
// the page's state or its animation frames, never on a clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { hudArenaHandlers, progress, vitals } from '../fake-server/hud.mjs';
import { OTHER_ID, walkPath } from '../fake-server/remotes.mjs';
import { castAnswers } from '../fake-server/casting.mjs';
import { MSGS, WAIT, arenaSuite, framesPass, recordToasts } from './arenaPage.mjs';

// Straight ahead of a player of the first order at the spawn.
const AHEAD = Object.freeze({ x: 160, y: 400 });
// The fixture's spell 10 is a projectile at the first place of list 1.
const KEYS = [10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0].map((spell) => ({ spell }));

let casts;
const arena = arenaSuite({
  character: { spellKeys: KEYS },
  handlers: ({ tavern }) => {
    casts = castAnswers();
    const answers = hudArenaHandlers({
      tavern,
      greet: () => [vitals({ mana: 2500, maxMana: 5000, fatigue: 10000 }), progress()],
      others: [{ playerId: OTHER_ID, name: 'Oren', team: 2 }],
    });
    return { ...answers, ...casts.handlers };
  },
});

async function playing(t, options) {
  const page = await arena.playing(t, options);
  // The other mage stands ahead, and the page has it placed.
  await walkPath(arena.game.session, { id: OTHER_ID, path: [AHEAD] }).done;
  await page.waitForFunction((id) => window.vqGame.shown.get(id) !== undefined, OTHER_ID, WAIT);
  await page.waitForFunction(() => window.vqGame.vitals.mana > 0, null, WAIT);
  return page;
}

const received = () => arena.game.session.received;
const casted = () => arena.game.session.of('castProjectile');

test('casting at the other mage: a move report, then the cast; a refusal for line of sight frees the next cast', async (t) => {
  // Each press casts once. With the repeat on, a page starved between a
  // press's key down and key up takes it for a held key and casts again,
  // and the refusal of the first cast then finds the repeat sent.
  const page = await playing(t, { init: () => localStorage.setItem('vq.autocast', '0') });
  casts.refuseNext(7);
  await recordToasts(page);
  await page.keyboard.press('KeyF');
  const [first] = await arena.game.session.atLeast('castProjectile', 1, MSGS);
  const i = received().indexOf(first);
  assert.equal(received()[i - 1].type, 'moveState', 'a forced move report goes just before the cast');
  assert.equal(first.spellId, 10);

  // The refusal shows and gives back the cast's time at once.
  await page.waitForFunction(() => window.toastSeen.some((s) => s.endsWith('|No line of sight.')), null, WAIT);
  await page.waitForFunction(() => window.vqGame.lastCastAt === -Infinity, null, WAIT);
  await page.keyboard.press('KeyF');
  const both = await arena.game.session.atLeast('castProjectile', 2, MSGS);
  assert.equal(received()[received().indexOf(both[1]) - 1].type, 'moveState');
});

test('running and casting: one toast and one log line, nothing sent', async (t) => {
  const page = await playing(t);
  await page.keyboard.down('Shift');
  await page.keyboard.down('KeyW');
  await page.waitForSelector('.cast-block:text-is("Running - no casting")', WAIT);
  // Every toast with the words is kept as it appears: on a slow machine the
  // first may have faded before the frames below have passed.
  await page.evaluate(() => {
    const seen = [];
    globalThis.runningToasts = seen;
    new MutationObserver(() => {
      for (const e of document.querySelectorAll('.vq-toast')) {
        if (e.textContent === 'Can\'t cast while running - release Shift' && !seen.includes(e)) seen.push(e);
      }
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  await page.keyboard.press('KeyF');
  await page.keyboard.press('KeyF');
  await page.waitForFunction(() => globalThis.runningToasts.length > 0, null, WAIT);
  await framesPass(page, 5);
  const shown = await page.evaluate(() => ({
    toasts: globalThis.runningToasts.length,
    // A line starts with its time and shows " x2" when it repeats.
    lines: [...document.querySelectorAll('#chat-lines > div')].filter((e) => e.textContent.endsWith(' You cannot cast while running.')).length,
  }));
  await page.keyboard.up('KeyW');
  await page.keyboard.up('Shift');
  assert.deepEqual(shown, { toasts: 1, lines: 1 });
  assert.equal(casted().length, 0);
});

test('the spell bar shows the readied spells with their costs, and the recovery after a cast', async (t) => {
  const page = await playing(t);
  await page.waitForSelector('.spellbar [data-slot="1"] .cost', WAIT);
  const bar = await page.evaluate(() => [...document.querySelectorAll('.spellbar [data-slot]')].slice(0, 3).map((el) => ({
    selected: el.classList.contains('selected'),
    empty: el.classList.contains('empty'),
    cost: el.querySelector('.cost')?.textContent ?? '',
    title: el.title,
  })));
  assert.deepEqual(bar.map((s) => [s.selected, s.empty, s.cost]), [[true, false, '1'], [false, false, '2'], [false, true, '']]);
  assert.ok(bar[0].title.includes('Cost: 1 spell point'), bar[0].title);
  // The recovery lasts about a second: it is caught as it appears, since a
  // slow machine may end it before a poll comes round.
  await page.evaluate(() => {
    globalThis.recoveryShown = false;
    new MutationObserver(() => {
      if (document.querySelector('.spellbar [data-slot="0"] .cool')) globalThis.recoveryShown = true;
    }).observe(document.querySelector('.spellbar'), { childList: true, subtree: true });
  });
  await page.keyboard.press('KeyF');
  await arena.game.session.atLeast('castProjectile', 1, MSGS);
  await page.waitForFunction(() => globalThis.recoveryShown, null, WAIT);
});

// Each slot's name as laid out: every word on one line and inside the slot.
const slotNames = (page) => page.evaluate(() => [...document.querySelectorAll('.spellbar [data-slot] .nm')].map((nm) => {
  const slot = nm.closest('[data-slot]').getBoundingClientRect();
  const words = [];
  for (const node of [...nm.querySelectorAll('.nm-base, .nm-rank')].flatMap((el) => [...el.childNodes])) {
    const text = node.textContent;
    for (const m of text.matchAll(/\S+/g)) {
      const range = document.createRange();
      range.setStart(node, m.index);
      range.setEnd(node, m.index + m[0].length);
      const rects = [...range.getClientRects()].filter((r) => r.width > 0);
      words.push({
        word: m[0],
        lines: new Set(rects.map((r) => Math.round(r.top))).size,
        inside: rects.every((r) => r.left >= slot.left - 0.5 && r.right <= slot.right + 0.5),
      });
    }
  }
  return { name: nm.textContent, words };
}));

for (const viewport of [{ width: 1280, height: 800 }, { width: 1024, height: 640 }]) {
  test(`the spell bar's names break only between words, each word whole in its slot (${viewport.width}x${viewport.height})`, async (t) => {
    const page = await arena.playing(t, { viewport, ui: 'classic' });
    await page.waitForSelector('.spellbar [data-slot="1"] .nm', WAIT);
    await framesPass(page, 2);
    const names = await slotNames(page);
    assert.equal(names.length, 2);
    for (const { name, words } of names) {
      for (const w of words) assert.ok(w.lines === 1 && w.inside, `${name}: ${JSON.stringify(w)}`);
    }
  });
}

test('holding the cast key repeats a projectile', async (t) => {
  const page = await playing(t);
  await page.keyboard.down('KeyF');
  await arena.game.session.atLeast('castProjectile', 3, MSGS);
  await page.keyboard.up('KeyF');
  assert.ok(await page.evaluate(() => window.vqGame.autoCasts) >= 2);
  await page.waitForFunction(() => window.vqGame.autocast.stopped === 'release', null, WAIT);
});
