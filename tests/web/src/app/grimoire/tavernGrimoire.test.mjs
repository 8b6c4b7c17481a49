import { test } from 'node:test';
import assert from 'node:assert/strict';
import { personHost, tavernGrimoire } from '../../../../../web/src/app/grimoire/tavernGrimoire.js';
import { personJoin } from '../../../../../web/src/app/tavern/joining.js';
import { GrimoireEditor } from '../../../../../web/src/app/grimoire/grimoireEditor.js';
import { Refused } from '../../../../../web/src/app/client/gameClient.js';
import { grimoireTexts as T } from '../../../../../web/src/app/grimoire/grimoireTable.js';
import { installMemoryStorage } from '../memoryStorage.mjs';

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

// --- Another player's card.

const ANN_FEATS = { slot: 255, flags: 0, class: 1, level: 12, name: 'Ann', rows: [{ id: 'f1', name: 'First Blood', description: 'Make a kill.', icon: 'rune:ar', category: 0, tier: 1, flags: 1, class: 255, at: 1000, value: 1, target: 1 }] };

// A client that knows Ann (in arena 5, order 2) and answers feats by name;
// `card` is the account card answer (a value, or an error to throw).
function personClient({ known = true, card } = {}) {
  const asked = [];
  return {
    asked,
    username: 'alice',
    online: [{ name: 'Ann', where: 5, team: 2, bot: false, level: 12 }, { name: 'Mira', where: 255, team: 0, bot: false, level: 20 }],
    arenaSummaries: new Map([[5, { teams: [{ players: 0, bots: 0, kind: 0 }, { players: 1, bots: 0, kind: 0 }, { players: 0, bots: 0, kind: 0 }] }]]),
    rotationOf: () => undefined,
    accountShare: { known },
    async feats(who) {
      asked.push(['feats', who]);
      return { ...ANN_FEATS };
    },
    async accountCard(name) {
      asked.push(['card', name]);
      if (card instanceof Error) throw card;
      return card;
    },
  };
}

// A stand-in for the screen builder: records its arguments and answers a
// screen, nothing (no art) or a throw, once the test lets it.
function fakeShow(answer = true) {
  const calls = [];
  let release;
  const gate = new Promise((resolve) => { release = resolve; });
  const show = async (host, tab, extras) => {
    const screen = { el: { id: `card-${calls.length}` }, disposed: 0, dispose() { this.disposed += 1; } };
    calls.push({ host, tab, extras, screen });
    await gate;
    if (answer === 'throw') throw new Error('no art');
    return answer ? screen : undefined;
  };
  return { show, calls, release: () => release() };
}

function personSetup({ answer, known, card } = {}) {
  const client = personClient({ known, card });
  const shown = fakeShow(answer);
  const parent = { children: [], appendChild(el) { this.children.push(el); } };
  const reports = [];
  const listings = [{ id: 5, title: 'Ring of Stones (Conquest)', maxPlayers: 12, mode: 0, rules: 0, rotation: false }];
  const place = { client, spellBook: () => 'book', listings: () => listings, report: (text) => reports.push(text) };
  const grimoire = tavernGrimoire(place, {
    parent: () => parent,
    show: shown.show,
    open: () => assert.fail('the own Grimoire is not opened for a person'),
  });
  // The tavern's join strip for `name`, entering through `enter`.
  const joinOf = (name, enter) => personJoin(place, ME, name, enter);
  return { client, shown, parent, reports, listings, grimoire, joinOf };
}

const ME = { name: 'Mira' };

test("a person's card: their feats alone, by name, with the join strip's source and their account card", async () => {
  const { client, shown, parent, listings, grimoire, joinOf } = personSetup({ card: { name: 'Ann', account: 'zed', others: [] } });
  const entered = [];
  const pending = grimoire.openPersonCard('ann', joinOf('ann', async (listing, byte) => entered.push([listing.id, byte])));
  shown.release();
  assert.equal(await pending, true);
  const [call] = shown.calls;
  assert.equal(call.tab, 'feats');
  assert.deepEqual(call.extras.tabs, ['feats']);
  assert.equal(call.extras.overlay, true);
  assert.deepEqual(parent.children, [call.screen.el]);
  assert.equal(grimoire.open, true);

  // The source tells where Ann is and joins with her through the shell's enter.
  const source = call.extras.join;
  assert.equal(source.view().where, 'In Ring of Stones (Conquest) - Moon Veil');
  assert.deepEqual(source.view().choices.find((c) => c.default), { kind: 'with', byte: 66, team: 2, label: 'With Ann · Moon Veil', default: true });
  await source.join(66);
  assert.deepEqual(entered, [[5, 66]]);
  assert.equal(listings.length, 1);
  source.close();
  assert.equal(call.screen.disposed, 1, 'joining closes the card first');
  assert.equal(grimoire.open, false);

  assert.deepEqual(await call.extras.account(), { name: 'Ann', account: 'zed', others: [] });
  assert.deepEqual(client.asked, [['card', 'ann']]);
});

test("a person's card: no account card unless account sharing is known; a join that fails is reported", async () => {
  const { shown, reports, grimoire, joinOf } = personSetup({ known: false });
  shown.release();
  await grimoire.openPersonCard('Ann', joinOf('Ann', async () => { throw new Refused('Ring of Stones is full.'); }));
  const [call] = shown.calls;
  assert.equal(call.extras.account, undefined);
  await call.extras.join.join(66);
  assert.deepEqual(reports, ['Ring of Stones is full.']);
});

test("a person's card that cannot show answers false and mounts nothing; one overlay at a time", async (t) => {
  const warn = t.mock.method(console, 'warn', () => {});
  // Missing art says so; a thrown fault is logged as itself, not as missing art.
  for (const [answer, logged] of [[false, [[T.artMissing]]], ['throw', [['Grimoire unavailable', 'no art']]]]) {
    warn.mock.resetCalls();
    const { shown, parent, grimoire, joinOf } = personSetup({ answer });
    const pending = grimoire.openPersonCard('Ann', joinOf('Ann', async () => {}));
    shown.release();
    assert.equal(await pending, false, `answer ${answer}`);
    assert.deepEqual(parent.children, []);
    assert.equal(grimoire.open, false);
    assert.deepEqual(warn.mock.calls.map((c) => c.arguments.map((a) => (a instanceof Error ? a.message : a))), logged, `answer ${answer}`);
  }

  const { shown, grimoire, joinOf } = personSetup();
  const first = grimoire.openPersonCard('Ann', joinOf('Ann', async () => {}));
  assert.equal(await grimoire.openTavernGrimoire(ME, 2, 'feats', () => assert.fail('no fallback')), true, 'while the card loads');
  shown.release();
  await first;
  assert.equal(await grimoire.openPersonCard('Mira', joinOf('Mira', async () => {})), true, 'while the card is open');
  assert.equal(shown.calls.length, 1);
  // Its back closes it; a card still loading when the tavern goes is dropped.
  shown.calls[0].host.back();
  assert.equal(grimoire.open, false);

  const late = personSetup();
  const pending = late.grimoire.openPersonCard('Ann', late.joinOf('Ann', async () => {}));
  late.grimoire.dispose();
  late.shown.release();
  await pending;
  assert.deepEqual(late.parent.children, []);
  assert.equal(late.shown.calls[0].screen.disposed, 1);
});

test("the feats tab of a person's card: asked by name, headed by the server's name; the kept note gives way", async () => {
  const cases = [
    ['own feats', {}, undefined, ['Earned feats stay with this mage.', '']],
    ['with a join strip', { join: {} }, undefined, ['', '']],
    ['with an account card', { join: {} }, { name: 'Ann', account: 'zed', others: ['Bo', 'Cy'] },
      ['Account zed · also plays Bo and Cy', 'Ann is played by zed, who also plays Bo and Cy.']],
    ['a card without the account', { join: {} }, { name: 'Ann', account: '', others: [] }, ['', '']],
    ['a refused card', { join: {} }, new Refused('Not here.'), ['', '']],
    ['a card but no strip', {}, { name: 'Ann', account: 'zed', others: [] }, ['Account zed', 'Ann is played by zed.']],
  ];
  for (const [label, extras, card, want] of cases) {
    const storage = installMemoryStorage();
    const client = personClient({ card });
    const back = [];
    const host = personHost(client, 'ann', () => back.push(1));
    const ed = new GrimoireEditor(host, 'spells', { ...extras, tabs: ['feats'], storage, account: card === undefined ? undefined : () => client.accountCard('ann') });
    assert.equal(ed.tab, 'feats', label);
    ed.askFeats();
    await ed.idle();
    // The card's answer lands after the feats: let its promise settle.
    await new Promise((resolve) => setImmediate(resolve));
    const view = ed.featsView();
    assert.deepEqual([view.kept, view.keptTitle], want, label);
    assert.equal(view.heading, 'Feats · Ann', label);
    assert.deepEqual(view.tiles.map((tile) => tile.name), ['First Blood'], label);
    assert.deepEqual(client.asked[0], ['feats', { name: 'ann' }], label);
    ed.press('back');
    assert.deepEqual(back, [1], `${label}: nothing to save, back leaves at once`);
  }
});
