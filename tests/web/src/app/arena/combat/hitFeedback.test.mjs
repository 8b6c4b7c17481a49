// The fight's feedback: the vignette's pulses, the hit text's merging, the
// combat log's markers and kill banners, the event banners' queue and
// settings, and the lava hint given once per device.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { freshPageEachTest } from '../../memoryStorage.mjs';
import {
  BannerQueue, CombatLog, DamageVignette, EventBanners, HitFeed, KillBanner, LavaKeeper, adminBanner, hitFeedText,
  lineOpacity, orbBanner, pulseLevel, shortName, shrineBanner, vignettePulse,
} from '../../../../../../web/src/app/arena/combat/hitFeedback.js';

const local = freshPageEachTest();

test('the vignette\'s peak and fade follow the share of health, with and without reduced motion', () => {
  const cases = [
    [0, 100, false, undefined],
    [25, 100, false, { peak: 0.85, rise: 0, fade: 1000 }],
    [5, 100, false, { peak: 0.37, rise: 0, fade: 600 }],
    [200, 100, false, { peak: 0.85, rise: 0, fade: 1000 }],
    [25, 100, true, { peak: 0.4, rise: 150, fade: 1200 }],
    [1, 0, true, { peak: 0.4, rise: 150, fade: 1200 }],
  ];
  for (const [amount, max, reduced, want] of cases) assert.deepEqual(vignettePulse(amount, max, reduced), want, `${amount}/${max} ${reduced}`);
  const rising = { peak: 0.4, rise: 150, fade: 1200 };
  assert.equal(pulseLevel(rising, 75), 0.2);
  assert.equal(pulseLevel(rising, 150 + 600), 0.1);
  assert.equal(pulseLevel(rising, 150 + 1200), 0);
  assert.equal(pulseLevel({ peak: 0.8, rise: 0, fade: 1000 }, 500), 0.2);
});

test('a new pulse keeps the running pulse\'s level up to the cap, and a lava pulse is tinted', () => {
  const vignette = new DamageVignette(undefined, { reduced: () => false });
  vignette.hit(25, 100, 0);
  const second = vignette.hit(1, 100, 100);
  assert.equal(second.peak, 0.689, 'the first pulse still shows 0.85 × 0.9² after 100 of its 1,000 ms');
  assert.equal(vignette.el.classList.contains('lava'), false);
  vignette.hit(1, 100, 5000, 'lava');
  assert.equal(vignette.el.classList.contains('lava'), true);
  assert.equal(vignette.el.style.opacity, '0', 'without a rise the fade starts at once');
  vignette.clear();
  assert.equal(vignette.level(5001), 0);
});

test('the hit text merges hits on one target within 1,2 s, and an unknown amount hides the sum', () => {
  const feed = new HitFeed();
  feed.push({ kind: 'hit', id: 2, name: 'Oren', amount: 12 }, 0);
  feed.push({ kind: 'hit', id: 2, name: 'Oren', amount: 8 }, 500);
  assert.deepEqual(hitFeedText(feed.lines[0]), { lead: 'You hit ', name: 'Oren', trail: ' ×2' });
  assert.equal(feed.lines[0].amount, 20);
  const unknown = new HitFeed();
  unknown.push({ kind: 'hit', id: 2, name: 'Oren', amount: 0 }, 0);
  unknown.push({ kind: 'hit', id: 2, name: 'Oren', amount: 12 }, 100);
  assert.equal(unknown.lines[0].amount, -1);
  unknown.push({ kind: 'hit', id: 2, name: 'Oren', amount: 4 }, 1400);
  assert.deepEqual(hitFeedText(unknown.lines[0]), { lead: 'You hit ', name: 'Oren', trail: ' for 4' }, 'an old line is dropped first');
  unknown.push({ kind: 'hurt', id: 3, article: 'the Ghoul', amount: 5 }, 1450);
  unknown.push({ kind: 'heal', id: 4, name: 'Mira', amount: 6 }, 1460);
  assert.deepEqual(unknown.lines.map((l) => l.kind), ['hurt', 'heal'], 'only the last two lines stay');
  assert.equal(hitFeedText(unknown.lines[0]).name, 'The Ghoul');
  assert.equal(shortName('Aaaaaaaaaaaaaa Bbbbb'), 'Aaaaaaaaaaaaaa…');
  assert.equal(shortName('Sixteen letters!'), 'Sixteen letters!');
  assert.deepEqual([lineOpacity(900), lineOpacity(1050), lineOpacity(1200)], [1, 0.5, 0]);
});

function combatLog() {
  return new CombatLog({
    me: 1, known: (id) => id !== 99, spellType: (id) => (id === 50 ? 10 : 1), teamKill: (a, b) => (a === 1 && b === 3) || (a === 3 && b === 1),
    monsterArticle: (id) => (id === 40 ? 'a Ghoul' : undefined), nameOf: (id) => ({ 2: 'Oren', 3: 'Mira' })[id],
  });
}

test('a kill 300 ms after a confirmed hit flashes the kill marker; 500 ms after, only the banner', () => {
  for (const [gap, marker] of [[300, 'kill'], [500, undefined]]) {
    const log = combatLog();
    assert.deepEqual(log.log({ kind: 0, otherId: 2, amount: 9 }, 0), {});
    assert.deepEqual(log.confirmHit(2, 100), { marker: 'hit', text: { kind: 'hit', id: 2, amount: 9 } });
    const out = log.log({ kind: 4, otherId: 2, amount: 1 }, 100 + gap);
    assert.equal(out.marker, marker, `${gap} ms`);
    assert.equal(out.banner.text, 'You slew Oren');
  }
});

test('confirmed hits need a shown hit within 400 ms on a known other', () => {
  const log = combatLog();
  log.log({ kind: 0, otherId: 2, amount: 9, spellId: 50 }, 0);
  assert.deepEqual(log.confirmHit(2, 10), {}, 'a rune\'s hit shows nothing');
  log.log({ kind: 0, otherId: 2, amount: 9 }, 0);
  assert.deepEqual(log.confirmHit(2, 401), {});
  log.log({ kind: 0, otherId: 99, amount: 9 }, 0);
  assert.deepEqual(log.confirmHit(99, 1), {});
  assert.deepEqual(log.log({ kind: 1, otherId: 2, amount: 4 }, 0), { text: { kind: 'hurt', id: 2, amount: 4 } });
  assert.deepEqual(log.log({ kind: 1, otherId: 0, amount: 4 }, 0), {});
  assert.deepEqual(log.log({ kind: 2, otherId: 3, amount: 7 }, 0), { marker: 'heal', text: { kind: 'heal', id: 3, amount: 7 } });
  assert.deepEqual(log.log({ kind: 2, otherId: 3, amount: 7, flags: 16 }, 0), {});
});

test('kill streaks name the streak and the fifth makes the banner big', () => {
  const cases = [[1, undefined], [2, 'Double kill'], [5, 'Penta kill'], [10, 'Deca kill'], [12, '12 kills in a row']];
  const banner = new KillBanner();
  for (const [streak, sub] of cases) {
    const out = combatLog().log({ kind: 4, otherId: 2, amount: streak }, 0);
    assert.equal(out.banner.sub, sub);
    banner.show(out.banner);
    assert.equal(banner.root.classList.contains('kb-big'), streak >= 5, `streak ${streak}`);
    assert.equal(banner.root.querySelector('.kb-main').textContent, 'You slew Oren');
  }
  assert.equal(combatLog().log({ kind: 4, otherId: 40, amount: 6 }, 0).banner.sub, undefined, 'a monster has no streak');
  assert.deepEqual(combatLog().log({ kind: 4, otherId: 3, amount: 2 }, 0), {}, 'a team kill has no banner');
  assert.equal(combatLog().death(1, 40).text, 'Slain by a Ghoul');
  assert.equal(combatLog().death(1, 3).text, 'Slain by your teammate Mira');
  assert.equal(combatLog().death(1, 1), undefined);
  banner.dispose();
});

test('event banners: a fourth pushes the oldest out; an administrator\'s shows with banners off, for 12 s', () => {
  const queue = new BannerQueue();
  for (const [i, at] of [[1, 0], [2, 100], [3, 200], [4, 300]]) queue.add({ text: `b${i}` }, at);
  assert.deepEqual(queue.items.map((i) => i.text), ['b2', 'b3', 'b4']);
  assert.deepEqual(queue.expire(5150).map((i) => i.text), ['b3', 'b4']);
  let on = false;
  const banners = new EventBanners({ enabled: () => on, now: () => 0 });
  assert.equal(banners.show({ text: 'Cinder Vow shrine has fallen', team: 1 }, 0), false);
  assert.equal(banners.show(adminBanner('Server restarts soon'), 0), true);
  assert.equal(banners.root.querySelector('.event-banner.admin').textContent, '[Admin] Server restarts soon');
  assert.equal(banners.items[0].life, 12000);
  on = true;
  banners.sink = () => true;
  assert.equal(banners.show({ text: 'x' }, 0), true);
  assert.equal(banners.items.length, 1, 'a sink that takes a banner ends it');
  banners.dispose();
});

test('shrine and orb banner texts', () => {
  assert.deepEqual(shrineBanner({ team: 1, amount: 156, before: 40 }, 1), { text: 'Your Cinder Vow shrine has fallen', team: 1, mine: true });
  assert.deepEqual(shrineBanner({ team: 2, amount: 20, before: 0 }, 1), { text: 'Moon Veil shrine restored', team: 2, mine: false });
  assert.equal(shrineBanner({ team: 2, amount: 20, before: 30 }, 1), undefined, 'restored from some power: no banner');
  assert.equal(shrineBanner({ team: 2, amount: 240, before: 30 }, 1), undefined, 'damaged: no banner');
  assert.equal(orbBanner({ event: 1, team: 1, by: 2 }, 1).text, 'Your Cinder Vow orb was captured by Moon Veil');
  assert.equal(orbBanner({ event: 1, team: 3, by: 0 }, 1).text, 'Someone captured the Reed Vigil orb');
  assert.equal(orbBanner({ event: 2, team: 3, by: 1 }, 1), undefined);
});

test('the lava hint shows once per device however many ticks follow; the sizzle at most every 700 ms', () => {
  const keeper = new LavaKeeper(local.storage);
  assert.deepEqual(keeper.burn(0), { sizzle: true, hint: true });
  assert.deepEqual(keeper.burn(300), { sizzle: false, hint: false });
  assert.deepEqual(keeper.burn(700), { sizzle: true, hint: false });
  assert.equal(keeper.swallowsHurt(0, 800), true);
  assert.equal(keeper.swallowsHurt(2, 800), false);
  assert.equal(keeper.swallowsHurt(0, 900), false);
  assert.equal(new LavaKeeper(local.storage).burn(5000).hint, false, 'a new arena on the same device');
  const broken = { getItem() { throw new Error('no storage'); }, setItem() { throw new Error('no storage'); } };
  const keeperWithout = new LavaKeeper(broken);
  assert.equal(keeperWithout.burn(0).hint, true);
  assert.equal(keeperWithout.burn(1000).hint, false, 'without storage it is still told once per arena');
});
