// The appearance panel's look figures: each look card carries the look's
// small figure, and a picked look shows its large body in place of the
// mage's figure; without figures (no game files) the panel stays as it was.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { figureSources } from '../../../../../web/src/app/character/looks/figures.js';

const ROWS = [{ id: 'test-look', name: 'Test look', flags: 1 }, { id: 'test-look-may', name: 'Test look (female body)', flags: 1 }];

async function openPanel(t, lookFigure) {
  const dom = installFakeDom();
  const listed = figureSources.listed;
  figureSources.listed = async () => [];
  t.after(() => {
    figureSources.listed = listed;
    dom.remove();
  });
  const { appearancePanel } = await import('../../../../../web/src/app/spellbook/appearancePanel.js');
  let answered;
  const shown = new Promise((resolve) => { answered = resolve; });
  const client = {
    isAdmin: false,
    unlockedMages: [],
    characters: new Map([[0, { name: 'Ash', class: 0, model: 0, mage: 1 }]]),
    appearances: async () => {
      queueMicrotask(answered);
      return { flags: 0, current: 0, rows: ROWS };
    },
  };
  const panel = appearancePanel({ client, slot: 0, figures: async () => undefined, lookFigure });
  await shown;
  await new Promise((resolve) => setImmediate(resolve));
  return panel;
}

const card = (panel, id) => panel.el.querySelectorAll('button.mw-look-card').find((b) => b.getAttribute('data-look') === id);

test('look cards carry small figures; a picked look shows its large body, labelled, made once', async (t) => {
  const made = [];
  const panel = await openPanel(t, (row, big) => {
    made.push([row.id, big]);
    const el = document.createElement('canvas');
    el.setAttribute('data-figure', `${row.id}:${big ? 'big' : 'small'}`);
    return el;
  });
  const small = card(panel, 'test-look').querySelectorAll('canvas');
  assert.deepEqual(small.map((c) => c.getAttribute('data-figure')), ['test-look:small']);
  const stage = panel.el.querySelector('div.mw-look-body');
  assert.equal(stage.hidden, true, 'the mage is shown before a look is picked');

  card(panel, 'test-look').click();
  const body = stage.querySelectorAll('canvas');
  assert.equal(stage.hidden, false);
  assert.deepEqual(body.map((c) => c.getAttribute('data-figure')), ['test-look:big']);
  assert.equal(body[0].getAttribute('aria-label'), 'Test look, front view');

  card(panel, 'test-look-may').click();
  card(panel, 'test-look').click();
  assert.deepEqual(made.filter(([, big]) => big), [['test-look', true], ['test-look-may', true]], 'each large body made once');
  assert.equal(made.filter(([id, big]) => id === 'test-look' && !big).length, 1, 'the cards keep their figures across redraws');

  panel.el.querySelector('button.mw-mage-card').click();
  assert.equal(stage.hidden, true, 'picking a mage hides the look');
});

test('without look figures the cards hold their texts only and the stage stays hidden', async (t) => {
  const panel = await openPanel(t, () => undefined);
  assert.equal(card(panel, 'test-look').querySelectorAll('canvas').length, 0);
  card(panel, 'test-look').click();
  assert.equal(panel.el.querySelector('div.mw-look-body').hidden, true);
});

// The large figure of the picked mage walks when its body pack has walk
// steps: a step every 160 ms while the panel is in the page.
test('the picked mage walks in the large figure, a step every 160 ms, and stops with the panel', async (t) => {
  t.mock.timers.enable({ apis: ['setInterval'] });
  const turner = figureSources.turner;
  const asked = [];
  figureSources.turner = async (mage, tone, options) => ({
    name: `${mage} walking`,
    steps: 4,
    frame: async (view, team, step) => {
      asked.push({ mage, still: options.still, view, step });
      return { url: `data:${mage}/${view}/${step}` };
    },
  });
  t.after(() => { figureSources.turner = turner; });
  const panel = await openPanel(t, () => undefined);
  figureSources.listed = async () => [panel.choice.preview.mage.id];
  document.body.append(panel.el);
  const big = panel.el.querySelector('img.mw-look-big-figure');
  const settle = () => new Promise((resolve) => setImmediate(resolve));
  panel.el.querySelectorAll('button.mw-turn')[1].click();
  await settle();
  const mage = panel.choice.preview.mage.id;
  assert.equal(big.getAttribute('src'), `data:${mage}/1/0`, 'turned to view 1, at the first step');
  assert.ok(asked.filter((a) => a.view === 1).every((a) => a.still === false), 'the walk, not the still front image');
  for (const step of [1, 2, 3]) {
    t.mock.timers.tick(160);
    await settle();
    assert.equal(big.getAttribute('src'), `data:${mage}/1/${step}`);
  }
  panel.dispose();
  const seen = asked.length;
  t.mock.timers.tick(800);
  await settle();
  assert.equal(asked.length, seen, 'no step after the panel closed');
});
