import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TipScheduler } from '../../../../../../web/src/app/arena/tips/tipsEngine.js';
import { TipsAccount } from '../../../../../../web/src/app/display/tipsAccount.js';
import { fakeClient, record } from '../../display/tipsClient.mjs';
import { hintText, tipDisplayMs } from '../../../../../../web/src/app/arena/tips/hints.js';
import { installMemoryStorage } from '../../memoryStorage.mjs';

function arena(tips = record(), at = 0) {
  const storage = installMemoryStorage();
  const account = new TipsAccount({ storage });
  const client = fakeClient(tips);
  account.bind(client);
  return { account, client, storage, scheduler: new TipScheduler(account, at) };
}

const alive = (fields = {}) => ({ dead: false, level: 1, ...fields });

test('nothing within 4 s of entering nor within the gap after the last tip', () => {
  const { scheduler, account } = arena();
  scheduler.observe(alive(), 0);
  assert.equal(scheduler.blocked(3999), 'just came in');
  assert.equal(scheduler.next(3999, {}), undefined);
  assert.equal(scheduler.next(4000, {}), 'welcome', 'the first due tip in the order');
  assert.equal(account.isSeen('welcome'), true);
  scheduler.observe(alive(), 5000);
  assert.equal(scheduler.blocked(63999), 'one a while ago');
  assert.equal(scheduler.next(63999, {}), undefined);
  assert.equal(scheduler.next(64000, {}), 'controls');
  assert.equal(scheduler.next(200000, { fighting: true }), undefined, 'never while fighting');
});

test('the blocking reasons in their order', () => {
  const storage = installMemoryStorage();
  const account = new TipsAccount({ storage });
  const s = new TipScheduler(account, 0);
  assert.equal(s.blocked(10000), 'not told yet');
  account.bind(fakeClient(record({ rules: { enabled: false } })));
  assert.equal(s.blocked(10000), 'off on the server');
  account.apply(record({ off: true }));
  assert.equal(s.blocked(10000), 'No more tips');
  account.apply(record());
  assert.equal(s.blocked(10000), undefined);
});

test('"welcome" and "death" never above level 5', () => {
  const { scheduler } = arena();
  scheduler.observe(alive({ level: 6, dead: true }), 0);
  scheduler.trigger('death', 0);
  assert.deepEqual(scheduler.waitingIds, []);
  assert.equal(scheduler.next(10000, {}), undefined);
  scheduler.observe(alive({ level: 6, monsters: true }), 10000);
  assert.equal(scheduler.next(12000, {}), 'monsters', 'a tip for every level still comes');
});

test('a triggered "nopower" shows at once when nothing blocks it, and is dropped 45 s after its trigger', () => {
  const { scheduler } = arena();
  scheduler.observe(alive({ level: 2 }), 0);
  scheduler.trigger('nopower', 5000);
  assert.equal(scheduler.next(5000, {}), 'nopower', 'before "welcome": the order puts it first');
  const { scheduler: late } = arena();
  late.observe(alive(), 0);
  late.trigger('nopower', 1000);
  late.observe(alive(), 46001);
  assert.equal(late.waitingIds.includes('nopower'), false);
  assert.equal(late.next(46001, { ui: true }), undefined);
});

test('condition tips wait 1.5 s, leave when the condition stops, and come in the fixed order', () => {
  const { scheduler } = arena(record({ seen: ['welcome', 'controls'] }));
  scheduler.observe(alive({ inPool: true, eventLive: true, statPointsAtEntry: 3 }), 10000);
  assert.deepEqual(scheduler.waitingIds, ['event', 'pool', 'statpoints']);
  assert.equal(scheduler.next(11499, {}), undefined);
  scheduler.observe(alive({ inPool: true, statPointsAtEntry: 3 }), 11000);
  assert.deepEqual(scheduler.waitingIds, ['pool', 'statpoints'], 'the event ended');
  assert.equal(scheduler.next(11500, {}), 'pool');
});

test('hint texts and the card\'s display time', () => {
  assert.equal(tipDisplayMs('x'.repeat(10)), 8000);
  assert.equal(tipDisplayMs('x'.repeat(100)), 11000);
  assert.equal(tipDisplayMs('x'.repeat(400)), 16000);
  assert.equal(hintText('levelup', { statPoints: 1 }), 'Your new spells wait in the Sanctum: leave the arena to research and ready them, and to spend your 1 stat point.');
  assert.equal(hintText('death', { keys: { use: 'E' } }).includes('Press E to rise'), true);
  assert.equal(hintText('death', { keys: { use: 'E' }, touch: true }).includes('Press USE to rise'), true);
  assert.equal(hintText('wildhotbar', { wildEvery: 3 }), 'Your spell bar is a random hand of spells from every class for now - cast what you are dealt. Every 3 deaths deal a new hand; your own spells come back when the event ends.');
  assert.match(hintText('nopower', { cls: 1 }), /^Out of spell points\. Step into any pool/);
  assert.match(hintText('nopower', { cls: 1, ffaRefillSec: 12 }), /in at most 12 s/);
});
