// Benchmark, not a test: what the menu screens cost while the player does
// nothing. Each screen is opened in headless Chromium (the real front end
// served by mw-test-origin in front of the fake game server), left alone to
// settle, then watched for a while with no input: the processor time of the
// page's renderer and of the GPU process, read from /proc, and what the page
// ran in that time (animation frames, timers and CSS animations, by where
// they were asked for).
//
// With `--against DIR` the same screens are measured, interleaved, on a second
// checkout built in DIR (its own build/mw-test-origin and front end): the
// last line is the ratio of the summed processor time, this tree over DIR's.
//
//   node tests/bench/idle_screens.bench.mjs [--seconds 20] [--rounds 1] [--against DIR] [--only NAME]

import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { join } from 'node:path';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const SECONDS = Number(option('seconds', 20));
const SETTLE_MS = Number(option('settle', 3000));
const ROUNDS = Number(option('rounds', 1));
const ONLY = option('only', '');
const here = fileURLToPath(new URL('../..', import.meta.url));
const trees = [here, option('against', '')].filter(Boolean);

const TICK = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

// Every process under this one: pid → {parent, type, cpu seconds}.
function processes() {
  const table = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmd = readFileSync(`/proc/${name}/cmdline`, 'utf8');
      const type = /--type=([\w-]+)/.exec(cmd)?.[1] ?? '';
      table.set(Number(name), { parent: Number(rest[1]), type, cpu: (Number(rest[11]) + Number(rest[12])) / TICK });
    } catch {
      // Gone while read.
    }
  }
  const under = (pid) => {
    for (let p = pid; p > 1; p = table.get(p)?.parent ?? 0) if (p === process.pid) return true;
    return false;
  };
  return new Map([...table].filter(([pid]) => pid !== process.pid && under(pid)));
}

// Processor seconds by Chromium process type, and by renderer thread name.
function cpuByType() {
  const out = {};
  for (const [pid, p] of processes()) {
    out[p.type || 'browser'] = (out[p.type || 'browser'] ?? 0) + p.cpu;
    if (p.type !== 'renderer' && p.type !== 'gpu-process') continue;
    for (const [name, cpu] of threads(pid)) out[`${p.type}/${name}`] = (out[`${p.type}/${name}`] ?? 0) + cpu;
  }
  return out;
}

// A process's threads: [name, cpu seconds].
function threads(pid) {
  const out = [];
  let names = [];
  try {
    names = readdirSync(`/proc/${pid}/task`);
  } catch {
    return out;
  }
  for (const tid of names) {
    try {
      const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')).replace(/\d+$/, '');
      const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      out.push([comm, (Number(rest[11]) + Number(rest[12])) / TICK]);
    } catch {
      // Gone while read.
    }
  }
  return out;
}

// Runs in the page before its scripts: counts the callbacks of animation
// frames and timers by the lines that asked for them, while counting is on.
function countCallbacks() {
  const counts = new Map();
  let on = false;
  const where = () => String(new Error().stack).split('\n').slice(3, 5)
    .map((s) => s.trim().replace(/^at /, '').replace(/https?:\/\/[^/]+\/(assets\/)?/, '').replace(/\?[^:)]*/, ''))
    .join(' < ');
  for (const name of ['requestAnimationFrame', 'setTimeout', 'setInterval']) {
    const real = window[name];
    window[name] = function (fn, ...rest) {
      if (typeof fn !== 'function') return real.call(this, fn, ...rest);
      const key = `${name === 'requestAnimationFrame' ? 'frame' : name === 'setTimeout' ? 'timeout' : 'interval'} ${where()}`;
      return real.call(this, function (...a) {
        if (on) counts.set(key, (counts.get(key) ?? 0) + 1);
        return fn.apply(this, a);
      }, ...rest);
    };
  }
  window.idleWatch = {
    start() { counts.clear(); on = true; },
    stop() {
      on = false;
      const running = document.getAnimations().filter((a) => a.playState === 'running').map((a) => {
        const el = a.effect?.target;
        const what = el ? `${el.tagName.toLowerCase()}${el.className && typeof el.className === 'string' ? `.${el.className.trim().split(/\s+/).join('.')}` : ''}` : '?';
        return `css ${a.animationName ?? a.transitionProperty ?? a.constructor.name} on ${what}${a.effect?.getComputedTiming?.().iterations === Infinity ? ' (endless)' : ''}`;
      });
      return { counts: [...counts].sort((x, y) => y[1] - x[1]), running };
    },
  };
}

async function loadTree(dir) {
  const at = (p) => pathToFileURL(join(dir, p)).href;
  const [harness, gamePage, server, scripts, art, arena, spellbook, tavern, hall] = await Promise.all([
    'tests/browser/harness.mjs', 'tests/browser/gamePage.mjs', 'tests/fake-server/server.mjs', 'tests/fake-server/scripts.mjs',
    'tests/fake-server/art.mjs', 'tests/fake-server/arena.mjs', 'tests/fake-server/spellbook.mjs', 'tests/fake-server/tavern.mjs',
    'tests/fake-server/hall.mjs',
  ].map((p) => import(at(p))));
  return { dir, harness, gamePage, server, scripts, art, arena, spellbook, tavern, hall };
}

// One fake game server and origin per tree: alice with Mira (slot 2), the
// screen art, a tavern with players and lines, the spell file and the hall.
async function startSide(tree) {
  const { scripts, spellbook, tavern: tv, hall } = tree;
  const state = {};
  const art = { art: true, hidden: [] };
  const site = tree.arena.arenaSite();
  const pages = hall.hallState();
  pages.hall = { json: hall.hallAnswer() };
  pages.calendar = { json: hall.calendarAnswer() };
  const game = await tree.server.startFakeServer({
    routes: {
      ...scripts.accountRoutes(state), ...scripts.audioRoutes({ music: { Menu: {}, Chat: {} } }), ...tree.art.mwArtRoutes(art),
      ...site.routes, ...spellbook.spellbookRoutes(), ...hall.hallRoutes(pages),
    },
  });
  const mira = spellbook.withStats({
    name: 'Mira', class: 0, level: 20, experience: 2200000, lists: [1, 2], listLevels: [9, 3], spellPicks: 0, statPoints: 3,
    mage: 4, tone: 2, spellKeys: spellbook.spellKeys(11, 12, 30),
  });
  const store = scripts.characterStore({ 2: mira });
  const book = spellbook.spellbookServer(store);
  const tavern = tv.tavernState({
    arenas: [tv.tavernArena(5, 'Ring of Stones', 7, { players: 2 }), tv.tavernArena(6, 'Moor Hollow', 7)],
    summaries: [tv.arenaSummary(5, { remaining: 600, teams: [tv.summaryTeam({ players: 1, bots: 1 }), tv.summaryTeam({ players: 1 })] })],
    online: [tv.onlinePlayer(7, 'Mira', 255, { class: 0, level: 20 }), tv.onlinePlayer(8, 'Ann', 5, { team: 1, level: 12 })],
    backlog: [tv.tavernLine('Bo', 'hello all')],
  });
  for (const table of [store.handlers, book.handlers, tv.tavernHandlers(tavern)]) {
    for (const [type, fn] of Object.entries(table)) game.handle(type, fn);
  }
  game.handle('authenticate', (m, session) => {
    scripts.acceptSignIn({ username: 'alice' })(m, session);
    session.send(spellbook.statRulesMessage());
  });
  const origin = await tree.harness.startOrigin({ MW_DESKTOP_SERVER: game.url, ...tree.gamePage.OPEN_BY_FETCH });
  return { tree, game, origin, art, async stop() { await origin.stop(); await game.stop(); } };
}

const STUDY = '[data-place="study"]';
const sanctum = (style, plain) => async (side, page) => {
  side.art.hidden = plain ? ['/mw-art/sanctum'] : [];
  await side.tree.gamePage.toSanctum(page, side.origin.url, { ready: plain ? `.mw-sanctum-plain${STUDY}, .panel${STUDY}` : `.mw-sanctum${STUDY}` });
};
// The screens: [name, interface style, how to get there from a fresh page].
const SCREENS = [
  ['blank page', '', (side, page) => page.goto('about:blank')],
  ['sign-in', 'classic', (side, page) => side.tree.gamePage.toSignInForm(page, side.origin.url)],
  ['Sanctum, painted', 'classic', sanctum('classic', false)],
  ['Sanctum, plain', 'classic', sanctum('classic', true)],
  ['Sanctum, modern', 'modern', async (side, page) => side.tree.gamePage.toSanctum(page, side.origin.url, { ready: STUDY })],
  ['tavern, painted', 'classic', async (side, page) => {
    await sanctum('classic', false)(side, page);
    await page.click(`[data-alcove="2"].mw-alcove-hit, ${STUDY} [data-slot="2"]`);
    await page.click('[data-control="enter"]');
    await page.waitForSelector('.mw-tavern[data-place="tavern"] [role="listbox"] [role="option"]', { timeout: 30000 });
  }],
  ['tavern, plain', 'modern', async (side, page) => {
    await side.tree.gamePage.toTavern(page, side.origin.url, { ready: '[data-place="tavern"] .panel.arena' });
  }],
  ['Quests panel, no pad', 'classic', async (side, page) => {
    await sanctum('classic', false)(side, page);
    side.art.hidden = ['/mw-art/grimoire'];
    await page.click(`[data-alcove="2"].mw-alcove-hit, ${STUDY} [data-slot="2"]`);
    await page.click('[data-control="enter"]');
    await page.click('.mw-tavern .mw-tv-tab[data-tab="quests"]');
    await page.waitForSelector('.quests-panel');
  }],
  ['hall', 'classic', async (side, page) => {
    await sanctum('classic', false)(side, page);
    await page.click('.mw-sanctum [data-control="hall"]');
    await page.waitForSelector('.mw-honours .mw-honour-card');
  }],
  ['Grimoire', 'classic', async (side, page) => {
    await sanctum('classic', false)(side, page);
    await page.click(`[data-alcove="2"].mw-alcove-hit`);
    await page.click('[data-action="grimoire"], .mw-sanctum-grimoire, [data-control="grimoire"]');
    await page.waitForSelector('.mw-grimoire-spells [data-control="socket-1"]');
  }],
  ['settings dialog', 'classic', async (side, page) => {
    await sanctum('classic', false)(side, page);
    await page.click('.mw-sanctum [data-control="settings"]');
    await page.waitForSelector('.mw-settings', { state: 'visible' });
  }],
  ['delete question', 'classic', async (side, page) => {
    await sanctum('classic', false)(side, page);
    await page.keyboard.press('Delete');
    await page.waitForSelector('.mw-question-field');
  }],
];

async function measure(side, browser, [name, style, reach]) {
  const cleanups = [];
  const t = { after: (fn) => cleanups.push(fn) };
  const page = await side.tree.gamePage.openPage(browser, t, { ui: style, viewport: { width: 1280, height: 900 }, origin: side.origin, answers: [] });
  await page.addInitScript(countCallbacks);
  try {
    await reach(side, page);
    await page.mouse.move(2, 2);
    await new Promise((r) => setTimeout(r, SETTLE_MS));
    await page.evaluate(() => window.idleWatch.start());
    const before = cpuByType();
    await new Promise((r) => setTimeout(r, SECONDS * 1000));
    const after = cpuByType();
    const seen = await page.evaluate(() => window.idleWatch.stop());
    const share = (type) => ((after[type] ?? 0) - (before[type] ?? 0)) / SECONDS;
    const parts = Object.keys(after).filter((k) => k.includes('/')).map((k) => [k, share(k)]).filter(([, v]) => v >= 0.002).sort((a, b) => b[1] - a[1]);
    return { renderer: share('renderer'), gpu: share('gpu-process'), browser: share('browser'), parts, ...seen };
  } catch (error) {
    return { error: String(error.message).split('\n')[0] };
  } finally {
    for (const fn of cleanups.reverse()) await Promise.resolve(fn()).catch(() => {});
  }
}

const loaded = await Promise.all(trees.map(loadTree));
const browser = await loaded[0].harness.launchBrowser();
const sides = [];
for (const tree of loaded) sides.push(await startSide(tree));
const results = new Map();
try {
  const screens = SCREENS.filter(([name]) => !ONLY || name.includes(ONLY));
  for (let r = 0; r < ROUNDS; r++) {
    for (const screen of screens) {
      const order = r % 2 === 0 ? sides : [...sides].reverse();
      for (const side of order) {
        const got = await measure(side, browser, screen);
        const key = `${screen[0]}\t${side.tree.dir}`;
        results.set(key, [...(results.get(key) ?? []), got]);
        const pct = (x) => `${(x * 100).toFixed(1)}%`;
        if (got.error) console.log(`${screen[0]} [${side.tree.dir}]: ${got.error}`);
        else {
          console.log(`${screen[0]} [${side.tree.dir}]: renderer ${pct(got.renderer)}, GPU ${pct(got.gpu)}, browser ${pct(got.browser)}`);
          console.log(`    threads: ${got.parts.map(([k, v]) => `${k} ${pct(v)}`).join(', ')}`);
          for (const [where, n] of got.counts.slice(0, 8)) console.log(`    ${n}\t${where}`);
          for (const line of got.running) console.log(`    ${line}`);
        }
      }
    }
  }
} finally {
  await browser.close();
  for (const side of sides) await side.stop();
}
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
const totals = new Map();
console.log('\nscreen\t' + trees.join('\t') + '   (renderer + GPU, share of one processor, median)');
for (const [name] of SCREENS.filter(([n]) => !ONLY || n.includes(ONLY))) {
  const cells = trees.map((dir) => {
    const runs = (results.get(`${name}\t${dir}`) ?? []).filter((x) => !x.error);
    if (!runs.length) return NaN;
    const v = median(runs.map((x) => x.renderer + x.gpu));
    totals.set(dir, (totals.get(dir) ?? 0) + v);
    return v;
  });
  console.log(`${name}\t${cells.map((v) => (Number.isNaN(v) ? 'failed' : `${(v * 100).toFixed(1)}%`)).join('\t')}`);
}
if (trees.length === 2) console.log(`ratio (this tree / ${trees[1]}): ${(totals.get(trees[0]) / totals.get(trees[1])).toFixed(2)}`);
