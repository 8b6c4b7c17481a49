// Bias steps, estimates and the pool meter's words; the shrines panel and
// the orb line.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { biasEstimate, poolStep, shrineStep } from '../../../../../../web/src/app/arena/objectives/bias.js';
import { poolChangeKind, poolMeterParts } from '../../../../../../web/src/app/arena/hud/poolMeter.js';
import { sitesChildren, siteViewMethods } from '../../../../../../web/src/app/arena/hud/siteViews.js';
import { VitalsHud } from '../../../../../../web/src/app/arena/hud/vitals/vitalsHud.js';
import { orbCarriedBy, orbEventText, orbStateWords } from '../../../../../../web/src/app/arena/objectives/orbs.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

test('a pool step claims, raises, fills, drains and turns a pool neutral', () => {
  const cases = [
    [{ team: 0, bias: 0 }, 1, 30, { team: 1, bias: 30, event: 'claimed', amount: 30 }],
    [{ team: 2, bias: 0 }, 1, 30, { team: 1, bias: 30, event: 'claimed', amount: 30 }],
    [{ team: 1, bias: 30 }, 1, 20, { team: 1, bias: 50, event: 'up', amount: 20 }],
    [{ team: 1, bias: 90 }, 1, 20, { team: 1, bias: 100, event: 'full', amount: 100 }],
    [{ team: 2, bias: 40 }, 1, 10, { team: 2, bias: 30, event: 'down', amount: 246 }],
    [{ team: 2, bias: 10 }, 1, 30, { team: 0, bias: 0, event: 'neutral', amount: 156 }],
    [{ team: 2, bias: 10 }, 0, 30, { team: 2, bias: 10, event: 'none', amount: 0 }],
    [{ team: 2, bias: 10 }, 1, 0, { team: 2, bias: 10, event: 'none', amount: 0 }],
  ];
  for (const [pool, team, amount, want] of cases) assert.deepEqual(poolStep(pool, team, amount), want, JSON.stringify([pool, team, amount]));
  assert.equal(shrineStep({ team: 1, bias: 10 }, 2, 20).event, 'destroyed');
  const kinds = [[0, 'failed'], [100, 'full'], [156, 'neutral'], [5, 'up'], [251, 'down'], [127, 'full']];
  for (const [byte, kind] of kinds) assert.equal(poolChangeKind(byte).kind, kind, String(byte));
});

test('the bias estimate carries fractions over and words minutes and seconds', () => {
  const half = biasEstimate('pool', { team: 0, bias: 0 }, 1, { step: 0.5, tick: 1 });
  assert.equal(half.seconds, 200);
  assert.equal(half.hint, '~3 min for you');
  const cases = [
    [{ step: 2, tick: 3 }, 150, '~3 min for you'],
    [{ step: 10, tick: 9 }, 90, '~90 s for you'],
    [{ step: 25, tick: 29.5 }, 118, '~118 s for you'],
  ];
  for (const [pace, seconds, hint] of cases) {
    const e = biasEstimate('pool', { team: 1, bias: 0 }, 1, pace);
    assert.deepEqual([e.seconds, e.hint], [seconds, hint], JSON.stringify(pace));
  }
  const enemy = biasEstimate('pool', { team: 2, bias: 40 }, 1, { step: 10, tick: 1, classPace: true, belowAverage: true, average: 20 });
  assert.equal(enemy.seconds, 14);
  assert.equal(enemy.title, "About 14 s alone to drain it and bias it fully, at your class's pace; teammates beside you add theirs. Your level is below the arena's average (20): slower.");
  const shrine = biasEstimate('shrine', { team: 2, bias: 30 }, 1, { step: 10, tick: 2 });
  assert.equal(shrine.title, "About 6 s alone to bring it down, at the arena's pace; teammates beside you add theirs.");
  assert.deepEqual(biasEstimate('shrine', { team: 1, bias: 100 }, 1, {}), {
    hint: undefined, seconds: 0, title: "About 0 s alone to restore it, at the arena's pace; teammates beside you add theirs.",
  });
  assert.equal(biasEstimate('pool', { team: 0, bias: 0 }, 1, { step: 0, tick: 1 }), undefined);
  assert.equal(biasEstimate('pool', { team: 0, bias: 0 }, 0, { step: 1, tick: 1 }), undefined);
  assert.equal(biasEstimate('pool', { team: 0, bias: 0 }, 1, { step: 0.001, tick: 1 }), undefined);
});

test('the pool meter words what the player can do where they stand', () => {
  const pool = (over) => ({ kind: 'pool', id: 0, team: 0, bias: 0, power: 10, inside: false, biasing: false, myTeam: 1, ...over });
  const cases = [
    [pool({ team: 2, bias: 40, inside: true, biasing: true }), 'Moon Veil pool', '40%', 'Draining Moon Veil - then it turns to you', 'pool-meter pm-t2 biasing enemy'],
    [pool({ inside: true, biasing: true }), 'Neutral pool', '', 'Biasing toward Cinder Vow', 'pool-meter pm-t0 biasing'],
    [pool({ team: 1, bias: 100, inside: true }), 'Cinder Vow pool', '100%', 'Fully yours - spell points refill faster', 'pool-meter pm-t1'],
    [pool({ team: 1, bias: 50, inside: true }), 'Cinder Vow pool', '50%', 'Standing in the pool', 'pool-meter pm-t1'],
    [pool({ team: 1, bias: 50 }), 'Cinder Vow pool', '50%', "Your team's pool - step in to refill faster", 'pool-meter pm-t1'],
    [pool({ team: 3, bias: 5 }), 'Reed Vigil pool', '5%', 'Enemy pool - stand in it to drain it', 'pool-meter pm-t3 enemy'],
    [pool({}), 'Neutral pool', '', 'Neutral - stand in it to bias it', 'pool-meter pm-t0'],
    [pool({ inside: true, cannot: 'Ghosts cannot bias pools' }), 'Neutral pool', '', 'Ghosts cannot bias pools', 'pool-meter pm-t0'],
    [pool({ inside: true, inert: true, id: -1 }), 'Inert pool', '', "No order can bias it - a Runewright's ley fills here", 'pool-meter pm-t0 inert'],
    [pool({ kind: 'shrine', team: 2, bias: 0, inside: true }), 'Moon Veil shrine', 'Destroyed', 'Destroyed', 'pool-meter pm-t2 enemy shrine'],
    [pool({ kind: 'shrine', team: 2, bias: 60, inside: true, biasing: true }), 'Moon Veil shrine', '60%', 'Bringing down the Moon Veil shrine', 'pool-meter pm-t2 biasing enemy shrine'],
    [pool({ kind: 'shrine', team: 1, bias: 60 }), 'Cinder Vow shrine', '60%', 'Your shrine - stand closer to restore it', 'pool-meter pm-t1 shrine'],
    [pool({ kind: 'shrine', team: 1, bias: 100, inside: true }), 'Cinder Vow shrine', '100%', 'Your shrine - fully powered', 'pool-meter pm-t1 shrine'],
  ];
  for (const [view, name, pct, note, cls] of cases) {
    const p = poolMeterParts(view);
    assert.deepEqual([p.name, p.pct, p.note, p.cls], [name, pct, note, cls], note);
  }
  assert.equal(poolMeterParts(pool({ paceTitle: 'About 9 s' })).title, 'Power 10\nAbout 9 s');
  assert.equal(poolMeterParts(pool({ inert: true })).title, '');
});

test('the vitals layer shows the meter only when its view changes and hides it without one', () => {
  const hud = new VitalsHud();
  const view = { kind: 'pool', id: 0, team: 2, bias: 40, power: 10, inside: true, biasing: true, myTeam: 1, pace: '~90 s for you' };
  hud.poolMeter(view);
  assert.equal(hud.poolMeterEl.className, 'pool-meter pm-t2 biasing enemy');
  assert.equal(hud.poolMeterEl.querySelector('.pm-note').textContent, 'Draining Moon Veil - then it turns to you');
  assert.equal(hud.poolMeterEl.querySelector('.pm-pace').textContent, '~90 s for you');
  const note = hud.poolMeterEl.querySelector('.pm-note');
  hud.poolMeter({ ...view });
  assert.equal(hud.poolMeterEl.querySelector('.pm-note'), note, 'the same view touches nothing');
  hud.poolMeter(undefined);
  assert.ok(hud.poolMeterEl.classList.contains('hidden'));
  assert.ok(typeof siteViewMethods.sites === 'function');
});

test('the shrines panel lists shrines, pools held and, with orbs, each orb with its words and captures', () => {
  const view = {
    shrines: [{ team: 1, bias: 40, kind: 'normal' }, { team: 2, bias: 0, kind: 'normal' }, { team: 3, bias: 100, kind: 'indestructible' }],
    pools: [2, 1, 0, 0], myTeam: 1,
  };
  const orbs = { orbs: [{ team: 1, state: 0, captures: 2, words: 'at its shrine' }, { team: 2, state: 1, captures: 0, words: 'carried by Ann' }], carrying: 2, myTeam: 1 };
  const kids = sitesChildren(view, orbs);
  const sites = kids.filter((k) => k.classList.contains('site'));
  assert.deepEqual(sites.map((s) => s.querySelector('.site-word').textContent), ['40%', 'Destroyed', 'Indestructible']);
  assert.ok(sites[1].classList.contains('fallen'));
  assert.ok(sites[2].classList.contains('muted'));
  assert.equal(sites[0].getAttribute('title'), 'Cinder Vow shrine: Damaged (40%)');
  assert.equal(sites[0].children[0].textContent, 'Cinder Vow (yours)');
  assert.equal(kids.find((k) => k.classList.contains('site-pools')).textContent, 'Pools Cinder Vow 1 Moon Veil 0 Reed Vigil 0 Neutral 2');
  const rows = kids.filter((k) => k.classList.contains('orb-row'));
  assert.deepEqual(rows.map((r) => r.textContent), ['● Cinder Vowat its shrine2 cap', '● Moon Veilcarried by Ann0 cap']);
  assert.equal(rows[1].getAttribute('title'), 'Moon Veil orb carried by Ann; Moon Veil captures: 0');
  const hud = new VitalsHud();
  hud.sites(view, orbs);
  assert.ok(!hud.sitesEl.classList.contains('hidden'));
  assert.equal(hud.orbCarryEl.textContent, 'You carry the Moon Veil orb - take it to your shrine');
  assert.equal(hud.orbCarryEl.className, 'orb-carry pm-t2');
  hud.sites({ shrines: [], pools: [0, 0, 0, 0] }, undefined);
  assert.ok(hud.sitesEl.classList.contains('hidden'));
  assert.ok(hud.orbCarryEl.classList.contains('hidden'));
});

test('orb texts: event lines, state words and the carrier', () => {
  assert.deepEqual(orbEventText(1, 2), { mine: 'You have picked up the Moon Veil orb!', theirs: '%s has picked up the Moon Veil orb!' });
  assert.deepEqual(orbEventText(4, 9), { mine: 'The Neutral orb has been returned to its shrine.', theirs: 'The Neutral orb has been returned to its shrine.' });
  assert.equal(orbEventText(6, 1), undefined);
  const names = (id) => ({ 4: 'Bo' })[id];
  const words = [[{ state: 0 }, 'at its shrine'], [{ state: 1, carrier: 4 }, 'carried by Bo'], [{ state: 2, returnS: 12 }, 'dropped (12 s)'], [{ state: 255 }, 'none']];
  for (const [orb, text] of words) assert.equal(orbStateWords(orb, names), text);
  const orbs = [{ team: 1, state: 2, carrier: 4 }, { team: 2, state: 1, carrier: 4 }];
  assert.equal(orbCarriedBy(orbs, 4).team, 2);
  assert.equal(orbCarriedBy(orbs, 5), undefined);
});
