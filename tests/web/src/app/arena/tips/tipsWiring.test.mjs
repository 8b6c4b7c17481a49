// The arena's tips as a part of their own: made only with every port, and
// a tip asked for by the arena's news shown through them (the card joins
// the root, the line goes to the log, the words come from the objectives).
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { installMemoryStorage } from '../../memoryStorage.mjs';
import { fakeClient, record } from '../../display/tipsClient.mjs';
import { ArenaTips } from '../../../../../../web/src/app/arena/tips/tipsWiring.js';

let page;
beforeEach(() => {
  installMemoryStorage();
  page = installFakeDom();
});
afterEach(() => page.remove());

function ports(over = {}) {
  const logged = [];
  const root = page.document.createElement('div');
  page.document.body.appendChild(root);
  const client = Object.assign(fakeClient(record()), { vitals: { dead: true }, monsters: new Map(), now: () => 0 });
  return {
    logged,
    given: {
      client, team: 1, character: { level: 3, statPoints: 0, class: 0 }, body: () => ({ x: 0, y: 0, z: 0 }), shownAt: () => undefined,
      lastCastAt: () => -Infinity, touchActive: () => false, ownShrineFallen: () => true, root,
      logLine: (text, cls, category) => logged.push([text, cls, category]), ...over,
    },
  };
}

test('the tips are not made without each of their ports, and say which is missing', () => {
  for (const name of ArenaTips.PORTS) {
    const { given } = ports({ [name]: undefined });
    assert.throws(() => new ArenaTips(given, 0), new RegExp(`made without ${name}$`), name);
  }
});

test('a death the arena tells shows its card on the next tick once settled, in the words of a fallen shrine', () => {
  const { given, logged } = ports();
  const tips = new ArenaTips(given, 0);
  tips.trigger('death', 3000);
  tips.tipTick(3000);
  assert.equal(given.root.querySelector('.tip-card'), null, 'not in the first seconds of the arena');
  tips.tipTick(4500);
  const card = given.root.querySelector('.tip-card');
  assert.ok(card);
  assert.match(card.textContent, /Your shrine is down, so you cannot rise in Elysium now/);
  assert.equal(logged.length, 1);
  assert.match(logged[0][0], /Your shrine is down/);
  assert.deepEqual(logged[0].slice(1), ['tip-line', 'system']);
  tips.dispose();
  assert.equal(given.root.querySelector('.tip-card'), null, 'the card goes with the arena');
});
