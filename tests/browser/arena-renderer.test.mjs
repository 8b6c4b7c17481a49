// Which renderer draws the arena: the stored choice, the page's `gl` flag and
// what the browser's WebGL2 is (software here), the GPU view taking over the
// frame and handing it back to the page-thread column renderer while its
// context is lost, with the log lines and the renderer reports to the server.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WAIT, arenaSuite, enterArena, framesPass, toTavern } from './arenaPage.mjs';

const CODES = ['auto', 'chosen', 'software', 'no-webgl2', 'failed', 'lost', 'server', 'url'];
const suite = arenaSuite({ routes: { 'GET /api/client-config': { json: { gpuDefault: 'everyone' } } } });

async function playing(t, { choice, query = '' } = {}) {
  const page = await suite.openPage(t, { init: choice ? `localStorage.setItem('mw.render', ${JSON.stringify(choice)})` : undefined });
  await toTavern(page, `${suite.origin.url}${query}`);
  await enterArena(page);
  return page;
}

// The renderer reports the server has had, as [kind, code].
async function reports(count) {
  const seen = await suite.game.session.atLeast('rendererReport', count, { timeoutMs: WAIT.timeout });
  return seen.map((m) => [m.renderer === 1 ? 'gpu' : 'cpu', CODES[m.why]]);
}

test('auto on a software WebGL2 draws with the CPU and says why', async (t) => {
  const page = await playing(t);
  const r = await page.evaluate(() => ({ decision: window.vqGame.renderDecision, gl: Boolean(document.getElementById('glview')) }));
  assert.deepEqual([r.decision.gpu, r.decision.code], [false, 'software']);
  assert.match(r.decision.why, /^Auto -> CPU: software WebGL \(.+\)$/);
  assert.equal(r.gl, false);
  assert.deepEqual((await reports(1)).at(-1), ['cpu', 'software']);
});

test('the choice "gpu" draws with the GPU, forced; ?gl=0 keeps the CPU', async (t) => {
  const page = await playing(t, { choice: 'gpu' });
  await page.waitForFunction(() => document.querySelector('canvas#glview.view-gl.on'), null, WAIT);
  const r = await page.evaluate(() => ({ decision: window.vqGame.renderDecision, usable: window.vqGame.gpu.usable, name: window.vqGame.gpu.name }));
  assert.deepEqual([r.decision.gpu, r.decision.force, r.decision.code], [true, true, 'chosen']);
  assert.equal(r.decision.why, 'GPU: chosen in the settings (on a software WebGL2: slow)');
  assert.equal(r.usable, true);
  assert.deepEqual((await reports(1)).at(-1), ['gpu', 'chosen']);
  // Its software GL would go on drawing beside the next page's entry.
  await page.close();

  const cpu = await playing(t, { choice: 'gpu', query: '?gl=0' });
  const d = await cpu.evaluate(() => window.vqGame.renderDecision);
  assert.deepEqual([d.gpu, d.code, d.why], [false, 'url', "CPU: the page's ?gl=0"]);
  assert.equal(await cpu.evaluate(() => Boolean(document.getElementById('glview'))), false);
});

test('a lost context hands the frame to the column renderer with its line, and back when restored', async (t) => {
  const page = await playing(t, { choice: 'gpu' });
  await page.waitForFunction(() => document.querySelector('canvas#glview.view-gl.on'), null, WAIT);
  const lostLine = 'GPU renderer: the graphics context was lost - the CPU renderer draws until it is back.';
  const backLine = 'GPU renderer: the graphics context is back.';
  await page.evaluate(() => {
    window.lostGl = window.vqGame.loseGpuContext();
  });
  await page.waitForFunction((line) => document.body.textContent.includes(line), lostLine, WAIT);
  const before = await page.evaluate(() => window.vqGame.presented);
  await framesPass(page, 5);
  const during = await page.evaluate(() => ({
    presented: window.vqGame.presented, shown: document.getElementById('glview').classList.contains('on'),
  }));
  assert.ok(during.presented > before, 'frames go on, drawn by the column renderer');
  assert.equal(during.shown, false);
  assert.deepEqual((await reports(2)).at(-1), ['cpu', 'lost']);
  await page.evaluate(() => window.lostGl.restore());
  await page.waitForFunction((line) => document.body.textContent.includes(line), backLine, WAIT);
  await page.waitForFunction(() => document.getElementById('glview').classList.contains('on'), null, WAIT);
  assert.deepEqual((await reports(3)).at(-1), ['gpu', 'chosen']);
});

test('switching the stored choice in the arena logs the renderer and stops the GPU view', async (t) => {
  const page = await playing(t, { choice: 'gpu' });
  await page.waitForFunction(() => document.querySelector('canvas#glview.view-gl.on'), null, WAIT);
  await page.evaluate(() => window.vqGame.setGpu('cpu'));
  await page.waitForFunction(() => document.body.textContent.includes('Renderer: CPU (CPU: chosen in the settings).'), null, WAIT);
  assert.equal(await page.evaluate(() => Boolean(document.getElementById('glview'))), false);
  await page.evaluate(() => window.vqGame.setGpu('gpu'));
  await page.waitForFunction(() => /Renderer: GPU \(.*\)\./.test(document.body.textContent), null, WAIT);
  await page.waitForFunction(() => document.querySelector('canvas#glview.view-gl.on'), null, WAIT);
});

test('the frame statistics sent while the GPU draws name it, its preset\'s scale, its buffer and its GL string, with no workers', async (t) => {
  // The Low preset draws at its own fixed 75 %, so the buffer holds still.
  const page = await suite.openPage(t, { clock: true, init: "localStorage.setItem('mw.render', 'gpu'); localStorage.setItem('mw.graphics', 'low')" });
  await toTavern(page, suite.origin.url);
  await enterArena(page);
  await page.waitForFunction(() => document.querySelector('canvas#glview.view-gl.on'), null, WAIT);
  // A summary is sent only for at least 30 frames spanning at least 5 s of
  // drawing. The first is due 30 s into the match; on a slow page that time
  // may come before the GPU has drawn that much, and the next is due a
  // minute later. So once the GPU has drawn enough, the page's clock is
  // moved on past both. The frame that spans the jump is not counted.
  await page.evaluate(({ ms, frames }) => new Promise((resolve) => {
    const until = window.vqGame.presented + frames;
    let last;
    let drawn = 0;
    const step = (time) => {
      if (last !== undefined && time - last < 10000) drawn += time - last;
      last = time;
      if (drawn >= ms && window.vqGame.presented >= until) resolve();
      else requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }), { ms: 5500, frames: 40 });
  await page.clock.fastForward(95000);
  const [stats] = await suite.game.session.atLeast('frameStats', 1, { timeoutMs: WAIT.timeout });
  const seen = await page.evaluate(() => {
    const s = window.vqGame.gpu.renderer.stats;
    return { name: window.vqGame.gpu.name, width: s.width, height: s.height, drew: window.vqGame.gpu.canvas.classList.contains('on') };
  });
  assert.equal(seen.drew, true, 'still drawn by the GPU');
  assert.ok(seen.name.length > 0);
  assert.deepEqual(
    { renderer: stats.renderer, scale: stats.scale, threads: stats.threads, gpu: stats.gpu, width: stats.width, height: stats.height },
    { renderer: 1, scale: 75, threads: 0, gpu: seen.name.replace(/[^\x20-\x7e]/g, '').slice(0, 48), width: seen.width, height: seen.height },
  );
  assert.ok(stats.frames >= 30);
});

// The desktop web view as it is on a machine without a graphics chip: it
// names every renderer "Apple GPU", has no debug-renderer extension and
// grants a WebGL2 context even to a page that refuses a slow one.
function maskedWebView() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function getMaskedContext(kind, options) {
    const granted = kind === 'webgl2' && options ? { ...options, failIfMajorPerformanceCaveat: false } : options;
    return getContext.call(this, kind, granted);
  };
  const getExtension = WebGL2RenderingContext.prototype.getExtension;
  WebGL2RenderingContext.prototype.getExtension = function getUnmaskedExtension(name) {
    return name === 'WEBGL_debug_renderer_info' ? null : getExtension.call(this, name);
  };
  const getParameter = WebGL2RenderingContext.prototype.getParameter;
  WebGL2RenderingContext.prototype.getParameter = function getMaskedParameter(p) {
    return p === this.RENDERER ? 'Apple GPU' : getParameter.call(this, p);
  };
}

const LLVMPIPE = { kind: 'software', reason: '', renderer: 'llvmpipe (LLVM 15.0.6, 256 bits)' };
const INTEL = { kind: 'hardware', reason: '', renderer: 'Mesa Intel(R) UHD Graphics 620 (KBL GT2)' };

// A page in the masked web view whose host answers `word` about its GL once
// `release` resolves.
async function inMaskedView(t, { choice, word, release = Promise.resolve() }) {
  const init = choice ? `localStorage.setItem('mw.render', ${JSON.stringify(choice)})` : undefined;
  const page = await suite.openPage(t, { init });
  await page.addInitScript(maskedWebView);
  await page.route('**/__desktop/graphics', async (route) => {
    await release;
    await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(word) });
  });
  return page;
}

test('in a web view that hides its renderer, auto draws with the CPU when the host says its GL is software, and says why', async (t) => {
  const page = await inMaskedView(t, { word: LLVMPIPE });
  await toTavern(page, suite.origin.url);
  await enterArena(page);
  const r = await page.evaluate(() => ({ decision: window.vqGame.renderDecision, gl: Boolean(document.getElementById('glview')) }));
  assert.deepEqual(r.decision, {
    gpu: false, force: false, choice: 'auto', code: 'software',
    why: "Auto -> CPU: the app's graphics are drawn in software on this computer (llvmpipe (LLVM 15.0.6, 256 bits))",
  });
  assert.equal(r.gl, false);
  assert.deepEqual((await reports(1)).at(-1), ['cpu', 'software']);
});

test('in a web view that hides its renderer, without the host\'s word the name counts for nothing', async (t) => {
  const page = await inMaskedView(t, { word: { kind: 'unknown', reason: 'this host does not look at its GL', renderer: null } });
  await toTavern(page, suite.origin.url);
  await enterArena(page);
  const r = await page.evaluate(() => ({ decision: window.vqGame.renderDecision, gl: Boolean(document.getElementById('glview')) }));
  assert.deepEqual([r.decision.gpu, r.decision.code, r.decision.why], [false, 'software', 'Auto -> CPU: the browser hides what draws its WebGL2 (Apple GPU)']);
  assert.equal(r.gl, false);
});

test('the choice "gpu" still draws with WebGL2 when the host says its GL is software', async (t) => {
  const page = await inMaskedView(t, { choice: 'gpu', word: LLVMPIPE });
  await toTavern(page, suite.origin.url);
  await enterArena(page);
  await page.waitForFunction(() => document.querySelector('canvas#glview.view-gl.on'), null, WAIT);
  const d = await page.evaluate(() => window.vqGame.renderDecision);
  assert.deepEqual([d.gpu, d.force, d.code, d.why], [true, true, 'chosen', 'GPU: chosen in the settings (on a software WebGL2: slow)']);
});

test('a host that vouches for a graphics chip after the arena started turns auto to the GPU', async (t) => {
  let answer;
  const page = await inMaskedView(t, { word: INTEL, release: new Promise((resolve) => { answer = resolve; }) });
  await toTavern(page, suite.origin.url);
  await enterArena(page);
  const before = await page.evaluate(() => window.vqGame.renderDecision);
  assert.deepEqual([before.gpu, before.code], [false, 'software'], 'no word yet: the masked name is no chip');
  answer();
  await page.waitForFunction(() => document.querySelector('canvas#glview.view-gl.on'), null, WAIT);
  const after = await page.evaluate(() => window.vqGame.renderDecision);
  assert.deepEqual([after.gpu, after.force, after.code, after.why], [true, false, 'auto', 'Auto -> GPU: hardware WebGL2']);
});

test('auto on a software WebGL2 hints once in the app\'s own words, clear of the keys help', async (t) => {
  const page = await suite.openPage(t, { ui: 'classic', viewport: { width: 1280, height: 800 } });
  await toTavern(page, suite.origin.url);
  await enterArena(page);
  // The hint and the help are read in the frame the hint appears: a toast
  // leaves after a while, and on a busy machine the trips to the page
  // could outlast it.
  const seen = await (await page.waitForFunction(() => {
    const toast = [...document.querySelectorAll('.vq-toast.warn')].find((el) => el.textContent.includes('graphics'));
    if (!toast) return null;
    const boxes = [document.querySelector('.arena-help'), toast].map((el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, shown: getComputedStyle(el).visibility === 'visible' && Number(getComputedStyle(el).opacity) > 0 };
    });
    return { text: toast.innerText, boxes };
  }, null, WAIT)).jsonValue();
  const { text, boxes } = seen;
  assert.equal(text, 'The game is drawn without the graphics chip here; an up-to-date graphics driver makes play smoother.');
  assert.doesNotMatch(text, /browser/);
  assert.match(await page.locator('#chat-lines').innerText(), /The game is drawn without the graphics chip here/);
  const [help, hint] = boxes;
  assert.ok(help.shown, 'the keys help shows at the start');
  const overlap = help.left < hint.right && hint.left < help.right && help.top < hint.bottom && hint.top < help.bottom;
  assert.equal(overlap, false, JSON.stringify(boxes));
});
