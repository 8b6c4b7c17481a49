// Another player in the fixture arena: the fake game server walks a second
// mage along a path with time-stamped moves; the page draws its body where
// the moves put it, with its name plate, and drops it when it leaves. Every
// step waits on the page's state or its animation frames, never on a clock.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  OTHER_ID, OTHER_NAME, OTHER_PATH, clientConfigRoute, guildTags, joinArena, leaveArena, offPath, outsideHull, titles, walkPath,
} from '../fake-server/remotes.mjs';
import { escortState } from '../fake-server/events.mjs';
import { WAIT, arenaSuite, framesPass, presentedPass } from './arenaPage.mjs';

const config = { answer: clientConfigRoute()['GET /api/client-config'] };
const arena = arenaSuite({ routes: { 'GET /api/client-config': () => config.answer } });

beforeEach(() => {
  config.answer = clientConfigRoute()['GET /api/client-config'];
});

// Records every text drawn on the name-plate canvas, so a test can ask
// whether a name was drawn since the record was last emptied.
function recordPlates() {
  window.plateTexts = [];
  const fill = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function recorded(text, ...rest) {
    if (this.canvas?.classList?.contains('view-names')) window.plateTexts.push(String(text));
    return fill.call(this, text, ...rest);
  };
}

const playing = (t) => arena.playing(t, { init: recordPlates, firstMove: false });

// Samples the other body's shown place on every frame from before it joins,
// so no part of its walk is missed however late the test gets its turn.
// `followed(page, end)` resolves with the samples once it has stood near
// `end` for a few frames, however many frames a busy machine takes to draw.
function follow(page, id) {
  return page.evaluate((id) => {
    const seen = [];
    window.otherSeen = seen;
    const step = () => {
      const s = window.vqGame.shown.get(id);
      if (s) seen.push({ x: s.x, y: s.y });
      requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }, id);
}

async function followed(page, end) {
  await page.waitForFunction((end) => {
    const last = window.otherSeen.slice(-5);
    return last.length === 5 && last.every((p) => Math.hypot(p.x - end.x, p.y - end.y) < 0.5);
  }, end, WAIT).catch(async (error) => {
    const { drawn, stats } = await page.evaluate(() => ({ drawn: window.otherSeen.slice(-3), stats: window.vqGame.remoteMotion.stats() }));
    assert.fail(`the body never stood at the path's end ${JSON.stringify(end)} (${error.message}); last drawn ${JSON.stringify(drawn)}, motion ${JSON.stringify(stats)}`);
  });
  return page.evaluate(() => window.otherSeen.slice());
}

// Walks along the path and back again before the test gives up on seeing a
// frame inside the first leg.
const WALKS = 8;

const cases = [
  ['interpolated', true],
  ['eased (interpolation off)', false],
];
for (const [name, interp] of cases) {
  test(`the other mage's body follows its path, ${name}, with its plate; it goes when the player leaves`, async (t) => {
    if (!interp) config.answer = { status: 404, body: 'not found' };
    const page = await playing(t);
    await page.waitForFunction((on) => window.vqGame.remoteMotion.enabled === on, interp, WAIT);
    const session = arena.game.session;
    await follow(page, OTHER_ID);
    joinArena(session, { name: OTHER_NAME });
    // Drawn somewhere inside the first leg, not only at its ends. The leg
    // takes 1.4 s: a page that drew no frame in all that time (a stall on a
    // loaded machine) sees the mage walk back along the path, and out again,
    // on the same server clock, until it has drawn the body there.
    const inFirstLeg = (p) => Math.abs(p.y - 380) < 1 && p.x > 104 && p.x < 252;
    let seen = [];
    let zero;
    for (let walks = 0, back = false; !seen.some(inFirstLeg); walks += 1, back = !back) {
      assert.ok(walks < WALKS, `no frame drew the body inside the first leg in ${WALKS} walks (${seen.length} frames drawn)`);
      const path = back ? [...OTHER_PATH].reverse() : OTHER_PATH;
      const walk = walkPath(session, { path, zero });
      t.after(() => walk.stop());
      zero = walk.zero;
      seen = await followed(page, path.at(-1));
      await walk.done;
    }
    assert.ok(offPath(OTHER_PATH, seen[0]) < 2, `first drawn on the path: ${JSON.stringify(seen[0])}`);
    // Between two reports 8 units apart the body runs on past the newest by
    // at most 4 units. A late frame or late moves are smoothed over from
    // where the body was drawn to where it should be: that cuts a corner
    // (the smoothing's straight line), but never leaves the path's hull.
    const worst = Math.max(...seen.map((p) => outsideHull(OTHER_PATH, p)));
    assert.ok(worst < 5, `drawn along the path (${worst.toFixed(2)} outside it at most)`);
    const stats = await page.evaluate(() => window.vqGame.remoteMotion.stats());
    assert.equal(stats.bodies, interp ? 1 : 0);
    assert.equal(stats.synced, interp);
    if (interp) assert.ok(stats.frames.interp > 0);

    await page.waitForFunction((text) => window.plateTexts.includes(text), OTHER_NAME, WAIT);

    leaveArena(session, OTHER_ID);
    await page.waitForFunction((id) => !window.vqGame.shown.has(id) && !window.vqGame.players.some((p) => p.id === id), OTHER_ID, WAIT);
    await presentedPass(page);
    await page.evaluate(() => { window.plateTexts.length = 0; });
    await framesPass(page, 10);
    assert.equal(await page.evaluate((text) => window.plateTexts.includes(text), OTHER_NAME), false, 'no plate once gone');
    assert.equal((await page.evaluate(() => window.vqGame.remoteMotion.stats())).bodies, 0);
  });
}

// The report of the stop comes two seconds after its time, as after a
// stalled network or page: it fits no clock, but it is the newest word of
// where the mage went, and the body stands there.
test('the other mage\'s stop reported two seconds late still stands its body where it stopped', async (t) => {
  const page = await playing(t);
  await page.waitForFunction(() => window.vqGame.remoteMotion.enabled, null, WAIT);
  const session = arena.game.session;
  await follow(page, OTHER_ID);
  joinArena(session, { name: OTHER_NAME });
  // The first leg: its last report on the move is 6 units short of its end.
  const path = OTHER_PATH.slice(0, 2);
  const walk = walkPath(session, { path, lastLateMs: 2000 });
  t.after(() => walk.stop());
  await walk.done;
  await followed(page, path.at(-1));
  const stats = await page.evaluate(() => window.vqGame.remoteMotion.stats());
  assert.ok(stats.misfits >= 1, `the stop came as a misfit: ${JSON.stringify(stats)}`);
  assert.equal(stats.bodies, 1);
});

test('a developer\'s plate reads its guild tag with the line "Dev" under it', async (t) => {
  const page = await playing(t);
  const session = arena.game.session;
  session.send(titles([{ name: OTHER_NAME, flags: 1 }]), guildTags([{ name: OTHER_NAME, tag: 'IRW', guild: 'Iron Wolves' }]));
  joinArena(session, { name: OTHER_NAME });
  const walk = walkPath(session, { path: [OTHER_PATH[1]] });
  t.after(() => walk.stop());
  await page.waitForFunction((text) => window.plateTexts.includes(text), `${OTHER_NAME} [IRW]`, WAIT);
  await page.waitForFunction(() => window.plateTexts.includes('Dev'), null, WAIT);
});

test('the Escort Cradle stands where it has rolled to and is gone when the escort ends', async (t) => {
  const page = await playing(t);
  const session = arena.game.session;
  // Heading a quarter turn: it rolls along -x.
  session.send(escortState({ x: 400, y: 300, z: 0, direction: 1024, velocity: 50 }));
  await page.waitForFunction(() => window.vqGame.cradleAt !== undefined, null, WAIT);
  const at = await page.evaluate(() => window.vqGame.cradleAt);
  // At most 400 ms of rolling are guessed: 20 units.
  assert.ok(at.x <= 400 && at.x >= 380 && Math.abs(at.y - 300) < 1e-6, JSON.stringify(at));
  session.send(escortState({ flags: 0 }));
  await page.waitForFunction(() => window.vqGame.cradleAt === undefined, null, WAIT);
});

test('debug lineups stand a row of bodies before the eye until cleared', async (t) => {
  const page = await playing(t);
  const counts = await page.evaluate(() => [
    window.vqGame.bodyLineup([{ model: 0, label: 'first' }, { model: 1, label: 'second' }]),
    window.vqGame.objectLineup([{ kind: 'cradle', state: 'moving', team: 2 }, { kind: 'keystone', state: 'broken' }]),
  ]);
  assert.deepEqual(counts, [2, 2]);
  // Without their art the Cradle and Keystone looks draw nothing here; the
  // bodies stand in the wire figure with their labels.
  await page.waitForFunction(() => window.plateTexts.includes('first') && window.plateTexts.includes('second'), null, WAIT);
  await page.evaluate(() => {
    window.vqGame.bodyLineup();
    window.vqGame.objectLineup();
  });
  await presentedPass(page);
  await page.evaluate(() => { window.plateTexts.length = 0; });
  await framesPass(page, 10);
  assert.equal(await page.evaluate(() => window.plateTexts.includes('second')), false);
});
