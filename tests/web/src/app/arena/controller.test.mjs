import { describe, test, before, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { setConfirmLeave } from '../../../../../web/src/app/services/desktopBridge.js';

import { installFakeDom, FakeEvent } from '../fakeDom.mjs';
import { installMemoryStorage } from '../memoryStorage.mjs';
import {
  ArenaController, ambientSounds, matchClockLine, orderStartYaw, readiedSlots, rendererReportLine, rotationNoticeText,
} from '../../../../../web/src/app/arena/controller.js';
import { arenaExpMultiplier, expEventLine } from '../../../../../web/src/app/arena/hud/expEvent.js';
import { saveHudScaleChoice } from '../../../../../web/src/app/display/hudScale.js';
import { loadArena } from '../../../../../web/engine/src/world/arena.js';
import { MatchMode, loadUltimateIcons } from '../../../../../web/engine/src/game/matches/matchModes.js';
import { StatusKind } from '../../../../../web/src/app/arena/hud/vitals/effectsTable.js';
import { RemoteMotion } from '../../../../../web/engine/src/rules/remoteMotion.js';
import { arenaSource } from '../../../engine/src/fixtures/gameFiles.js';
import { FakeGl } from './fakeGl.mjs';
import { ClientNews } from '../../../../../web/src/app/client/news.js';
import { ChatState } from '../../../../../web/src/app/client/chatState.js';
import { pageTipsAccount } from '../../../../../web/src/app/display/tipsAccount.js';
import { CLIENT_NEWS } from '../../../../../web/src/app/client/newsTable.js';
import { ARENA_GRID_ID, buildArena } from '../../../engine/src/fixtures/arena.js';
import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import { monsterByCode } from '../../../../../web/engine/src/game/matches/monsters.js';
import { loadSpellIcons } from '../../../../../web/engine/src/spells/bardFx.js';
import { setShowOthersSkins } from '../../../../../web/src/app/display/displayPrefs.js';
import { spellFile } from '../../../engine/src/spellFileFixture.mjs';
import { FakeSpellFxPack, packOfKeys } from '../../../engine/src/fixtures/fakeSpellFxPack.js';
import { partOf } from '../../../../../web/engine/src/spells/druidFx.js';
import { druidArtSet, ownParts } from '../../../../../web/engine/src/spells/druidFxTable.js';

// A game client as far as the controller reads and writes it.
function fakeClient(changes = {}) {
  const listeners = { rotation: new Set(), exp: new Set() };
  const on = (set) => (fn) => {
    set.add(fn);
    return () => set.delete(fn);
  };
  const news = new ClientNews();
  // The client's state as the real client keeps it, without its socket.
  return Object.assign(new ChatState(), {
    news,
    bindResults: (show) => news.on('matchEnd', (result) => show(result, true)),
    arenaId: 3,
    arenaPlayerId: 11,
    playerId: 7,
    isAdmin: false,
    players: new Map(),
    monsters: new Map(),
    spellObjects: new Map(),
    motion: new RemoteMotion(),
    effects: [],
    rules: {},
    expEvent: { multiplier: 1, arenaId: 0, endsAt: 0, also: { multiplier: 1, arenaId: 0, endsAt: 0 } },
    match: undefined,
    frames: [],
    left: 0,
    rotations: new Map(),
    now: () => Date.now(),
    arenaLight: () => 'normal',
    rotationOf(id) { return this.rotations.get(id); },
    monsterOf: () => undefined,
    onRotation: on(listeners.rotation),
    onExpEvent: on(listeners.exp),
    tellRotation(state) { for (const fn of [...listeners.rotation]) fn(state); },
    tellExp(event) { for (const fn of [...listeners.exp]) fn(event); },
    listenerCount: () => listeners.rotation.size + listeners.exp.size,
    reportFrames(summary) { this.frames.push(summary); },
    reportRenderer() {},
    moves: [],
    moveLink() {
      return { open: () => true, buffered: () => 0, send: (move) => this.moves.push(move) };
    },
    leaveArena() {
      this.left += 1;
      if (this.leaveThrows) throw new Error('socket gone');
    },
    ...changes,
  });
}

function fakeSounds() {
  const calls = [];
  const record = (name) => (...args) => calls.push([name, ...args]);
  return { calls, music: record('music'), setListener: record('setListener'), ambient: record('ambient'), stopAmbient: record('stopAmbient') };
}

let fullArena;
before(async () => {
  fullArena = await loadArena(arenaSource(), ARENA_GRID_ID);
});

let page;
let clock;
let savedFetch;
let posted;
beforeEach(() => {
  installMemoryStorage();
  page = installFakeDom({ width: 1280, height: 720 });
  const view = page.document.createElement('canvas');
  view.id = 'view';
  view.classList.add('hidden');
  const app = page.document.createElement('main');
  app.id = 'app';
  page.document.body.append(view, app);
  clock = { t: 1000 };
  Object.defineProperty(globalThis, 'performance', { value: { now: () => clock.t }, configurable: true, writable: true });
  savedFetch = globalThis.fetch;
  posted = [];
  globalThis.fetch = async (url, init = {}) => {
    if (init.method === 'POST') posted.push({ url, init });
    return new Response('', { status: 404 });
  };
});
afterEach(() => {
  delete globalThis.vqGame;
  page.remove();
  globalThis.fetch = savedFetch;
  delete globalThis.localStorage;
});

function start(changes = {}) {
  const client = changes.client ?? fakeClient();
  const sounds = fakeSounds();
  const seen = { first: 0, left: [] };
  const controller = new ArenaController({
    client,
    arena: changes.arena ?? fullArena,
    listing: { id: 3, gridId: ARENA_GRID_ID, title: 'Ring of Stones (Conquest)' },
    team: 1,
    character: { name: 'Mira', spellKeys: [10, 0, 70000, 12], statPoints: 2 },
    slot: 0,
    spawn: { x: 160, y: 224, z: 0 },
    sounds,
    onFirstFrame: () => { seen.first += 1; },
    onLeave: (reason) => seen.left.push(reason),
    ...changes.options,
  });
  return { controller, client, sounds, seen };
}

describe('construction', () => {
  test('the page: the root in #app, the body playing, the view shown and transposed, the gear menu closed', () => {
    const { controller, sounds } = start();
    const doc = page.document;
    assert.equal(doc.getElementById('app').children[0], controller.root);
    assert.ok(doc.body.classList.contains('playing'));
    const view = doc.getElementById('view');
    assert.ok(!view.classList.contains('hidden'));
    assert.ok(view.classList.contains('transposed'));
    assert.ok(controller.root.querySelector('canvas.view-names'));
    const gear = controller.root.querySelector('button.arena-gear');
    assert.equal(gear.getAttribute('aria-label'), 'Menu');
    assert.equal(gear.getAttribute('title'), 'Menu: Config, Fullscreen, Leave arena (F1 Config, L leave)');
    assert.equal(controller.menu.hidden, true);
    assert.equal(sounds.calls.filter((c) => c[0] === 'music').length, 1);
    assert.deepEqual(controller.spellKeys, [10, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
    assert.equal(controller.yaw, orderStartYaw(fullArena, 1));
    assert.equal(controller.statPointsAtEntry, 2);
    assert.equal(typeof globalThis.vqGame.pos, 'object');
    assert.equal(page.frames.size, 1, 'the first frame is asked for');
    controller.stop('');
  });

  test('the buffer follows the window, at least 320 x 200', () => {
    const { controller } = start();
    page.runFrame(1016);
    const wide = controller.renderer.outSize;
    assert.ok(wide.width > wide.height, 'the first frame draws at the window\'s shape');
    page.resize(100, 100);
    assert.equal(controller.names.width, 320);
    assert.equal(controller.names.height, 200);
    controller.stop('');
  });
});

describe('the arena feed', () => {
  test('the lines written while the arena opens show in the feed with the first frame, and stay in the chat box', () => {
    globalThis.localStorage.setItem('vq.hud.arenaFeed', 'all');
    // The server's system line that came before the arena's chat listened.
    const client = fakeClient();
    client.track({ type: 'chat', from: 0, chatType: 0, text: '[System] The shrines wake at dusk.' });
    const { controller } = start({ client });
    const feed = controller.root.querySelector('.arena-feed');
    try {
      page.runFrame(1016);
      assert.ok(!feed.classList.contains('hidden'), 'the feed found a place');
      const shown = [...feed.children].map((row) => row.textContent);
      assert.equal(shown.length, 2, JSON.stringify(shown));
      assert.match(shown[0], /^Entered Ring of Stones \(Conquest\) as Cinder Vow\. H: keys, \w: minimap\.$/);
      assert.match(shown[1], /The shrines wake at dusk\.$/);
      const chat = controller.hud.chatPanel().textContent;
      for (const line of shown) assert.ok(chat.includes(line), `the chat box keeps "${line}"`);
    } finally {
      controller.stop('');
    }
    assert.equal(feed.parentNode, null, 'the feed leaves with the arena');
  });
});

describe('the frame step', () => {
  test('a 10-second gap after the page was hidden steps once with dt 0.1 and the sampler skips it; onFirstFrame once', () => {
    const { controller, seen } = start();
    const sampler = controller.frameSampler;
    page.runFrame(1016);
    assert.equal(seen.first, 1, 'the first drawn frame calls it');
    assert.ok(Math.abs(controller.dt - 0.016) < 1e-9);
    assert.equal(controller.presented, 1);
    assert.equal(page.document.getElementById('view').puts, 1, 'pixels reached the canvas');
    page.runFrame(1032);
    assert.equal(sampler.count, 1, 'the first interval counts nothing, the second counts');

    page.document.visibilityState = 'hidden';
    page.document.dispatchEvent(new FakeEvent('visibilitychange'));
    page.document.visibilityState = 'visible';
    page.document.dispatchEvent(new FakeEvent('visibilitychange'));
    assert.equal(page.runFrame(11032), 1, 'one step for the whole gap');
    assert.equal(controller.dt, 0.1);
    assert.equal(sampler.count, 1, 'the gap is not a frame time');
    page.runFrame(11048);
    assert.equal(sampler.count, 2);
    assert.equal(seen.first, 1, 'called once');
    assert.equal(controller.presented, 4);
    controller.stop('');
  });

  test("a halloween mood's flicker reaches the renderer as a brightness step of -2 to 2, never as the raw counter", () => {
    const client = fakeClient({ arenaLight: () => 'halloween' });
    const { controller } = start({ client });
    try {
      const steps = new Set();
      // Frames until the counter has run past the steps and the light has
      // flickered, at most seven seconds of them: each is drawn in full.
      for (let t = 1016; t < 8000 && !(controller.mood.counter > 6 && steps.size > 1); t += 16) {
        page.runFrame(t);
        const code = controller.renderer.mood;
        if (code) steps.add(((code >> 8) & 255) - 2);
      }
      assert.ok(controller.mood.counter > 6, 'the counter ran past the steps');
      assert.ok(steps.size > 1, `the light flickers: ${[...steps]}`);
      for (const step of steps) assert.ok(step >= -2 && step <= 2, `step ${step}`);
    } finally {
      controller.stop('');
    }
  });

  test('an arena the renderer cannot draw presents nothing, and onFirstFrame waits', () => {
    const { controller, seen } = start({ arena: buildArena() });
    page.runFrame(1016);
    page.runFrame(1032);
    assert.equal(controller.presented, 0);
    assert.equal(seen.first, 0);
    controller.stop('');
  });

  test('the camera sits at eye height over the body, or over the view of an administrator', () => {
    const client = fakeClient();
    const { controller, sounds } = start({ client });
    page.runFrame(1016);
    assert.deepEqual(controller.camera, { x: 160, y: 224, z: 54, yaw: controller.yaw, pitch: 0 });
    assert.deepEqual(sounds.calls.filter((c) => c[0] === 'setListener').at(-1), ['setListener', 160, 224, controller.yaw]);
    assert.equal(globalThis.vqGame.viewFrom(300, 300, 10), false, 'not an administrator');
    client.isAdmin = true;
    assert.equal(globalThis.vqGame.viewFrom(300, 320, 10), true);
    page.runFrame(1032);
    assert.deepEqual([controller.camera.x, controller.camera.y, controller.camera.z], [300, 320, 64]);
    assert.deepEqual(globalThis.vqGame.pos, { x: 160, y: 224, z: 0 }, 'the body stays');
    controller.stop('');
  });

  test('twice a second the top bar shows the arena, the order, the cell and the rate', () => {
    // The client's clock stands still: the time left does not hang on how
    // long a loaded machine takes to get here.
    const at = Date.now();
    const client = fakeClient({ match: { state: 0, timeLimit: 900, remaining: 600, match: 4, at }, now: () => at });
    const { controller } = start({ client });
    page.runFrame(1016);
    assert.equal(controller.topBar.textContent, '', 'not yet');
    page.runFrame(1600);
    const text = controller.topBar.textContent;
    assert.match(text, /^Ring of Stones \(Conquest\) {2}Cinder Vow #11x 160 y 224 z 0 cell 2,3Time Left 00:10:00 match 4\d+ fps {2}\d+\.\d ms {2}\d+x\d+ auto \d+%/);
    assert.equal(controller.topBar.querySelector('b').textContent, 'Ring of Stones (Conquest)');
    controller.stop('');
  });

  test('while the GPU draws, the top bar\'s rate line gives its draw time and buffer, not the idle column view\'s', () => {
    const { controller } = start();
    // A failure must still stop the loop, or its timers hold the run open.
    try {
      page.runFrame(1016);
      const column = () => `${controller.renderer.outSize.width}x${controller.renderer.outSize.height}`;
      const rate = () => controller.topBarLines(Date.now()).lines.at(-1);
      assert.match(rate(), new RegExp(`^\\d+ fps {2}\\d+\\.\\d ms {2}${column()} `), 'the column view draws: its own figures');
      FakeGl.made = [];
      controller.rendererChoice.rendererEnv = { flag: null, host: 'mwapp.localhost', policy: 'everyone', capability: { hardware: true, any: true, renderer: 'GeForce', maxTexture: 8192, caveat: false, reason: '' } };
      controller.rendererChoice.gpuDeps = { probe: () => ({ ok: true, renderer: 'GeForce', maxTexture: 8192, reason: '' }), Renderer: FakeGl };
      controller.rendererChoice.applyRenderer(false);
      const gl = FakeGl.made[0];
      Object.assign(gl.stats, { ms: 7.4, width: 1600, height: 900 });
      controller.renderer.stats.frameMs = 31.5;
      page.runFrame(1032);
      assert.equal(controller.rendererChoice.gpuDrew(), true);
      assert.match(rate(), /^\d+ fps {2}7\.4 ms {2}1600x900 auto \d+%/);
      page.runFrame(1600);
      assert.match(controller.topBar.textContent, /7\.4 ms {2}1600x900 /, 'the line shown twice a second');
      gl.lost = true;
      page.runFrame(1616);
      assert.equal(controller.rendererChoice.gpuDrew(), false);
      assert.doesNotMatch(rate(), /1600x900/, 'a lost context: the column view draws again');
      assert.match(rate(), new RegExp(` {2}${column()} `));
    } finally {
      controller.stop('');
    }
  });

  test('the governors are fed, at each new picture, the time since the animation frame that found the one before', (t) => {
    const { controller } = start();
    try {
      // Read where both governors take it: the body detail is fed every
      // frame, whatever the render scale's mode or state.
      const fed = [];
      const frame = controller.bodyDetail.frame.bind(controller.bodyDetail);
      t.mock.method(controller.bodyDetail, 'frame', (frameMs, ...rest) => {
        fed.push(frameMs);
        return frame(frameMs, ...rest);
      });
      // The view draws only at every other animation frame.
      t.mock.getter(controller.renderer, 'ready', () => (controller.lastFrame - 1000) % 32 === 0);
      for (let time = 1000; time <= 1160; time += 16) page.runFrame(time);
      assert.deepEqual(fed.filter((ms) => ms !== undefined), [32, 32, 32, 32]);
    } finally {
      controller.stop('');
    }
  });

  test('a slow fake frame cost lowers the drawing size, and the one renderer report goes out after 30 seconds', () => {
    const { controller } = start();
    const before = controller.autoScale.scale;
    globalThis.vqGame.fakeFrameCost({ slowMs: 60, slowForMs: 1e9, quickMs: 4, quickForMs: 0 });
    let t = 1000;
    for (let i = 0; i < 2000 && controller.autoScale.scale >= before; i++) {
      t += 16;
      page.runFrame(t);
    }
    assert.ok(controller.autoScale.scale < before, `${controller.autoScale.scale} < ${before}`);
    assert.equal(posted.length, 0);
    t = 1000 + 30000;
    for (let i = 0; i < 40; i++) {
      t += 16;
      page.runFrame(t);
    }
    return Promise.resolve().then(() => Promise.resolve()).then(() => {
      assert.equal(posted.length, 1, 'one report');
      const body = JSON.parse(posted[0].init.body);
      assert.deepEqual(Object.keys(body).sort(), ['account', 'kind', 'message', 'page', 'source', 'stack']);
      assert.equal(body.source, 'renderer-report');
      assert.equal(body.account, 'session:7');
      assert.match(body.message, /^\[renderer\] cpu \(Auto -> CPU: no WebGL2\); \d+ fps, frame \d+\.\d ms, draw \d+\.\d ms, \d+x\d+; webgl2 none: -; \? cores, 1280x720@1\.00$/);
      assert.equal(posted[0].init.keepalive, true);
      controller.stop('');
    });
  });
});

describe('ending', () => {
  test('stop runs the clean-ups in order, restores the client and the page, and tells onLeave once', () => {
    const { controller, client, seen } = start();
    const order = [];
    controller.cleanups.push(() => order.push('a'), () => {
      order.push('b');
      throw new Error('a broken clean-up');
    }, () => order.push('c'));
    const error = console.error;
    console.error = () => {};
    try {
      controller.stop('Disconnected.');
      controller.stop('again');
    } finally {
      console.error = error;
    }
    assert.deepEqual(order, ['a', 'b', 'c']);
    assert.equal(controller.running, false);
    assert.deepEqual(seen.left, ['Disconnected.']);
    // The tips are heard by the page's tips account, which the arena binds
    // to the client for the page's life, not for its own.
    pageTipsAccount().unbindClient();
    for (const name of Object.keys(CLIENT_NEWS)) assert.equal(client.news.heard(name), false, `nothing hears ${name}`);
    assert.equal(client.listenerCount(), 0);
    const doc = page.document;
    assert.ok(!doc.body.classList.contains('playing'));
    assert.ok(doc.getElementById('view').classList.contains('hidden'));
    assert.ok(!doc.getElementById('view').classList.contains('transposed'));
    assert.equal(doc.getElementById('app').children.length, 0);
    assert.equal(page.frames.size, 0, 'no frame is waiting');
    assert.equal(page.runFrame(2000), 0);
  });

  test('handOff restores the client events without onLeave', () => {
    const { controller, client, seen } = start();
    controller.handOff();
    assert.equal(controller.running, false);
    assert.deepEqual(seen.left, []);
    // The tips are heard by the page's tips account, which the arena binds
    // to the client for the page's life, not for its own.
    pageTipsAccount().unbindClient();
    for (const name of Object.keys(CLIENT_NEWS)) assert.equal(client.news.heard(name), false, `nothing hears ${name}`);
    assert.equal(client.left, 0, 'the match is not left');
  });

  test('leave sends leaveArena, even failing, and stops', () => {
    const client = fakeClient({ leaveThrows: true });
    const { controller, seen } = start({ client });
    controller.leave();
    controller.leave();
    assert.equal(client.left, 1);
    assert.equal(controller.leaving, true);
    assert.deepEqual(seen.left, ['']);
  });

  test('the client closing the socket ends the match with its close text', () => {
    const { controller, client, seen } = start();
    client.news.tell('closed', 'signed in elsewhere');
    assert.equal(controller.running, false);
    assert.deepEqual(seen.left, ['Signed in elsewhere: your account was opened in another window or on another device, so this one was closed.']);
  });

  test('suspend lets go of every held key and the loop goes on', () => {
    const { controller } = start();
    controller.controls.keys.add('KeyW');
    controller.touchKeys.add('forward');
    controller.suspend();
    assert.equal(controller.controls.keys.size + controller.touchKeys.size, 0);
    page.runFrame(1016);
    assert.equal(controller.presented, 1);
    assert.equal(page.frames.size, 1);
    controller.stop('');
  });
});

describe('the ghost panel', () => {
  // [case, the own shrine as the client knows it, the match's shrine kinds, team, fallen]
  const cases = [
    ['own shrine at 0', [{ id: 0, team: 1, bias: 0 }], [{ team: 1, kind: 0 }], 1, true],
    ['own shrine standing', [{ id: 0, team: 1, bias: 40 }], [{ team: 1, kind: 0 }], 1, false],
    ["another order's shrine at 0", [{ id: 0, team: 1, bias: 60 }, { id: 1, team: 2, bias: 0 }], [], 1, false],
    ['an indestructible own shrine never falls', [{ id: 0, team: 1, bias: 0 }], [{ team: 1, kind: 2 }], 1, false],
    ['a closed shrine slot', [{ id: 255, team: 1, bias: 0 }], [], 1, false],
    ['no order in a free-for-all', [{ id: 0, team: 1, bias: 0 }], [], 0, false],
  ];
  for (const [name, shrines, kinds, team, fallen] of cases) {
    test(`dead, it words the wait by the own shrine: ${name}`, () => {
      const client = fakeClient({ vitals: { dead: true, respawnMs: 2500 }, shrines, match: { state: 0, shrines: kinds } });
      const { controller } = start({ client, options: { team } });
      controller.hud.refreshHud(clock.t, true);
      const text = controller.root.querySelector('.ghost-text').textContent;
      assert.equal(text.includes('Your shrine has fallen.'), fallen, text);
      assert.equal(text.includes('Press E to call on your shrine\'s power (in 3 s)'), !fallen, text);
      controller.stop();
    });
  }
});

describe('the effect list and the match experience', () => {
  test('a companion row carries the health of the own order\'s living companion', () => {
    const client = fakeClient({
      effects: [{ spellId: 433, remainingMs: 0 }],
      players: new Map([
        [20, { id: 20, npc: true, team: 2, dead: false }],
        [21, { id: 21, npc: true, team: 1, dead: true }],
        [22, { id: 22, npc: false, team: 1, dead: false }],
        [23, { id: 23, npc: true, team: 1, dead: false }],
      ]),
      teamHealth: new Map([[20, 90], [21, 70], [22, 60], [23, 40]]),
    });
    const { controller } = start({ client });
    try {
      controller.hud.refreshHud(clock.t, true);
      const row = controller.root.querySelector('.effects').querySelector('.eff-companion');
      assert.ok(row, 'a companion row with health');
      assert.match(row.querySelector('.eff-name').textContent, / 40%$/);
    } finally {
      controller.stop('');
    }
  });

  test('a status on the own body shows its icon art once the icon list is here', async () => {
    const manifest = { icons: [{ key: 'status-stunned-32', url: '/art/ulticon-status-stunned-32.png' }] };
    await loadUltimateIcons(async () => new Response(JSON.stringify(manifest), { status: 200 }));
    const client = fakeClient({ statusesOf: () => [{ kind: StatusKind.Stun, until: Number.MAX_SAFE_INTEGER }] });
    const { controller } = start({ client });
    try {
      controller.hud.refreshHud(clock.t, true);
      const icon = controller.root.querySelector('.effects').querySelector('img.eff-status-icon');
      assert.ok(icon, controller.root.querySelector('.effects').innerHTML);
      assert.equal(icon.getAttribute('srcset'), '/art/ulticon-status-stunned-32.png 32w');
    } finally {
      controller.stop('');
    }
  });

  test('the match experience is titled with its breakdown', () => {
    const client = fakeClient({ match: { state: 0, shrines: [] }, arenaExp: { combat: 100, objective: 250, bonus: 20 } });
    const { controller } = start({ client });
    try {
      controller.hud.refreshHud(clock.t, true);
      const xp = controller.root.querySelector('.match-xp');
      assert.equal(xp.textContent, '+220');
      assert.match(xp.title, /: 100 combat, 100 of 250 objective \(objective counts up to your combat experience\), 20 bonus\. /);
    } finally {
      controller.stop('');
    }
  });
});

describe('spell art of casters and songs', () => {
  // Spell 10 is a straight projectile with a picture, on a list.
  const book = new SpellBook(spellFile({
    spells: { 10: { type: 1, velocity: 300, range: 800, imagenum: 5 }, 535: { type: 1, velocity: 300, range: 800, imagenum: 5 } },
    lists: { 1: { levels: [10, 535] } },
    classLists: { thaumaturge: [1] },
  }));
  const GHOUL = 30;

  function skinnedArena() {
    const client = fakeClient({
      arenaSkin: 2,
      players: new Map([
        [20, { id: 20, team: 2, skin: 'pumpkin-ball' }],
        [21, { id: 21, team: 3 }],
        [GHOUL, { id: GHOUL, npc: true, art: 'ghoul', skin: 'ghoul-claw' }],
      ]),
      monsterOf: (id) => (id === GHOUL ? monsterByCode(1) : undefined),
    });
    return start({ client, options: { book } });
  }

  const flightSkin = (controller, client, casterId, spellId = 10) => {
    controller.effectDrawers.fx.flights.clear();
    client.news.tell('combat', { type: 'projectile', casterId, spellId, x: 420, y: 416, z: 0, direction: 0, pitch: 0, group: 1 });
    const [flight] = controller.effectDrawers.fx.billboards(clock.t);
    assert.ok(flight, `a flight of caster ${casterId}`);
    return flight.skin ?? null;
  };

  test("a projectile is drawn in its caster's spell skin, others' only while shown, and a monster's in its attack art", () => {
    const { controller, client } = skinnedArena();
    try {
      const cases = [
        [11, { art: 'ecto-ball', part: 'flight' }],
        [20, { art: 'pumpkin-ball', part: 'flight' }],
        [21, null],
        [GHOUL, { art: 'ghoul-claw', part: 'flight' }],
      ];
      for (const [caster, skin] of cases) assert.deepEqual(flightSkin(controller, client, caster), skin, `caster ${caster}`);
      setShowOthersSkins(false);
      assert.equal(flightSkin(controller, client, 20), null, "another's skin hidden");
      assert.deepEqual(flightSkin(controller, client, 11), { art: 'ecto-ball', part: 'flight' }, 'the own skin still shows');
      assert.deepEqual(flightSkin(controller, client, GHOUL), { art: 'ghoul-claw', part: 'flight' }, 'a monster is no player');
    } finally {
      setShowOthersSkins(true);
      controller.stop('');
    }
  });

  test("a Bard's Resonant Bolt is drawn by the Crescendo stacks of the Bard's song", () => {
    const { controller, client } = skinnedArena();
    try {
      client.songs = new Map();
      for (const [stacks, art] of [[0, 'bard-resonant-bolt-1'], [2, 'bard-resonant-bolt-2'], [4, 'bard-resonant-bolt-3']]) {
        if (stacks) client.songs.set(21, { songId: 531, stacks });
        assert.equal(flightSkin(controller, client, 21, 535)?.art, art, `${stacks} stacks`);
      }
    } finally {
      controller.stop('');
    }
  });

  test("a root from a Druid or a Druid's companion shows the Druid's roots on the body; from anyone else it does not", () => {
    const client = fakeClient({
      players: new Map([
        [3, { id: 3, team: 2, class: 0 }],
        [20, { id: 20, team: 1, class: 5 }],
        [21, { id: 21, team: 1, class: 0, npc: true, art: 'spirit-wolf' }],
        [22, { id: 22, team: 1, class: 2 }],
      ]),
    });
    const { controller } = start({ client });
    const sprites = fullArena.sprites;
    const before = sprites.spellFxPack;
    sprites.setSpellFx(new FakeSpellFxPack({ anims: { 'snaring-roots-rooted-body:flight': {} }, ready: true }));
    try {
      for (const [id, at] of [[3, 500], [20, 400], [21, 420], [22, 440]]) controller.remotePlayers.shownBodies().set(id, { x: at, y: 300, z: 0 });
      const rooted = (sourceId) => {
        controller.effectDrawers.druidFx.overlays.length = 0;
        client.news.tell('spellStatus', { kind: 2, flags: 0, bodyId: 3, sourceId, remainingMs: 3000 });
        return controller.effectDrawers.druidFx.overlays.filter((o) => o.body === 3).map((o) => o.key);
      };
      assert.deepEqual(rooted(20), ['snaring-roots-rooted-body'], 'a Druid');
      assert.deepEqual(rooted(21), ['snaring-roots-rooted-body'], "a Druid's wolf");
      assert.deepEqual(rooted(22), [], 'a Mindweaver');
    } finally {
      sprites.setSpellFx(before);
      controller.stop('');
    }
  });

  test('the player walking into a Briar Wall is drawn scratched by its thorns', () => {
    const BRIAR_WALL = 431;
    const wallBook = new SpellBook(spellFile({
      spells: { [BRIAR_WALL]: { type: 2, length: 128, thick: 16, wallheight: 64, max_wallheight: 64, cast_distance: 64 } },
    }));
    const client = fakeClient();
    const { controller } = start({ client, options: { book: wallBook } });
    const sprites = fullArena.sprites;
    const before = sprites.spellFxPack;
    sprites.setSpellFx(packOfKeys(druidArtSet, (key) => ownParts[key] ?? [partOf(key)], { ready: true }));
    try {
      const wall = { x: 160, y: 300, z: 0 };
      client.news.tell('spellObjects', [{
        id: 1, kind: 1, state: 0, spellId: BRIAR_WALL, ownerId: 20, team: 1, ...wall, direction: 0, height: 64, startHeight: 64, ageMs: 5000, lifeMs: 20000,
      }]);
      assert.equal(controller.effectDrawers.objects.walls.size, 1, 'the wall stands');
      const scratched = () => controller.frameBillboards.billboards(clock.t, 0.016).filter((b) => b.ult?.key === 'briar-wall-touch').length;
      Object.assign(controller.body, { x: wall.x + 400, y: wall.y, z: 0 });
      assert.equal(scratched(), 0, 'far from the wall');
      clock.t += 2000;
      Object.assign(controller.body, { x: wall.x + 4, y: wall.y + 12, z: 0 });
      assert.equal(scratched(), 1, 'against the wall');
    } finally {
      sprites.setSpellFx(before);
      controller.stop('');
    }
  });

  test('the song bars take the large Crescendo pips picture and the Anthem key from the spell-icon list', async () => {
    const icons = {
      icons: [
        { key: 'crescendo-pips-3-128', url: '/art/spellicon-crescendo-pips-3-128.png' },
        { key: 'crescendo-pips-2-128', url: '/art/spellicon-crescendo-pips-2-128.png' },
        { key: 'anthem-second-key-32', url: '/art/spellicon-anthem-second-key-32.png' },
      ],
    };
    globalThis.fetch = async (url) => (String(url) === '/art/spellicons.json'
      ? new Response(JSON.stringify(icons), { status: 200, headers: { 'content-type': 'application/json' } })
      : new Response('', { status: 404 }));
    const client = fakeClient({
      songs: new Map([[11, { songId: 531, stacks: 3 }]]),
      songs2: new Map([[11, { songId: 534, stacks: 2 }]]),
    });
    const { controller } = start({ client });
    try {
      await loadSpellIcons();
      client.news.tell('bardSong', { kind: 0, bardId: 11, songId: 531, stacks: 3, flags: 1 });
      const [first, second] = controller.hud.pieces().bottom.querySelectorAll('.song-bar');
      assert.equal(first.querySelector('img.sg-pips-art').src, '/art/spellicon-crescendo-pips-3-128.png');
      assert.equal(second.querySelector('img.sg-pips-art').src, '/art/spellicon-crescendo-pips-2-128.png');
      const key = second.querySelector('img.sg-key');
      assert.equal(key.hidden, false);
      assert.equal(key.src, '/art/spellicon-anthem-second-key-32.png');
    } finally {
      controller.stop('');
    }
  });
});

describe('quest toasts', () => {
  // The game client hands on the server's quest-done record as it came
  // (with the rank's reward names on a rank-up); the toast words it.
  const cases = [
    {
      name: 'a daily quest',
      record: { kind: 0, flags: 0, rank: 0, season: 3, points: 20, total: 1220, label: 'Win a match', title: '' },
      kind: 'quest', lines: ['Quest complete', 'Win a match', '+20 points - 1,220 this season'],
    },
    {
      name: 'a weekly quest outside a season',
      record: { kind: 1, flags: 1, rank: 0, season: 0, points: 0, total: 0, label: 'Win ten matches', title: '' },
      kind: 'quest', lines: ['Weekly quest complete', 'Win ten matches', 'Done (no season running)'],
    },
    {
      name: 'a rank-up with a title and rewards',
      record: { kind: 0, flags: 2, rank: 4, season: 3, points: 50, total: 400, label: 'Cast 40 spells', title: 'Adept', rewards: ['Ash (look)'] },
      kind: 'rank', lines: ['Rank 4 reached!', 'Cast 40 spells', '+50 points - 400 this season - title unlocked: S3 · Adept', 'Unlocked: Ash (look)'],
    },
  ];
  for (const { name, record, kind, lines } of cases) {
    test(`${name}: the toast shows its heading, the quest, the points and the rewards`, () => {
      const { controller, client } = start();
      try {
        client.news.tell('questDone', record);
        const card = controller.root.querySelector('.quest-toast');
        assert.equal(card.getAttribute('data-kind'), kind);
        const texts = [...card.querySelector('.ft-text').children].map((el) => el.textContent);
        assert.deepEqual(texts, lines);
      } finally {
        controller.stop('');
      }
    });
  }
});

describe('the art audit', () => {
  test('with the developer switch on, the arena\'s sprite bank records its legacy-art decisions; off, it records nothing', () => {
    assert.ok(fullArena.sprites, 'the arena has a sprite bank');
    globalThis.localStorage.setItem('vq.dev.artaudit', '1');
    let { controller } = start();
    try {
      assert.equal(fullArena.sprites.audit?.constructor.name, 'ArtAudit');
      fullArena.sprites.originalLook({ imagenum: 1 }, 0);
      assert.ok(fullArena.sprites.audit.list().length > 0, 'a decision is recorded');
    } finally {
      controller.stop('');
    }
    globalThis.localStorage.removeItem('vq.dev.artaudit');
    ({ controller } = start());
    try {
      assert.equal(fullArena.sprites.audit, null);
    } finally {
      controller.stop('');
    }
  });
});

describe('the art audit of the world textures', () => {
  test('twice a second the loop records the texture slots still drawn with legacy art, and the debug view lists them', () => {
    globalThis.localStorage.setItem('vq.dev.artaudit', '1');
    const { controller } = start();
    try {
      const legacy = fullArena.textures.originalSlots;
      assert.ok(legacy.length > 0, 'the fixture arena draws legacy textures');
      const worldRows = () => (globalThis.vqGame.artAudit ?? []).filter((row) => row.what === 'world texture');
      page.runFrame(1016);
      assert.deepEqual(worldRows(), [], 'not before half a second has passed');
      page.runFrame(1600);
      const rows = worldRows();
      assert.deepEqual(rows.map((row) => row.image).sort((a, b) => a - b), legacy.map((slot) => slot.engineId).sort((a, b) => a - b));
      const door = legacy.find((slot) => slot.bases.includes('door'));
      assert.deepEqual(
        rows.filter((row) => row.image === door.engineId).map(({ kind, name, reason, drawn, count }) => ({ kind, name, reason, drawn, count })),
        [{ kind: 'wall', name: 'door', reason: 'not-loaded', drawn: true, count: 1 }],
      );
      assert.ok(globalThis.vqGame.artAuditUnexpected.some((row) => row.what === 'world texture' && row.image === door.engineId), 'legacy art drawn is unexpected');
      page.runFrame(1616);
      assert.equal(worldRows().find((row) => row.image === door.engineId).count, 1, 'only twice a second');
      page.runFrame(2200);
      assert.equal(worldRows().find((row) => row.image === door.engineId).count, 2);
    } finally {
      controller.stop('');
    }
  });

  test('with the audit off the debug view has no rows', () => {
    const { controller } = start();
    try {
      page.runFrame(1016);
      page.runFrame(1600);
      assert.equal(globalThis.vqGame.artAudit, undefined);
      assert.equal(globalThis.vqGame.artAuditUnexpected, undefined);
    } finally {
      controller.stop('');
    }
  });
});

describe('the gear menu', () => {
  test('opens with its first button focused, closes on Escape back to the gear, and Leave arena leaves', () => {
    const { controller, client, seen } = start();
    controller.controls.keys.add('KeyW');
    page.document.pointerLockElement = page.document.getElementById('view');
    controller.gear.click();
    assert.equal(controller.menu.hidden, false);
    assert.equal(controller.gear.getAttribute('aria-expanded'), 'true');
    assert.equal(controller.controls.keys.size, 0, 'held keys are let go');
    assert.equal(page.document.pointerLockElement, null, 'the pointer is released');
    const leave = controller.menu.querySelector('button.arena-leave');
    assert.equal(page.document.activeElement, leave);
    page.document.dispatchEvent(new FakeEvent('keydown', { key: 'Escape' }));
    assert.equal(controller.menu.hidden, true);
    assert.equal(page.document.activeElement, controller.gear);
    controller.gear.click();
    // Asked first while leaving is confirmed (the browser tests answer it).
    setConfirmLeave(false);
    try {
      leave.click();
    } finally {
      setConfirmLeave(true);
    }
    assert.equal(client.left, 1);
    assert.deepEqual(seen.left, ['']);
  });

  test('a press outside closes it', () => {
    const { controller } = start();
    controller.openMenu();
    const outside = page.document.createElement('div');
    page.document.body.append(outside);
    const press = new FakeEvent('mousedown');
    press.target = controller.menu;
    page.document.dispatchEvent(press);
    assert.equal(controller.menuOpen, true, 'a press inside keeps it');
    const away = new FakeEvent('mousedown');
    away.target = outside;
    page.document.dispatchEvent(away);
    assert.equal(controller.menuOpen, false);
    controller.stop('');
  });
});

describe('the HUD scale and compact mode', () => {
  test('applied from the stored size at the start, following the window and the choice, reset at the end', () => {
    page.resize(1920, 1080);
    saveHudScaleChoice(3);
    const { controller } = start();
    const body = page.document.body;
    assert.equal(body.style.getPropertyValue('--hud-scale'), '1.9');
    page.resize(1600, 900);
    assert.equal(body.style.getPropertyValue('--hud-scale'), '1.6');
    saveHudScaleChoice(1.25);
    assert.equal(body.style.getPropertyValue('--hud-scale'), '1.25');
    controller.stop('');
    assert.equal(body.style.getPropertyValue('--hud-scale'), '');
    assert.ok(!body.classList.contains('hud-scaled'));
  });

  test('touch play on a small screen is compact, with the touch scale and no HUD scale above 1', () => {
    page.resize(900, 500);
    saveHudScaleChoice(2);
    page.document.body.classList.add('touch-play');
    const { controller } = start();
    const body = page.document.body;
    assert.equal(controller.compact, true);
    assert.ok(body.classList.contains('hud-compact'));
    assert.equal(body.style.getPropertyValue('--tc-hud-scale'), '1.5');
    assert.equal(body.style.getPropertyValue('--hud-scale'), '');
    page.resize(900, 600);
    assert.equal(controller.compact, false);
    assert.ok(!body.classList.contains('hud-compact'));
    assert.equal(body.style.getPropertyValue('--tc-hud-scale'), '');
    controller.stop('');
  });
});

describe('notices', () => {
  function withBanners() {
    const client = fakeClient();
    const { controller } = start({ client });
    const shown = [];
    const logged = [];
    controller.serverEvents.showBanner = (item) => shown.push(item.text);
    controller.hud.logLine = (text, how) => logged.push([text, how]);
    return { controller, client, shown, logged };
  }

  test('a rotation going into its cooldown shows the next map once', () => {
    const { controller, client, shown, logged } = withBanners();
    const state = { arenaId: 3, phase: 0, next: 'Fen', nextMode: 0, teamSize: 4, teams: 3, nextTeams: 3, remaining: 30, name: '' };
    client.tellRotation(state);
    client.tellRotation({ ...state, phase: 1 });
    client.tellRotation({ ...state, phase: 1, remaining: 20 });
    client.tellRotation({ ...state, arenaId: 9, phase: 0 });
    client.tellRotation({ ...state, arenaId: 9, phase: 1 });
    assert.deepEqual(shown, ['Next map: Fen (4v4v4) in 30 s']);
    assert.deepEqual(logged, [['[Battlegrounds] Next map: Fen (4v4v4) in 30 s.', { tone: 'good', category: 'objectives' }]]);
    controller.stop('');
  });

  test('an experience event here is announced when its multiplier changes', () => {
    const { controller, client, shown } = withBanners();
    const none = { multiplier: 1, arenaId: 0, endsAt: 0, also: { multiplier: 1, arenaId: 0, endsAt: 0 } };
    client.tellExp({ ...none, multiplier: 2, arenaId: 4 });
    client.tellExp({ ...none, multiplier: 2, arenaId: 3 });
    client.tellExp({ ...none, multiplier: 2, arenaId: 0 });
    client.tellExp(none);
    assert.deepEqual(shown, ['Experience event: 2x experience here!', 'The experience event is over']);
    controller.stop('');
  });

  test('announce shows an administrator banner while running', () => {
    const { controller } = withBanners();
    const items = [];
    controller.serverEvents.showBanner = (item) => items.push(item);
    controller.announce('Restart in 5 minutes');
    controller.stop('');
    controller.announce('too late');
    assert.deepEqual(items.map((i) => [i.text, i.admin, i.team, i.life]), [['[Admin] Restart in 5 minutes', true, 0, 12000]]);
  });
});

describe('input and own movement in the loop', () => {
  const key = (type, code) => Object.assign(new FakeEvent(type), { code, repeat: false, shiftKey: false, getModifierState: () => false });
  const run = (from, count) => {
    let t = from;
    for (let i = 0; i < count; i++) {
      t += 16;
      page.runFrame(t);
    }
    return t;
  };

  test('the first frame reports the spawn; W walks with rising reports; a blur lets go and the body stops', () => {
    const { controller, client } = start();
    page.runFrame(1016);
    assert.deepEqual(client.moves.map((m) => [m.x, m.y, m.z, m.speed]), [[160, 224, 0, 0]]);
    globalThis.dispatchEvent(key('keydown', 'KeyW'));
    let t = run(1016, 30);
    const walking = client.moves.slice(1);
    assert.ok(walking.length >= 4 && walking.every((m) => m.speed > 0), JSON.stringify(walking));
    const away = walking.map((m) => Math.hypot(m.x - 160, m.y - 224));
    assert.ok(away.every((d, i) => i === 0 || d > away[i - 1]), `rising: ${away}`);
    globalThis.dispatchEvent(new FakeEvent('blur'));
    assert.deepEqual(globalThis.vqGame.held, []);
    t = run(t, 60);
    const rest = client.moves.at(-1);
    assert.equal(rest.speed, 0, 'the stop is reported');
    const count = client.moves.length;
    run(t, 30);
    assert.equal(client.moves.length, count, 'a body at rest is not reported again');
    controller.stop('');
  });

  test('a slot picked with its number key is shown selected on the spell bar at once, not at the next refresh', () => {
    const { controller } = start();
    try {
      page.runFrame(1016);
      const selected = () => [...controller.root.querySelectorAll('.spellbar .selected')].map((el) => el.getAttribute('data-slot'));
      assert.deepEqual(selected(), ['0']);
      globalThis.dispatchEvent(key('keydown', 'Digit4'));
      assert.equal(globalThis.vqGame.selected, 3);
      assert.deepEqual(selected(), ['3'], 'drawn with the key, before any frame');
    } finally {
      controller.stop('');
    }
  });

  test("the client's correction places the body unanswered; its resume hook gives the rounded place; nothing once stopped", () => {
    const { controller, client } = start();
    const t = run(1000, 3);
    const count = client.moves.length;
    client.news.tell('yanked', 200.4, 230, 0);
    assert.deepEqual(globalThis.vqGame.pos, { x: 200.4, y: 230, z: 0 });
    assert.equal(globalThis.vqGame.corrections, 1);
    run(t, 20);
    assert.equal(client.moves.length, count, 'nothing goes back');
    const place = client.resumePlace();
    assert.deepEqual([place.x, place.y, place.z], [200, 230, 0]);
    controller.stop('');
    assert.equal(client.resumePlace, undefined);
  });

  test('H fades the help panel and remembers it; L leaves (unasked, with leaving not confirmed)', (t) => {
    const { controller, client, seen } = start();
    const help = controller.root.querySelector('div.arena-help');
    assert.ok(!help.classList.contains('faded'));
    globalThis.dispatchEvent(key('keydown', 'KeyH'));
    assert.ok(help.classList.contains('faded'));
    assert.equal(globalThis.localStorage.getItem('vq.hud.help'), '0');
    setConfirmLeave(false);
    t.after(() => setConfirmLeave(true));
    globalThis.dispatchEvent(key('keydown', 'KeyL'));
    assert.equal(client.left, 1);
    assert.deepEqual(seen.left, ['']);
    assert.equal(page.window.listenerCount('keydown'), 0, 'the keys are let go of with the arena');
  });
});

describe('Escape in the arena', () => {
  const key = (type, code) => Object.assign(new FakeEvent(type), { code, key: code, repeat: false, shiftKey: false, getModifierState: () => false });
  const result = { match: 4, winner: 1, team: 1, reason: 1, table: { players: [], shrines: [] } };

  test('closes the gear menu, the results panel and (with the focus on the game) the character sheet', () => {
    const { controller } = start();
    try {
      controller.openMenu();
      controller.match.showResults(result, false);
      const panel = controller.root.querySelector('.res-panel');
      assert.equal(panel.hidden, false);
      globalThis.dispatchEvent(key('keydown', 'Escape'));
      assert.equal(controller.menu.hidden, true);
      assert.equal(panel.hidden, true, 'the results panel closes');
      assert.equal(controller.match.resultsShownFor, undefined);

      controller.sheet.openSheet();
      assert.ok(page.document.querySelector('.character-sheet'));
      page.document.activeElement?.blur?.();
      globalThis.dispatchEvent(key('keydown', 'Escape'));
      assert.equal(page.document.querySelector('.character-sheet'), null, 'the sheet closes');
    } finally {
      controller.stop('');
    }
  });
});

describe('the pieces', () => {
  test('the readied slots keep spell ids only', () => {
    assert.deepEqual(readiedSlots([1, 65535, 65536, -1, 2.5, '3']).slice(0, 6), [1, 65535, 0, 0, 0, 0]);
    assert.equal(readiedSlots(undefined).length, 14);
  });

  test('the start yaw of an order, 0 without a start', () => {
    const arena = { world: { teams: { noteam: { startA: 90 }, sable: { startA: 180 }, argent: { startA: -5 } } } };
    assert.equal(orderStartYaw(arena, 0), 0);
    assert.equal(orderStartYaw(arena, 1), Math.PI / 2);
    assert.equal(orderStartYaw(arena, 2), -Math.PI / 2);
    assert.equal(orderStartYaw(arena, 3), 0);
  });

  test('the ambient sounds of the arena: objects whose type has a sound and a range', () => {
    assert.deepEqual(ambientSounds(fullArena), [{ id: 7, x: 416, y: 288, range: 320 }]);
  });

  test('the match clock line', () => {
    assert.equal(matchClockLine(undefined, 0), undefined);
    assert.equal(matchClockLine({ timeLimit: 0, remaining: 10 }, 0), undefined);
    assert.equal(matchClockLine({ state: 0, timeLimit: 600, remaining: 125, match: 2, at: 1000 }, 6000), 'Time Left 00:02:00 match 2');
    assert.equal(matchClockLine({ state: 0, timeLimit: 600, remaining: 1, match: 2, at: 0 }, 9000), 'Time Left 00:00:00 match 2');
    assert.equal(matchClockLine({ state: 1, timeLimit: 600, remaining: 0, match: 2, at: 0 }, 0), 'Match over match 2');
  });

  test('the rotation notice', () => {
    const cases = [
      [{ next: 'Fen', teamSize: 0, remaining: 12.2 }, 'Next map: Fen in 13 s'],
      [{ next: 'Fen', nextTeamSize: 5, nextTeams: 2, remaining: 30 }, 'Next map: Fen (5v5) in 30 s'],
      [{ flags: 1, next: 'Moor (FFA)', nextMode: MatchMode.FreeForAll, nextTeamSize: 6, remaining: 30 }, 'Next round: Free for all on Moor (6 FFA) in 30 s'],
    ];
    for (const [state, text] of cases) assert.equal(rotationNoticeText(state), text);
  });

  test('the renderer report line is cut to 480 characters', () => {
    const r = {
      gpu: false, why: 'chosen', fps: 59.6, frameMs: 3.25, drawMs: 2.04, width: 640, height: 360, workers: 3, webgl: 'hardware',
      glRenderer: 'Fast chip', maxTexture: 8192, cores: 8, windowWidth: 1280, windowHeight: 720, dpr: 1.5,
    };
    assert.equal(rendererReportLine(r), '[renderer] cpu (chosen); 60 fps, frame 3.3 ms, draw 2.0 ms, 640x360, 3 workers; webgl2 hardware: Fast chip, max texture 8192; 8 cores, 1280x720@1.50');
    assert.equal(rendererReportLine({ ...r, glRenderer: 'x'.repeat(600) }).length, 480);
  });

  test('the experience event in one arena', () => {
    const now = 1_000_000;
    const event = (main, also = {}) => ({ multiplier: 1, arenaId: 0, endsAt: 0, ...main, also: { multiplier: 1, arenaId: 0, endsAt: 0, ...also } });
    const cases = [
      // [event, arena, multiplier, line]
      [event({ multiplier: 2, arenaId: 3 }), 4, 1, undefined],
      [event({ multiplier: 2, arenaId: 3 }), 3, 2, 'Experience event: 2x'],
      [event({}, { multiplier: 1.15 }), 4, 1.15, 'Bonus XP +15%'],
      [event({ multiplier: 1.5 }, { multiplier: 3, arenaId: 4 }), 4, 3, 'Experience event: 3x'],
      [event({ multiplier: 2, endsAt: 999 }), 4, 1, undefined],
      [event({ multiplier: 2, endsAt: 2000 }), 4, 2, 'Experience event: 2x (ends 2000000)'],
    ];
    for (const [e, arena, m, line] of cases) {
      assert.equal(arenaExpMultiplier(e, arena, now), m);
      assert.equal(expEventLine(e, arena, now, (ms) => String(ms)), line);
    }
  });
});
