import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom, FakeEvent } from '../../fakeDom.mjs';
import { markTones, toneButton, toneButtonRow, toneChoices } from '../../../../../../web/src/app/character/looks/toneButtons.js';
import { tones, toneColours, toneNames } from '../../../../../../web/engine/src/game/classes/magesTable.js';

const TEXTS = { own: "The mage's own skin tone", default: 'Default', group: 'Skin tone' };

test('the choices: the mage\'s own first (or last), then every tone with its name and colour', () => {
  const first = toneChoices();
  assert.deepEqual(first.map((c) => c.id), ['default', ...tones]);
  assert.deepEqual(first[0], { tone: undefined, id: 'default', name: undefined, colour: undefined });
  for (const c of first.slice(1)) assert.deepEqual(c, { tone: c.id, id: c.id, name: toneNames[c.id], colour: toneColours[c.id] });
  assert.deepEqual(toneChoices({ ownLast: true }).map((c) => c.id), [...tones, 'default']);
});

test('the plain row: nine buttons named and filled by their tones, a click picks, one marked at a time', (t) => {
  const page = installFakeDom();
  t.after(() => page.remove());
  const picked = [];
  const row = toneButtonRow(TEXTS, (tone) => picked.push(tone));
  assert.equal(row.el.getAttribute('aria-label'), 'Skin tone');
  assert.equal(row.el.getAttribute('role'), 'group');
  assert.deepEqual(row.el.children, row.buttons.map((b) => b.button));
  const [own, porcelain] = row.buttons;
  assert.deepEqual(
    [own.button.textContent, own.button.getAttribute('title'), own.button.getAttribute('aria-label'), own.button.getAttribute('data-tone'), own.button.style.background ?? ''],
    ['Default', "The mage's own skin tone", 'Default', 'default', ''],
  );
  // A tone's face is its colour, drawn (not a bare background the button
  // might lose to a theme); the button's name stays its label.
  const swatch = porcelain.button.querySelector('svg');
  assert.deepEqual(
    [porcelain.button.textContent, porcelain.button.getAttribute('title'), porcelain.button.getAttribute('aria-label'), porcelain.button.getAttribute('data-tone'),
      swatch?.firstChild?.getAttribute('fill')],
    ['', toneNames.porcelain, toneNames.porcelain, 'porcelain', toneColours.porcelain],
  );
  assert.equal(own.button.querySelector('svg'), null, 'the mage\'s own tone is named, not filled');
  row.buttons[3].button.dispatchEvent(new FakeEvent('click'));
  own.button.dispatchEvent(new FakeEvent('click'));
  assert.deepEqual(picked, [tones[2], undefined]);
  const pressed = () => row.buttons.filter((b) => b.button.getAttribute('aria-pressed') === 'true').map((b) => b.button.getAttribute('data-tone'));
  row.mark(tones[2]);
  assert.deepEqual(pressed(), [tones[2]]);
  row.mark(undefined);
  assert.deepEqual(pressed(), ['default']);
  row.mark(undefined, false);
  assert.deepEqual(pressed(), [], 'none marked while switched off (a look worn instead)');
});

test('a single button takes its own class, for the painted screens that place each one', (t) => {
  const page = installFakeDom();
  t.after(() => page.remove());
  const buttons = toneChoices({ ownLast: true }).map((c) => ({ tone: c.tone, button: toneButton(c, TEXTS, () => {}, 'mw-new-tone') }));
  assert.ok(buttons.every((b) => b.button.classList.contains('mw-new-tone') && !b.button.classList.contains('mw-tone')));
  markTones(buttons, 'very-deep');
  assert.deepEqual(buttons.map((b) => b.button.getAttribute('aria-pressed')), [...tones.map((t) => String(t === 'very-deep')), 'false']);
});
