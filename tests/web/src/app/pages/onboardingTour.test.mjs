import test from 'node:test';
import assert from 'node:assert/strict';
import { FakeEvent, installFakeDom } from '../fakeDom.mjs';
import {
  OnboardingTour, automatedBrowser, bestLevel, firstTimeGuideButton, tourSteps,
} from '../../../../../web/src/app/pages/onboardingTour.js';

// The account's tips as the guide sees them: marks that may already have
// come from the server (another browser), and whether the record is known.
function fakeStore({ known = true, off = false, marks = [] } = {}) {
  const listeners = new Set();
  return {
    known,
    off,
    marks: new Set(marks),
    sent: [],
    isMarked(id) { return this.marks.has(id); },
    mark(ids) {
      this.sent.push([...ids]);
      for (const id of ids) this.marks.add(id);
    },
    onChange(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    arrive(patch) {
      Object.assign(this, patch);
      for (const fn of [...listeners]) fn(this);
    },
    get listening() { return listeners.size; },
  };
}

// Lets the guide's character lookup settle.
const settle = () => new Promise((resolve) => setImmediate(resolve));

function setup({ store = fakeStore(), levels = [1], host = {}, automated = false } = {}) {
  const page = installFakeDom();
  const actions = [];
  const tour = new OnboardingTour(store, { automated: () => automated });
  tour.attach({
    look: 'modern',
    key: (a) => ({ cast: 'Left click', ultimate: 'Q' }[a]),
    characters: () => levels.map((level) => (level === null ? null : { level })),
    action: (id) => actions.push(id),
    ...host,
  });
  const card = () => document.body.querySelector('section.onboard');
  return { tour, store, actions, card, done: () => page.remove() };
}

test('a new player reaching the Sanctum gets the guide at its first step and the server hears it was shown', async () => {
  const { tour, store, card, done } = setup({ levels: [null, 2, 3] });
  try {
    tour.at('study');
    await settle();
    assert.deepEqual(tour.state(), { open: true, visible: true, step: 'welcome', more: false, folded: false, place: 'study' });
    assert.deepEqual(store.sent, [['g-shown']]);
    assert.equal(card().getAttribute('data-step'), 'welcome');
    assert.equal(card().getAttribute('role'), 'region');
    assert.equal(card().getAttribute('aria-label'), 'Guide');
    assert.equal(card().querySelector('.onboard-count').textContent, 'Guide - step 1 of 5');
    assert.equal(card().querySelector('h3').textContent, 'Welcome to Menhirwarden');
    assert.equal(card().querySelector('button.onboard-back'), null, 'no Back on the first step');
  } finally {
    done();
  }
});

test('the automatic guide stays shut for a seasoned, skipped, finished, tips-off or automated player', async () => {
  const cases = [
    { name: 'best level 4', levels: [2, 4] },
    { name: 'skipped on another browser', store: fakeStore({ marks: ['g-skip'] }) },
    { name: 'finished before', store: fakeStore({ marks: ['g-done'] }) },
    { name: 'tips turned off', store: fakeStore({ off: true }) },
    { name: 'a driven browser', automated: true },
  ];
  for (const c of cases) {
    const { tour, done } = setup(c);
    try {
      tour.at('study');
      await settle();
      assert.equal(tour.isOpen(), false, c.name);
      tour.at('tavern');
      tour.at('study');
      await settle();
      assert.equal(tour.isOpen(), false, `${c.name}: one try a visit`);
    } finally {
      done();
    }
  }
});

test('the Guide button opens the guide at its first step even for a seasoned player', async () => {
  const { tour, card, done } = setup({ levels: [4], store: fakeStore({ marks: ['g-welcome', 'g-character'] }) });
  try {
    tour.at('study');
    await settle();
    assert.equal(tour.isOpen(), false);
    const button = firstTimeGuideButton('button.link', tour);
    assert.equal(button.textContent, 'Guide');
    assert.ok(button.classList.contains('onboard-btn'));
    assert.equal(button.getAttribute('title'), 'The first-time guide: making a mage, spells, your first match and the settings, in five short steps');
    button.click();
    assert.equal(tour.state().step, 'welcome');
    assert.equal(card().getAttribute('data-step'), 'welcome');
  } finally {
    done();
  }
});

test('passed steps are skipped by the automatic guide: welcome and character passed open it at spells', async () => {
  const { tour, done } = setup({ store: fakeStore({ marks: ['g-welcome', 'g-character'] }) });
  try {
    tour.at('study');
    await settle();
    assert.equal(tour.state().step, 'spells');
  } finally {
    done();
  }
});

test('the guide waits for the account\'s tips, and gives up the try when the player left meanwhile', async () => {
  const store = fakeStore({ known: false });
  const { tour, done } = setup({ store });
  try {
    tour.at('study');
    await settle();
    assert.equal(tour.isOpen(), false);
    assert.equal(store.listening, 1);
    store.arrive({ known: true });
    await settle();
    assert.equal(tour.isOpen(), true);
    assert.equal(store.listening, 0, 'it stops listening once it tried');
  } finally {
    done();
  }
  const late = fakeStore({ known: false });
  const away = setup({ store: late });
  try {
    away.tour.at('study');
    away.tour.at('tavern');
    late.arrive({ known: true });
    await settle();
    assert.equal(away.tour.isOpen(), false, 'not in the Sanctum any more');
    away.tour.at('study');
    await settle();
    assert.equal(away.tour.isOpen(), true, 'the try was not spent');
  } finally {
    away.done();
  }
});

test('the guide follows the player: the spellbook moves welcome to spells, the arena hides the card and leaving shows it', async () => {
  const { tour, card, done } = setup();
  try {
    tour.at('study');
    await settle();
    tour.toggleMore();
    tour.at('spellbook');
    assert.equal(tour.state().step, 'spells');
    assert.equal(tour.state().more, false, 'moving closes "more"');
    assert.ok(card().classList.contains('left'), 'the plain spellbook keeps the card to the left');
    tour.at('arena');
    assert.deepEqual({ open: tour.state().open, visible: tour.state().visible }, { open: true, visible: false });
    assert.equal(card().hidden, true);
    tour.at('tavern');
    assert.equal(tour.state().visible, true);
    assert.equal(card().hidden, false);
    assert.equal(tour.state().step, 'tavern');
    tour.at('create');
    assert.equal(tour.state().step, 'character');
    tour.at('login');
    assert.equal(tour.isOpen(), false);
    assert.equal(card(), null);
  } finally {
    done();
  }
});

test('a press outside folds the card to its tab, a press inside does not, and a change of screen unfolds it', async () => {
  const { tour, card, done } = setup();
  try {
    tour.at('study');
    await settle();
    const inside = card().querySelector('h3');
    const press = (target) => {
      const e = new FakeEvent('pointerdown');
      e.target = target;
      document.dispatchEvent(e);
    };
    press(inside);
    assert.equal(tour.state().folded, false);
    press(document.body);
    assert.equal(tour.state().folded, true);
    assert.ok(card().classList.contains('folded'));
    const tab = card().querySelector('button.onboard-tab');
    assert.equal(tab.textContent, 'Guide 1/5: Welcome to Menhirwarden');
    assert.equal(tab.getAttribute('title'), 'Show the guide again');
    tour.at('tavern');
    assert.equal(tour.state().folded, false);
    tour.close();
    assert.equal(document.listenerCount('pointerdown'), 0, 'closing stops the press watch');
  } finally {
    done();
  }
});

test('Next walks the steps and marks each, Done finishes; a skip after that marks nothing more', async () => {
  const { tour, store, card, done } = setup();
  try {
    tour.open();
    for (let i = 0; i < 4; i++) card().querySelector('button.onboard-next').click();
    assert.equal(tour.state().step, 'settings');
    const dots = card().querySelectorAll('.onboard-dot');
    assert.deepEqual(dots.map((d) => d.className), ['onboard-dot done', 'onboard-dot done', 'onboard-dot done', 'onboard-dot done', 'onboard-dot on']);
    card().querySelector('button.onboard-back').click();
    assert.equal(tour.state().step, 'tavern');
    tour.next();
    assert.equal(card().querySelector('button.onboard-next').textContent, 'Done');
    tour.next();
    assert.equal(tour.isOpen(), false);
    assert.deepEqual(store.sent.flat(), ['g-shown', 'g-welcome', 'g-character', 'g-spells', 'g-tavern', 'g-settings', 'g-done']);
    tour.open(2);
    tour.skip();
    assert.equal(store.marks.has('g-skip'), false, 'a finished guide is not "skipped"');
  } finally {
    done();
  }
});

test('the × skips the guide: marked on the account, so another browser does not open it', async () => {
  const store = fakeStore();
  const first = setup({ store });
  try {
    first.tour.at('study');
    await settle();
    first.card().querySelector('button.onboard-x').click();
    assert.equal(first.tour.isOpen(), false);
    assert.ok(store.marks.has('g-skip'));
  } finally {
    first.done();
  }
  const other = setup({ store: fakeStore({ marks: [...store.marks] }) });
  try {
    other.tour.at('study');
    await settle();
    assert.equal(other.tour.isOpen(), false);
  } finally {
    other.done();
  }
});

test('the character step lists four classes without the trial classes, six with them and their trial lines', () => {
  const character = (view) => tourSteps(view).find((s) => s.id === 'character');
  const plain = character({});
  assert.deepEqual(plain.lines.slice(1, -1), [
    '**Warden** - heals and raises fallen allies, walls and thorns: the toughest body, and every order needs one.',
    '**Elementalist** - Ember, Rime and Shard Law - fire, frost and stone: the hardest hitter, the frailest body.',
    '**Mindweaver** - mind strikes, sparks and lances of light, with leaps, flight and speed.',
    '**Runewright** - Ley, Hollow Law and Runes - darts, glyphs, walls and wards; twice the experience for shrines and pools.',
  ]);
  assert.equal(plain.more.some((t) => t.includes('on trial')), false);
  const both = character({ druid: true, bard: true });
  assert.equal(both.lines.length, plain.lines.length + 2);
  assert.match(both.lines[5], /^\*\*Druid\*\* \(trial\) - a trial class: roots enemies/);
  assert.match(both.lines[6], /^\*\*Bard\*\* \(trial\) - a trial class: holds one song/);
  assert.deepEqual(both.more.slice(-2), [
    'The **Druid** is on trial: tell us what you think with **Feedback**.',
    'The **Bard** is on trial: tell us what you think with **Feedback**.',
  ]);
  assert.equal(character({ bard: true }).lines.filter((t) => t.includes('(trial)')).length, 1);
});

test('the texts follow the interface, the player\'s keys and touch input', () => {
  const key = (a) => ({ cast: 'Left click', ultimate: 'Q' }[a]);
  const spells = (view) => tourSteps(view).find((s) => s.id === 'spells');
  const mouse = spells({ key });
  assert.ok(mouse.more.includes('In the arena the mouse wheel or **1**-**=** picks the spell and **Left click** casts; **K** opens the character sheet to change readied spells (research is only in the Sanctum).'));
  assert.ok(mouse.more.includes("Your **ultimate** charges through a match: **Q** fires it when its meter glows; pick one on the Spellbook's **Readied spells**."));
  const touch = spells({ key, touch: true, painted: true });
  assert.ok(touch.more.includes('In the arena tap a spell on the bar, then **CAST**; **K** opens the character sheet to change readied spells (research is only in the Sanctum).'));
  assert.ok(touch.more.includes("Your **ultimate** charges through a match: **ULT** fires it when its meter glows; pick one on the Grimoire's **Spells** tab."));
  assert.match(touch.lines[0], /then \*\*Grimoire\*\*/);
  const settings = (painted) => tourSteps({ painted }).find((s) => s.id === 'settings');
  assert.deepEqual(settings(true).actions, [{ id: 'config', label: 'Open Settings' }, { id: 'controls', label: 'Controls' }]);
  assert.deepEqual(settings(false).actions, [{ id: 'config', label: 'Open Config' }, { id: 'controls', label: 'Controls' }]);
  const tavern = (painted) => tourSteps({ painted }).find((s) => s.id === 'tavern').more[1];
  assert.equal(tavern(true), 'Leave any time with **L**: your experience is kept.');
  assert.equal(tavern(false), 'Leave any time with **L** (or **⚙ -> Leave arena**): your experience is kept.');
  assert.match(tourSteps({ painted: true })[0].more[2], /\(the Sanctum's plaque at the top\)\.$/);
});

test('the card: painted frame or plain panel, bold passages as elements, its actions reach the host', async () => {
  const painted = setup({ host: { look: 'painted' } });
  try {
    painted.tour.open(4);
    const card = painted.card();
    assert.deepEqual(card.className.split(' '), ['onboard', 'painted', 'mw-frame', 'top']);
    const first = card.querySelector('p.onboard-line');
    assert.equal(first.querySelector('strong').textContent, 'Settings');
    assert.equal(first.textContent.includes('**'), false);
    card.querySelector('button.onboard-more-btn').click();
    assert.equal(painted.card().querySelector('button.onboard-more-btn').textContent, 'Less');
    assert.equal(painted.card().querySelectorAll('p.onboard-more').length, 4);
    painted.card().querySelector('button.onboard-action').click();
    assert.deepEqual(painted.actions, ['config']);
    painted.tour.at('spellbook');
    assert.equal(painted.card().classList.contains('left'), false, 'only the plain spellbook moves it left');
  } finally {
    painted.done();
  }
});

test('a key pressed on the card never reaches the game', async () => {
  const { tour, card, done } = setup();
  try {
    tour.open();
    let reached = false;
    document.body.addEventListener('keydown', () => { reached = true; });
    const e = new FakeEvent('keydown', { key: 'w', bubbles: true });
    card().querySelector('h3').dispatchEvent(e);
    assert.equal(reached, false);
  } finally {
    done();
  }
});

test('the best level counts real levels over synced ones and empty slots as nothing', () => {
  assert.equal(bestLevel([]), 0);
  assert.equal(bestLevel([null, { level: 2 }, { level: 3, realLevel: 9 }]), 9);
  assert.equal(bestLevel(new Map([[0, { level: 4 }]])), 4);
  assert.equal(bestLevel(undefined), 0);
});

test('an automated browser counts as automated unless the page set the test key', () => {
  const storage = (value, broken = false) => ({ getItem: () => { if (broken) throw new Error('no'); return value; } });
  assert.equal(automatedBrowser({ webdriver: false }, storage(null)), false);
  assert.equal(automatedBrowser({ webdriver: true }, storage(null)), true);
  assert.equal(automatedBrowser({ webdriver: true }, storage('1')), false);
  assert.equal(automatedBrowser({ webdriver: true }, storage('1', true)), true);
});
