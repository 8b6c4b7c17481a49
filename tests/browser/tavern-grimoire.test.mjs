// The scripted match's world in the painted screens, as a player meets it
// before the match: the sign-in and the painted Sanctum lead into the painted
// tavern, whose online column counts the players the arena list shows, and
// the Spells tab lays the Grimoire over the tavern with Mira's readied
// spells on their sockets, the tavern beneath out of play.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, scriptedMatchSuite, toSanctum } from './gamePage.mjs';
import { FOE_NAME } from '../fake-server/scriptedMatch.mjs';

const WAIT = { timeout: 20000 };
const TAVERN = '.mw-tavern[data-place="tavern"]';

const suite = scriptedMatchSuite({ art: true });

// Signs in and enters the tavern from the painted Sanctum, Mira's alcove
// being the one chosen.
async function paintedTavern(t) {
  const page = await openPage(suite.browser, t, { ui: 'classic', viewport: { width: 1280, height: 800 } });
  await toSanctum(page, suite.origin.url);
  await page.click('.mw-sanctum[data-place="study"] [data-control="enter"]', WAIT);
  await page.waitForSelector(`${TAVERN} [role="option"]`, WAIT);
  return page;
}

test('the painted tavern counts online the player the arena lists, beside Mira, each on their own lines in light ink', async (t) => {
  const page = await paintedTavern(t);
  const online = page.locator(`${TAVERN} .mw-tv-online`);
  await online.locator('.person').nth(1).waitFor(WAIT);
  assert.equal(await online.locator('.online-heading').textContent(), 'Online • 2');
  assert.match(await page.locator(`${TAVERN} [role="option"] .mw-tv-players`).first().textContent(), /^1 \/ /);
  const people = await online.locator('.person').evaluateAll((rows) => rows.map((row) => {
    const name = row.querySelector('.person-name');
    const style = getComputedStyle(name);
    const lines = [row.querySelector('.person-line'), row.querySelector('.person-level'), row.querySelector('.person-where')].map((e) => e.getBoundingClientRect().top);
    return {
      name: name.textContent,
      where: row.querySelector('.person-where').textContent,
      underlined: style.textDecorationLine.includes('underline'),
      ink: style.color,
      ownLines: lines[0] < lines[1] && lines[1] < lines[2],
    };
  }));
  assert.deepEqual(people.map((p) => [p.name, p.where]), [['Mira', 'Tavern'], [FOE_NAME, 'Ring of Stones · Moon Veil']]);
  for (const p of people) {
    assert.equal(p.underlined, false, `${p.name} is no underlined link`);
    assert.equal(p.ink, 'rgb(226, 233, 230)', `${p.name} in light ink`);
    assert.equal(p.ownLines, true, `${p.name}: name, level and where on their own lines`);
  }
});

test('Spells lays the Grimoire over the tavern with Mira\'s two readied spells known and on their sockets, whole, and nothing unsaved', async (t) => {
  const page = await paintedTavern(t);
  await page.locator(`${TAVERN} .mw-tv-tab[data-tab="spells"]`).click(WAIT);
  const over = page.locator('.mw-grimoire-over[data-tab="spells"]');
  await over.waitFor(WAIT);
  const sockets = await Promise.all([1, 2].map((n) => over.locator(`[data-control="socket-${n}"] .mw-plate-label`).textContent()));
  const rows = await over.locator('.mw-gr-row').allTextContents();
  assert.equal(rows.length, 2, 'both readied spells are known');
  assert.deepEqual(sockets, rows, 'each readied spell sits on its socket');
  assert.equal(await over.locator('.mw-gr-status').textContent(), '2 spells known.');
  assert.equal(await over.locator('[data-control="save"]').isDisabled(), true, 'nothing to save before a change');

  // Each socket's name shows whole, clear of the law's rune in its corner.
  const cut = await over.locator('.mw-gr-socket:not(.empty)').evaluateAll((plates) => plates.filter((plate) => {
    const label = plate.querySelector('.mw-plate-label');
    const words = document.createRange();
    words.selectNodeContents(label);
    const text = words.getBoundingClientRect();
    const box = plate.getBoundingClientRect();
    const rune = plate.querySelector('.mw-plate-rune svg')?.getBoundingClientRect();
    const underRune = rune && rune.width > 0 && [...words.getClientRects()].some((r) => r.right > rune.left && r.top < rune.bottom);
    return text.left < box.left || text.right > box.right || text.bottom > box.bottom || underRune;
  }).map((plate) => plate.dataset.control));
  assert.deepEqual(cut, []);

  // The tavern beneath is out of play while the Grimoire lies over it.
  assert.equal(await page.locator(TAVERN).evaluate((el) => el.closest('[inert]') !== null), true);
  await over.locator('[data-control="back"]').click();
  await over.waitFor({ state: 'detached' });
  assert.equal(await page.locator(TAVERN).evaluate((el) => el.closest('[inert]') !== null), false);
});
