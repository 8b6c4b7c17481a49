// Benchmark, not a test (tools/test does not run it): a long played match in
// Chromium, with the JavaScript heaps of the page and of each of its workers
// sampled after a collection. The fake game server plays the match's steady
// traffic: another mage walking to and fro, vitals, chat lines, impacts and
// the match clock; the page stands in the fixture arena drawing every frame.
// The goal: after the first minute, every heap stays within 1 MiB of its
// level at that minute.
//
//   node tests/bench/match_heap.bench.mjs              (ten minutes)
//   MINUTES=3 node tests/bench/match_heap.bench.mjs
//
// Each sample prints the page's heap and the sum of the workers' heaps;
// the growth after the first minute comes last.

import { test } from 'node:test';
import { arenaSuite } from '../browser/arenaPage.mjs';
import { OTHER_ID, clientConfigRoute, joinArena, walkPath } from '../fake-server/remotes.mjs';
import { vitals, chatLine } from '../fake-server/hud.mjs';

const MINUTES = Number(process.env.MINUTES ?? 10);
const SAMPLE_MS = 15000;
const MIB = 1024 * 1024;

const arena = arenaSuite({ routes: clientConfigRoute() });

// The heap of each worker of the page, through the page's own debugging
// session: workers are attached as they start and asked for their heap.
async function workerHeaps(cdp) {
  const sessions = new Map();
  const waiting = new Map();
  let next = 1;
  cdp.on('Target.attachedToTarget', ({ sessionId, targetInfo }) => {
    if (targetInfo.type === 'worker') sessions.set(sessionId, targetInfo.url);
  });
  cdp.on('Target.detachedFromTarget', ({ sessionId }) => sessions.delete(sessionId));
  cdp.on('Target.receivedMessageFromTarget', ({ message }) => {
    const reply = JSON.parse(message);
    waiting.get(reply.id)?.(reply.result ?? {});
    waiting.delete(reply.id);
  });
  await cdp.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: false, flatten: false });
  const ask = (sessionId, method) => new Promise((resolve) => {
    const id = next++;
    waiting.set(id, resolve);
    cdp.send('Target.sendMessageToTarget', { sessionId, message: JSON.stringify({ id, method }) }).catch(() => resolve({}));
  });
  return async () => {
    const heaps = [];
    for (const sessionId of sessions.keys()) {
      await ask(sessionId, 'HeapProfiler.collectGarbage');
      const { usedSize = 0 } = await ask(sessionId, 'Runtime.getHeapUsage');
      heaps.push(usedSize);
    }
    return heaps;
  };
}

test(`the heaps of a ${MINUTES}-minute match`, { timeout: (MINUTES + 3) * 60000 }, async (t) => {
  const page = await arena.playing(t, { firstMove: false });
  const session = arena.game.session;
  const cdp = await page.context().newCDPSession(page);
  const workers = await workerHeaps(cdp);

  // The match's steady traffic.
  joinArena(session, { id: OTHER_ID, name: 'Oren', team: 2 });
  const path = [{ x: 96, y: 380 }, { x: 260, y: 380 }, { x: 260, y: 430 }, { x: 96, y: 430 }, { x: 96, y: 380 }];
  let walk = walkPath(session, { path, speed: 90 });
  const rewalk = async () => {
    await walk.done;
    if (running) {
      walk = walkPath(session, { path, speed: 90 });
      rewalk();
    }
  };
  let running = true;
  rewalk();
  let tick = 0;
  const traffic = setInterval(() => {
    tick += 1;
    if (!session.open) return;
    session.send(vitals({ hp: 200 + (tick % 50), mana: 100 + (tick % 30) }));
    if (tick % 4 === 0) session.send(chatLine(OTHER_ID, `line ${tick}`));
    if (tick % 3 === 0) {
      session.send({
        type: 'spellImpact', casterId: OTHER_ID, group: tick & 255, index: 0, spellId: 10,
        x: 200, y: 400, z: 30, targetId: 0, kind: 1,
      });
    }
  }, 500);

  const samples = [];
  const started = Date.now();
  try {
    while (Date.now() - started <= MINUTES * 60000) {
      await cdp.send('HeapProfiler.collectGarbage');
      const { usedSize } = await cdp.send('Runtime.getHeapUsage');
      const workerSizes = await workers();
      const at = (Date.now() - started) / 1000;
      const workerSum = workerSizes.reduce((a, b) => a + b, 0);
      samples.push({ at, page: usedSize, workers: workerSum });
      console.log(`${at.toFixed(0).padStart(5)} s  page ${(usedSize / MIB).toFixed(2)} MiB  workers (${workerSizes.length}) ${(workerSum / MIB).toFixed(2)} MiB`);
      await new Promise((resolve) => setTimeout(resolve, SAMPLE_MS));
    }
  } finally {
    running = false;
    clearInterval(traffic);
    walk.stop();
  }
  const base = samples.find((s) => s.at >= 60) ?? samples[0];
  const last = samples[samples.length - 1];
  const grew = (key) => (last[key] - base[key]) / MIB;
  console.log(`page heap after the first minute: ${(base.page / MIB).toFixed(2)} -> ${(last.page / MIB).toFixed(2)} MiB (${grew('page') >= 0 ? '+' : ''}${grew('page').toFixed(2)}; goal within 1 MiB)`);
  console.log(`worker heaps after the first minute: ${(base.workers / MIB).toFixed(2)} -> ${(last.workers / MIB).toFixed(2)} MiB (${grew('workers') >= 0 ? '+' : ''}${grew('workers').toFixed(2)}; goal within 1 MiB)`);
});
