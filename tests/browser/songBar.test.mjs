// The song bars of the arena HUD in a real page: hidden without a song, the
// Crescendo pips or their picture, the second bar's look, the click that
// silences the song, the family colour, and names that stay text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite, EVIL } from './kitPage.mjs';

const suite = kitSuite();

// Builds the bars on a fresh kit page: `window.bars` [first, second], the
// silenced song ids in `window.silenced`.
async function barsPage(t) {
  const page = await suite.open(t);
  await page.evaluate(async () => {
    const { SongBar } = await import('/__kit/src/app/arena/hud/vitals/songBar.js');
    window.silenced = [];
    const silence = (id) => window.silenced.push(id);
    window.bars = [new SongBar(silence), new SongBar(silence, true)];
    for (const bar of window.bars) document.body.appendChild(bar.el);
  });
  return page;
}

const look = (page, index) => page.evaluate((i) => {
  const el = window.bars[i].el;
  const shown = (node) => !!node && !node.hidden && getComputedStyle(node).display !== 'none';
  return {
    visible: shown(el),
    className: el.className,
    title: el.title,
    label: el.getAttribute('aria-label'),
    live: el.getAttribute('aria-live'),
    sg: el.style.getPropertyValue('--sg'),
    data: { ...el.dataset },
    name: el.querySelector('.sg-name').textContent,
    pips: [...el.querySelectorAll('.sg-pip')].map((p) => p.classList.contains('on')),
    pipsShown: shown(el.querySelector('.sg-pips')),
    pipsArt: shown(el.querySelector('.sg-pips-art')) ? el.querySelector('.sg-pips-art').getAttribute('src') : null,
    key: el.querySelector('.sg-key') ? (shown(el.querySelector('.sg-key')) ? el.querySelector('.sg-key').getAttribute('src') : 'hidden') : 'none',
    order: [...el.children].map((c) => c.className),
  };
}, index);

test('the song bar is hidden without a song, and hides again when the song ends', async (t) => {
  const page = await barsPage(t);
  assert.deepEqual([(await look(page, 0)).visible, (await look(page, 1)).visible], [false, false]);
  await page.evaluate(() => window.bars[0].update({ songId: 531, name: 'March of Haste', stacks: 1, max: 5 }));
  assert.equal((await look(page, 0)).visible, true);
  await page.evaluate(() => window.bars[0].update(undefined));
  assert.equal((await look(page, 0)).visible, false);
});

test('3 stacks of 5 and no pips picture: five pips, three lit, and the Crescendo label', async (t) => {
  const page = await barsPage(t);
  await page.evaluate(() => window.bars[0].update({ songId: 531, name: 'March of Haste', stacks: 3, max: 5 }));
  const got = await look(page, 0);
  assert.deepEqual(got, {
    visible: true,
    className: 'song-bar',
    title: 'Your song - click (or press its key again) to let it fall silent',
    label: 'March of Haste: Crescendo 3 of 5',
    live: 'polite',
    sg: '#E2B84A',
    data: { family: 'gold', stacks: '3', song: '531' },
    name: 'March of Haste',
    pips: [true, true, true, false, false],
    pipsShown: true,
    pipsArt: null,
    key: 'none',
    order: ['sg-name', 'sg-pips', 'sg-pips-art'],
  });
});

test('the pips picture shows in place of the pips, and the bar waits for a change', async (t) => {
  const page = await barsPage(t);
  await page.evaluate(() => {
    window.bars[0].pipArt = (stacks) => (stacks >= 2 ? `/art/icons/spellicon-crescendo-pips-${stacks}-128.png` : undefined);
    window.bars[0].update({ songId: 532, name: 'Hymn of Mending', stacks: 1, max: 5 });
  });
  assert.deepEqual((await look(page, 0)).pips.length, 5);
  await page.evaluate(() => window.bars[0].update({ songId: 532, name: 'Hymn of Mending', stacks: 2, max: 5 }));
  let got = await look(page, 0);
  assert.deepEqual([got.pipsArt, got.pipsShown, got.pips], ['/art/icons/spellicon-crescendo-pips-2-128.png', false, []]);
  // The same song, stacks and picture: nothing changes, not even the name.
  await page.evaluate(() => window.bars[0].update({ songId: 532, name: 'Renamed', stacks: 2, max: 5 }));
  got = await look(page, 0);
  assert.deepEqual([got.name, got.label], ['Hymn of Mending', 'Hymn of Mending: Crescendo 2 of 5']);
});

test('the second bar has its class, title and key picture', async (t) => {
  const page = await barsPage(t);
  await page.evaluate(() => window.bars[1].update({ songId: 534, name: 'Song of the Ley', stacks: 0, max: 5 }));
  let got = await look(page, 1);
  assert.deepEqual([got.className, got.title, got.key, got.order], [
    'song-bar sg-second', 'Your second song (Anthem) - click (or press its key again) to let it fall silent', 'hidden',
    ['sg-key', 'sg-name', 'sg-pips', 'sg-pips-art'],
  ]);
  await page.evaluate(() => {
    window.bars[1].keyArt = () => '/art/icons/spellicon-anthem-second-key-32.png';
    window.bars[1].update({ songId: 534, name: 'Song of the Ley', stacks: 1, max: 5 });
  });
  got = await look(page, 1);
  assert.deepEqual([got.key, got.pips], ['/art/icons/spellicon-anthem-second-key-32.png', [true, false, false, false, false]]);
});

test('a click silences the song the bar holds, and nothing once it is hidden', async (t) => {
  const page = await barsPage(t);
  await page.evaluate(() => {
    window.bars[0].update({ songId: 537, name: 'Ballad of Courage', stacks: 4, max: 5 });
    window.bars[1].update({ songId: 571, name: 'March of Haste II', stacks: 0, max: 5 });
  });
  await page.click('button.song-bar.sg-second');
  await page.click('button.song-bar:not(.sg-second)');
  assert.deepEqual(await page.evaluate(() => window.silenced), [571, 537]);
  await page.evaluate(() => {
    window.bars[0].update(null);
    window.bars[0].el.click();
  });
  assert.deepEqual(await page.evaluate(() => window.silenced), [571, 537]);
});

test('--sg follows the song\'s family, gold for anything else', async (t) => {
  const page = await barsPage(t);
  const cases = [[531, 'gold', '#E2B84A'], [567, 'green', '#7FC77A'], [576, 'blue', '#6FA8E8'], [598, 'red-gold', '#E07B4A'], [570, 'grey-violet', '#9C8FB8'], [540, 'gold', '#E2B84A']];
  for (const [songId, family, colour] of cases) {
    await page.evaluate((id) => window.bars[0].update({ songId: id, name: 'A song', stacks: 0, max: 5 }), songId);
    const got = await look(page, 0);
    assert.deepEqual([got.sg, got.data.family], [colour, family], `song ${songId}`);
  }
});

test('a song name that looks like markup stays text', async (t) => {
  const page = await barsPage(t);
  await page.evaluate((name) => window.bars[0].update({ songId: 531, name, stacks: 1, max: 5 }), EVIL);
  const got = await look(page, 0);
  assert.equal(got.name, EVIL);
  assert.equal(got.label, `${EVIL}: Crescendo 1 of 5`);
  assert.equal(await page.evaluate(() => document.querySelectorAll('.song-bar img:not(.sg-pips-art):not(.sg-key)').length), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});
