import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tavernGrimoire } from '../../../../../web/src/app/tavern/tavernGrimoire.js';

// A stand-in for the Grimoire opener: records what it was asked, and either
// mounts a screen, answers false (no spell book or no art) or throws. It
// resolves when the test lets it, so the "still loading" state can be seen.
function fakeOpener(answer) {
  const calls = [];
  let release;
  const gate = new Promise((resolve) => { release = resolve; });
  const open = async (place, character, slot, tab, options) => {
    const screen = { el: { id: `screen-${calls.length}` }, disposed: 0, dispose() { this.disposed += 1; } };
    calls.push({ place, character, slot, tab, options, screen });
    await gate;
    if (answer === 'throw') throw new Error('no art');
    if (answer !== true) return answer;
    if (place.stale()) {
      screen.dispose();
      return true;
    }
    place.mount(screen);
    return true;
  };
  return { open, calls, release: () => release() };
}

function setup(answer) {
  const opener = fakeOpener(answer);
  const parent = { children: [], appendChild(el) { this.children.push(el); } };
  const panels = [];
  const grimoire = tavernGrimoire({ client: { id: 'c' }, spellBook: () => 'book', gameFiles: 'files' }, {
    readied: () => panels.push('spells'),
    parent: () => parent,
    open: opener.open,
  });
  return { opener, parent, panels, grimoire };
}

test('the Grimoire shows over the tavern with the tavern tabs, and the fallback stays unused', async () => {
  const { opener, parent, grimoire } = setup(true);
  let fellBack = 0;
  const shown = grimoire.openTavernGrimoire({ name: 'Mira' }, 2, 'spells', () => { fellBack += 1; });
  opener.release();
  assert.equal(await shown, true);
  const [call] = opener.calls;
  assert.equal(call.tab, 'spells');
  assert.equal(call.slot, 2);
  assert.deepEqual(call.options.tabs, ['spells', 'loadouts', 'quests', 'feats']);
  assert.equal(call.options.overlay, true);
  assert.equal(call.place.gameFiles, 'files');
  assert.deepEqual(parent.children, [call.screen.el]);
  assert.equal(grimoire.open, true);
  assert.equal(fellBack, 0);
});

test('when the Grimoire cannot show, the fallback runs', async () => {
  for (const answer of [false, 'throw']) {
    const { opener, grimoire } = setup(answer);
    let fellBack = 0;
    const shown = grimoire.openTavernGrimoire({ name: 'Mira' }, 2, 'feats', () => { fellBack += 1; });
    opener.release();
    assert.equal(await shown, false, `answer ${answer}`);
    assert.equal(fellBack, 1, `answer ${answer}`);
    assert.equal(grimoire.open, false);
  }
});

test('a second request while one is loading or open is taken as shown and opens nothing', async () => {
  const { opener, grimoire } = setup(true);
  const fallbacks = [];
  const first = grimoire.openTavernGrimoire({ name: 'Mira' }, 2, 'spells', () => fallbacks.push(1));
  assert.equal(await grimoire.openTavernGrimoire({ name: 'Mira' }, 2, 'quests', () => fallbacks.push(2)), true, 'while loading');
  opener.release();
  await first;
  assert.equal(await grimoire.openTavernGrimoire({ name: 'Mira' }, 2, 'feats', () => fallbacks.push(3)), true, 'while open');
  assert.equal(opener.calls.length, 1);
  assert.deepEqual(fallbacks, []);
});

test('leaving the overlay closes it; the ready view closes it and opens the spells panel', async () => {
  const { opener, panels, grimoire } = setup(true);
  opener.release();
  await grimoire.openTavernGrimoire({ name: 'Mira' }, 2, 'spells');
  const [first] = opener.calls;
  first.options.onLeave();
  assert.equal(first.screen.disposed, 1);
  assert.equal(grimoire.open, false);

  await grimoire.openTavernGrimoire({ name: 'Mira' }, 2, 'loadouts');
  const second = opener.calls[1];
  assert.equal(opener.calls.length, 2, 'a closed overlay opens again');
  second.options.readied();
  assert.equal(second.screen.disposed, 1);
  assert.deepEqual(panels, ['spells']);
});

test('leaving the tavern closes the overlay, and one still loading is dropped without its fallback', async () => {
  const open = setup(true);
  open.opener.release();
  await open.grimoire.openTavernGrimoire({ name: 'Mira' }, 2, 'spells');
  open.grimoire.dispose();
  assert.equal(open.opener.calls[0].screen.disposed, 1);

  const loading = setup(true);
  let fellBack = 0;
  const pending = loading.grimoire.openTavernGrimoire({ name: 'Mira' }, 2, 'spells', () => { fellBack += 1; });
  loading.grimoire.dispose();
  loading.opener.release();
  await pending;
  assert.deepEqual(loading.parent.children, [], 'nothing mounted over a tavern that is gone');
  assert.equal(loading.opener.calls[0].screen.disposed, 1);
  assert.equal(fellBack, 0);
  assert.equal(await loading.grimoire.openTavernGrimoire({ name: 'Mira' }, 2, 'spells', () => { fellBack += 1; }), false);
  assert.equal(fellBack, 0);
});
