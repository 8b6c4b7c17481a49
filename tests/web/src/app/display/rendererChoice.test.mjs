import { describe, test, mock } from 'node:test';
import assert from 'node:assert/strict';

import { memoryStorageEachTest } from '../memoryStorage.mjs';
import { adoptClientConfig, askClientConfig, gpuPolicy, remoteMotionSettings } from '../../../../../web/src/app/services/clientConfig.js';
import {
  classifyRenderer, decideRenderer, graphicsPreset, maskedRenderer, measureWebGl2, withHostWord, menuTitle, onGraphicsPreset, onRenderChoice, parsePostFx,
  postFxSettings, probeWebGl2, readGraphicsPreset, readRenderChoice, saveGraphicsPreset, saveRenderChoice, takeHwAccelHint,
} from '../../../../../web/src/app/display/rendererChoice.js';
import { PRESET_ENTRIES } from '../../../../../web/src/app/display/rendererChoiceTable.js';

const local = memoryStorageEachTest();

describe('the stored renderer choice', () => {
  const cases = [
    // [mw.render, mw.render.gl, read, mw.render after, old key after]
    [undefined, '1', 'gpu', 'gpu', undefined],
    [undefined, '0', 'auto', undefined, undefined],
    [undefined, 'yes', 'auto', undefined, undefined],
    ['cpu', '1', 'cpu', 'cpu', '1'],
    ['gpu', undefined, 'gpu', 'gpu', undefined],
    ['fast', undefined, 'auto', 'fast', undefined],
    [undefined, undefined, 'auto', undefined, undefined],
  ];
  for (const [now, old, read, after, oldAfter] of cases) {
    test(`mw.render ${now} and mw.render.gl ${old} read as ${read}`, () => {
      if (now !== undefined) local.storage.setItem('mw.render', now);
      if (old !== undefined) local.storage.setItem('mw.render.gl', old);
      assert.equal(readRenderChoice(), read);
      assert.equal(local.storage.items.get('mw.render'), after);
      assert.equal(local.storage.items.get('mw.render.gl'), oldAfter);
    });
  }

  test('saving stores, removes the old key, represents auto by absence and tells the subscribers', () => {
    const heard = [];
    const off = onRenderChoice((v) => heard.push(v));
    local.storage.setItem('mw.render.gl', '1');
    saveRenderChoice('cpu');
    assert.equal(local.storage.items.get('mw.render'), 'cpu');
    assert.equal(local.storage.items.has('mw.render.gl'), false);
    saveRenderChoice('auto');
    assert.equal(local.storage.items.has('mw.render'), false);
    off();
    saveRenderChoice('gpu');
    assert.deepEqual(heard, ['cpu', 'auto']);
    assert.equal(readRenderChoice(), 'gpu');
  });

  test('a storage that throws reads as the default and still tells the subscribers', () => {
    local.storage.setItem('mw.render', 'gpu');
    local.storage.setItem('mw.graphics', 'low');
    local.storage.broken = true;
    const heard = [];
    const off = onGraphicsPreset((v) => heard.push(v));
    assert.equal(readRenderChoice(), 'auto');
    assert.equal(readGraphicsPreset(), 'enhanced');
    assert.equal(saveGraphicsPreset('classic'), 'classic');
    off();
    assert.deepEqual(heard, ['classic']);
  });
});

describe('the graphics presets', () => {
  test('stored values, absence for enhanced, and the records', () => {
    assert.equal(readGraphicsPreset(), 'enhanced');
    saveGraphicsPreset('low');
    assert.equal(local.storage.items.get('mw.graphics'), 'low');
    assert.equal(readGraphicsPreset(), 'low');
    saveGraphicsPreset('enhanced');
    assert.equal(local.storage.items.has('mw.graphics'), false);
    local.storage.setItem('mw.graphics', 'ultra');
    assert.equal(readGraphicsPreset(), 'enhanced');
    assert.deepEqual(
      ['enhanced', 'classic', 'low', 'ultra', undefined].map((id) => {
        const p = graphicsPreset(id);
        return [p.smoothLight, p.smoothTextures, p.postFx, p.stipple, p.drawCells, p.scale];
      }),
      [
        [true, true, true, false, 0, null],
        [false, false, false, false, 0, null],
        [false, false, false, true, 40, '75'],
        [true, true, true, false, 0, null],
        [true, true, true, false, 0, null],
      ],
    );
    assert.throws(() => {
      graphicsPreset('low').drawCells = 0;
    });
  });

  test('the menu title joins label and tip of every entry', () => {
    const title = menuTitle(PRESET_ENTRIES);
    assert.ok(title.startsWith('Enhanced: Smooth lighting and textures'));
    assert.ok(title.includes('(GPU renderer). Classic: The original look'));
    assert.ok(title.includes('hard-edged spell effects. Low: For a slow graphics chip'));
    assert.ok(title.endsWith('nothing drawn past 40 squares'));
  });
});

describe('the post-effect settings', () => {
  const cases = [
    ['bloom and soft clamped, an unknown aa', { bloom: 7, soft: -3, aa: 'x' }, { on: true, aa: 'fxaa', bloom: 3, soft: 0 }],
    ['a non-object', 'bright', { on: true, aa: 'fxaa', bloom: 0.9, soft: 24 }],
    ['null', null, { on: true, aa: 'fxaa', bloom: 0.9, soft: 24 }],
    ['an array', [1, 2], { on: true, aa: 'fxaa', bloom: 0.9, soft: 24 }],
    ['every field given', { on: false, aa: 'msaa', bloom: 1.5, soft: 40 }, { on: false, aa: 'msaa', bloom: 1.5, soft: 40 }],
    ['wrong kinds and non-finite numbers', { on: 'no', aa: 3, bloom: Infinity, soft: Number.NaN }, { on: true, aa: 'fxaa', bloom: 0.9, soft: 24 }],
    ['soft above its range', { soft: 200, aa: 'none' }, { on: true, aa: 'none', bloom: 0.9, soft: 96 }],
  ];
  for (const [name, value, want] of cases) {
    test(name, () => assert.deepEqual(parsePostFx(value), want));
  }
});

describe('loading the client configuration', () => {
  test('is aborted after 4 seconds and keeps what was held', async () => {
    mock.timers.enable({ apis: ['setTimeout'] });
    try {
      adoptClientConfig({ gpuDefault: 'admins', remoteInterp: true, remoteInterpMinMs: 80, postFx: { bloom: 2 } });
      let signal;
      const fetchFn = (url, init) => {
        signal = init.signal;
        return new Promise((resolve, reject) => signal.addEventListener('abort', () => reject(new Error('aborted'))));
      };
      const loading = askClientConfig(fetchFn).then(gpuPolicy);
      mock.timers.tick(3999);
      assert.equal(signal.aborted, false);
      mock.timers.tick(1);
      assert.equal(signal.aborted, true);
      assert.equal(await loading, 'admins');
      assert.equal(postFxSettings().bloom, 2);
    } finally {
      mock.timers.reset();
    }
  });

  test('an answer without a valid gpuDefault changes neither the post nor the motion settings', async () => {
    adoptClientConfig({ gpuDefault: 'everyone', remoteInterp: true, remoteInterpMaxMs: 300, postFx: { aa: 'none', soft: 10 } });
    const before = [postFxSettings(), remoteMotionSettings()];
    for (const body of [{ postFx: { aa: 'msaa' }, remoteInterp: false }, { gpuDefault: 'some', postFx: { soft: 90 } }]) {
      const fetchFn = async () => new Response(JSON.stringify(body), { status: 200 });
      assert.equal(await askClientConfig(fetchFn).then(gpuPolicy), 'everyone');
      assert.deepEqual([postFxSettings(), remoteMotionSettings()], before);
    }
    const fetchFn = async () => new Response(JSON.stringify({ gpuDefault: 'off', postFx: { bloom: 9 } }), { status: 200 });
    assert.equal(await askClientConfig(fetchFn).then(gpuPolicy), 'off');
    assert.deepEqual(postFxSettings(), { on: true, aa: 'fxaa', bloom: 3, soft: 24 });
  });
});

describe('probing WebGL2', () => {
  const docWith = (gl) => ({
    createElement: () => ({
      getContext: (kind, options) => (kind === 'webgl2' ? gl(options) : null),
    }),
  });
  const fakeGl = (renderer, lost) => () => ({
    RENDERER: 1,
    MAX_TEXTURE_SIZE: 2,
    getExtension(name) {
      if (name === 'WEBGL_debug_renderer_info') return { UNMASKED_RENDERER_WEBGL: 3 };
      if (name === 'WEBGL_lose_context') return { loseContext: () => lost.push(renderer) };
      return null;
    },
    getParameter: (p) => ({ 1: 'masked', 2: 8192, 3: renderer })[p],
  });

  test('without a document, without a context, a software string, and a good one', () => {
    assert.deepEqual(probeWebGl2(false, undefined), { ok: false, renderer: '', maxTexture: 0, reason: 'no document' });
    const none = docWith(() => null);
    assert.equal(probeWebGl2(true, none).reason, 'no WebGL2');
    assert.equal(probeWebGl2(false, none).reason, 'no WebGL2, or only a software one (major performance caveat)');
    const lost = [];
    const soft = probeWebGl2(false, docWith(fakeGl('Google SwiftShader', lost)));
    assert.deepEqual(soft, { ok: false, renderer: 'Google SwiftShader', maxTexture: 8192, reason: 'software renderer (Google SwiftShader)' });
    assert.equal(probeWebGl2(true, docWith(fakeGl('Google SwiftShader', lost))).ok, true, 'forced, a software context is accepted');
    const good = probeWebGl2(false, docWith(fakeGl('ANGLE (NVIDIA GeForce)', lost)));
    assert.deepEqual(good, { ok: true, renderer: 'ANGLE (NVIDIA GeForce)', maxTexture: 8192, reason: '' });
    assert.deepEqual(lost, ['Google SwiftShader', 'Google SwiftShader', 'ANGLE (NVIDIA GeForce)'], 'every context is released at once');
  });

  test('the strict probe asks the browser to refuse slow chips', () => {
    const asked = [];
    const doc = docWith((options) => {
      asked.push(options.failIfMajorPerformanceCaveat);
      return null;
    });
    probeWebGl2(false, doc);
    probeWebGl2(true, doc);
    assert.deepEqual(asked, [true, false]);
  });
});

describe('the capability', () => {
  const probeOf = (strict, forced) => (force) => (force ? forced : strict);
  const cases = [
    ['strict probe succeeds', { ok: true, renderer: 'Radeon', maxTexture: 16384 }, null,
      { hardware: true, any: true, renderer: 'Radeon', maxTexture: 16384, caveat: false, reason: '' }],
    ['an Intel chip behind a performance caveat', { ok: false }, { ok: true, renderer: 'Mesa Intel(R) UHD Graphics 620', maxTexture: 8192 },
      { hardware: true, any: true, renderer: 'Mesa Intel(R) UHD Graphics 620', maxTexture: 8192, caveat: true, reason: '' }],
    ['llvmpipe', { ok: false }, { ok: true, renderer: 'llvmpipe (LLVM 15.0.6, 256 bits)', maxTexture: 8192 },
      { hardware: false, any: true, renderer: 'llvmpipe (LLVM 15.0.6, 256 bits)', maxTexture: 8192, caveat: false, reason: 'software WebGL (llvmpipe (LLVM 15.0.6, 256 bits))' }],
    ['an empty string', { ok: false }, { ok: true, renderer: '', maxTexture: 4096 },
      { hardware: false, any: true, renderer: '', maxTexture: 4096, caveat: false, reason: 'software WebGL (unnamed)' }],
    ['no WebGL2 at all', { ok: false }, { ok: false },
      { hardware: false, any: false, renderer: '', maxTexture: 0, caveat: false, reason: 'no WebGL2' }],
  ];
  for (const [name, strict, forced, want] of cases) {
    test(name, () => assert.deepEqual(measureWebGl2(probeOf(strict, forced)), want));
  }

  test('classification by whole words and by names', () => {
    const table = [
      ['Apple GPU', 'masked'], ['WebKit WebGL', 'masked'], ['Google SwiftShader', 'software'],
      ['AMD Radeon Pro', 'hardware'], ['Mesa DRI R600 (ATI)', 'hardware'], ['Apple M2', 'hardware'], ['Apple M', 'unclassified'],
      ['Intel Arc A770', 'hardware'], ['Search engine', 'unclassified'], ['Mali-G78', 'hardware'], ['Zink Vulkan', 'hardware'],
      ['Microsoft Basic Render Driver', 'software'], ['Mesa offscreen', 'software'], ['lavapipe', 'software'], ['Gamd', 'unclassified'],
      ['Patio', 'unclassified'], ['NVK', 'hardware'],
    ];
    assert.deepEqual(table.map(([s]) => [s, classifyRenderer(s, false)]), table);
  });

  test('a masked name is masked off an Apple device, and "Apple GPU" is a chip only on one', () => {
    const table = [
      // [renderer, on an Apple device, masked, class]
      ['Apple GPU', false, true, 'masked'],
      ['  apple gpu ', false, true, 'masked'],
      ['Apple GPU', true, false, 'hardware'],
      ['WebKit WebGL', true, true, 'masked'],
      ['webkit webgl', false, true, 'masked'],
      ['Apple M2', false, false, 'hardware'],
      ['Apple GPU (llvmpipe)', false, false, 'software'],
      ['ANGLE (Apple, ANGLE Metal Renderer: Apple M1, Unspecified Version)', false, false, 'hardware'],
    ];
    assert.deepEqual(
      table.map(([s, apple]) => [s, apple, maskedRenderer(s, apple), classifyRenderer(s, apple)]),
      table,
    );
  });

  const maskedCases = [
    ['a strict context behind "Apple GPU" off an Apple device', { ok: true, renderer: 'Apple GPU', maxTexture: 8192 }, null, false,
      { hardware: false, any: true, renderer: 'Apple GPU', maxTexture: 8192, caveat: false, masked: true, reason: 'the browser hides what draws its WebGL2 (Apple GPU)' }],
    ['a strict context behind "Apple GPU" on an Apple device', { ok: true, renderer: 'Apple GPU', maxTexture: 16384 }, null, true,
      { hardware: true, any: true, renderer: 'Apple GPU', maxTexture: 16384, caveat: false, reason: '' }],
    ['a forced context behind "WebKit WebGL"', { ok: false }, { ok: true, renderer: 'WebKit WebGL', maxTexture: 4096 }, false,
      { hardware: false, any: true, renderer: 'WebKit WebGL', maxTexture: 4096, caveat: true, masked: true, reason: 'the browser hides what draws its WebGL2 (WebKit WebGL)' }],
  ];
  for (const [name, strict, forced, apple, want] of maskedCases) {
    test(name, () => assert.deepEqual(measureWebGl2(probeOf(strict, forced), apple), want));
  }
});

describe('the desktop host\'s word on its GL', () => {
  const MASKED = measureWebGl2(() => ({ ok: true, renderer: 'Apple GPU', maxTexture: 8192 }), false);
  const MASKED_FORCED = measureWebGl2((force) => (force ? { ok: true, renderer: 'Apple GPU', maxTexture: 8192 } : { ok: false }), false);
  const CHIP = { hardware: true, any: true, renderer: 'ANGLE (NVIDIA GeForce RTX 3060)', maxTexture: 16384, caveat: false, reason: '' };
  const UNNAMED = { hardware: true, any: true, renderer: 'Some Chip', maxTexture: 8192, caveat: false, reason: '' };
  const NONE = { hardware: false, any: false, renderer: '', maxTexture: 0, caveat: false, reason: 'no WebGL2' };
  // Contexts the page itself sees for what they are: a software rasteriser
  // by its own name, and one that took forcing under a name nobody knows.
  const SOFTWARE = measureWebGl2((force) => (force ? { ok: true, renderer: 'llvmpipe (LLVM 15.0.6, 256 bits)', maxTexture: 8192 } : { ok: false }), false);
  const UNKNOWN_FORCED = measureWebGl2((force) => (force ? { ok: true, renderer: 'Patio', maxTexture: 8192 } : { ok: false }), false);
  const LLVMPIPE = { kind: 'software', renderer: 'llvmpipe (LLVM 15.0.6, 256 bits)' };
  const INTEL = { kind: 'hardware', renderer: 'Mesa Intel(R) UHD Graphics 620' };
  const onSoftware = "the app's graphics are drawn in software on this computer (llvmpipe (LLVM 15.0.6, 256 bits))";
  const cases = [
    // [name, capability, word, [hardware, caveat, reason]]
    ['no word leaves a masked name unknown', MASKED, null, [false, false, 'the browser hides what draws its WebGL2 (Apple GPU)']],
    ['software: a masked name is software', MASKED, LLVMPIPE, [false, false, onSoftware]],
    ['software: an unclassified strict context is software', UNNAMED, LLVMPIPE, [false, false, onSoftware]],
    ['software: a chip the page sees by its own name still counts', CHIP, LLVMPIPE, [true, false, '']],
    ['software: "Apple GPU" in a context the page took for a chip is no true name', { ...CHIP, renderer: 'Apple GPU' }, LLVMPIPE, [false, false, onSoftware]],
    ['software, without any WebGL2: still none', NONE, LLVMPIPE, [false, false, 'no WebGL2']],
    ['hardware: a masked strict context is that chip', MASKED, INTEL, [true, false, '']],
    ['hardware: a masked context that took forcing is that chip, behind its caveat', MASKED_FORCED, INTEL, [true, true, '']],
    ['hardware: no WebGL2 stays none', NONE, INTEL, [false, false, 'no WebGL2']],
    // The word vouches only for what a masked name hides.
    ['hardware: a context named as software stays software', SOFTWARE, INTEL, [false, false, SOFTWARE.reason]],
    ['hardware: an unclassified name that took forcing keeps the page\'s own verdict', UNKNOWN_FORCED, INTEL, [false, false, UNKNOWN_FORCED.reason]],
  ];
  for (const [name, cap, word, want] of cases) {
    test(name, () => {
      const got = withHostWord(cap, word);
      assert.deepEqual([got.hardware, got.caveat, got.reason], want);
      assert.equal(got.renderer, cap.renderer, 'the page\'s own renderer string stays');
    });
  }

  // The web view of the desktop edition on a machine without a graphics chip:
  // a strict context behind "Apple GPU", and the host's word.
  const decisions = [
    // [choice, flag, word, gpu, force, why, code]
    ['auto', null, LLVMPIPE, false, false, `Auto -> CPU: ${onSoftware}`, 'software'],
    ['auto', null, null, false, false, 'Auto -> CPU: the browser hides what draws its WebGL2 (Apple GPU)', 'software'],
    ['auto', null, INTEL, true, false, 'Auto -> GPU: hardware WebGL2', 'auto'],
    ['gpu', null, LLVMPIPE, true, true, 'GPU: chosen in the settings (on a software WebGL2: slow)', 'chosen'],
    ['auto', '1', LLVMPIPE, false, false, `CPU: ?gl=1 but ${onSoftware}`, 'url'],
    ['auto', 'force', LLVMPIPE, true, true, "GPU: the page's ?gl=force", 'url'],
  ];
  for (const [choice, flag, word, gpu, force, why, code] of decisions) {
    test(`${choice}, gl=${flag}, host says ${word?.kind ?? 'nothing'}: ${gpu ? 'GPU' : 'CPU'} ${code}`, () => {
      const capability = withHostWord(MASKED, word);
      assert.deepEqual(
        decideRenderer(false, { flag, host: 'mwapp.localhost', choice, policy: 'everyone', capability }),
        { gpu, force, choice, why, code },
      );
    });
  }

  test('no hardware-acceleration hint when the host said its GL is software', () => {
    const decision = decideRenderer(false, { flag: null, host: 'mwapp.localhost', choice: 'auto', policy: 'everyone', capability: withHostWord(MASKED, LLVMPIPE) });
    assert.equal(takeHwAccelHint(decision, LLVMPIPE), false);
    assert.equal(local.storage.items.has('mw.hint.hwaccel'), false, 'the hint stays due for another browser profile');
    assert.equal(takeHwAccelHint(decision, null), true);
  });
});

describe('the decision', () => {
  const HW = { hardware: true, any: true, renderer: 'GeForce', maxTexture: 8192, caveat: false, reason: '' };
  const CAVEAT = { ...HW, caveat: true };
  const SOFT = { hardware: false, any: true, renderer: 'llvmpipe', maxTexture: 8192, caveat: false, reason: 'software WebGL (llvmpipe)' };
  const NONE = { hardware: false, any: false, renderer: '', maxTexture: 0, caveat: false, reason: 'no WebGL2' };
  const desk = 'mwapp.localhost';
  const web = 'play.menhirwarden.com';
  const cases = [
    // [flag, host, admin, choice, policy, capability, gpu, force, why, code]
    ['0', desk, true, 'gpu', 'everyone', HW, false, false, "CPU: the page's ?gl=0", 'url'],
    ['1', desk, false, 'cpu', 'off', HW, true, false, "GPU: the page's ?gl=1", 'url'],
    ['1', desk, false, 'auto', 'everyone', CAVEAT, true, true, "GPU: the page's ?gl=1", 'url'],
    ['force', desk, false, 'cpu', 'off', SOFT, true, true, "GPU: the page's ?gl=force", 'url'],
    ['1', desk, false, 'gpu', 'everyone', SOFT, false, false, 'CPU: ?gl=1 but software WebGL (llvmpipe)', 'url'],
    ['force', desk, false, 'auto', 'everyone', NONE, false, false, 'CPU: ?gl=force but no WebGL2', 'url'],
    ['1', web, false, 'cpu', 'everyone', HW, false, false, 'CPU: chosen in the settings', 'chosen'],
    ['1', 'menhirwarden.com', true, 'cpu', 'everyone', HW, true, false, "GPU: the page's ?gl=1", 'url'],
    ['1', 'notmenhirwarden.com', false, 'cpu', 'everyone', HW, true, false, "GPU: the page's ?gl=1", 'url'],
    [null, desk, false, 'cpu', 'everyone', HW, false, false, 'CPU: chosen in the settings', 'chosen'],
    [null, desk, false, 'gpu', 'off', HW, true, false, 'GPU: chosen in the settings', 'chosen'],
    [null, desk, false, 'gpu', 'off', CAVEAT, true, true, 'GPU: chosen in the settings (a graphics chip the browser flags as slow)', 'chosen'],
    [null, desk, false, 'gpu', 'off', SOFT, true, true, 'GPU: chosen in the settings (on a software WebGL2: slow)', 'chosen'],
    [null, desk, false, 'gpu', 'everyone', NONE, false, false, 'CPU: GPU chosen, but this device has no WebGL2', 'no-webgl2'],
    [null, desk, true, 'auto', 'off', HW, false, false, 'Auto -> CPU: the server offers the GPU renderer to nobody yet', 'server'],
    [null, desk, false, 'auto', 'admins', HW, false, false, 'Auto -> CPU: the GPU renderer is for admins only for now (pick GPU to try it)', 'server'],
    [null, desk, true, 'auto', 'admins', HW, true, false, 'Auto -> GPU: hardware WebGL2 (admins for now)', 'auto'],
    [null, desk, true, 'auto', 'admins', CAVEAT, true, true, 'Auto -> GPU: hardware WebGL2 (the browser flags it as slow; a graphics chip draws it) (admins for now)', 'auto'],
    [null, desk, false, 'auto', 'everyone', HW, true, false, 'Auto -> GPU: hardware WebGL2', 'auto'],
    [null, desk, false, 'auto', 'everyone', SOFT, false, false, 'Auto -> CPU: software WebGL (llvmpipe)', 'software'],
    [null, desk, false, 'auto', 'everyone', NONE, false, false, 'Auto -> CPU: no WebGL2', 'no-webgl2'],
    ['2', desk, false, 'auto', 'everyone', { ...NONE, reason: '' }, false, false, 'Auto -> CPU: no WebGL2', 'no-webgl2'],
  ];
  for (const [flag, host, admin, choice, policy, capability, gpu, force, why, code] of cases) {
    test(`gl=${flag} on ${host}, admin ${admin}, ${choice}, policy ${policy}, ${capability.renderer || 'none'}: ${code}`, () => {
      assert.deepEqual(decideRenderer(admin, { flag, host, choice, policy, capability }), { gpu, force, choice, why, code });
    });
  }

  test('the stored choice is read when none is given', () => {
    saveRenderChoice('cpu');
    assert.equal(decideRenderer(false, { flag: null, host: desk, policy: 'everyone', capability: HW }).code, 'chosen');
  });
});

describe('the hardware-acceleration hint', () => {
  const soft = { gpu: false, code: 'software', choice: 'auto' };
  test('due once per profile, only for auto on a software WebGL2', () => {
    assert.equal(takeHwAccelHint({ ...soft, choice: 'cpu' }), false);
    assert.equal(takeHwAccelHint({ ...soft, code: 'no-webgl2' }), false);
    assert.equal(takeHwAccelHint({ gpu: true, code: 'auto', choice: 'auto' }), false);
    assert.equal(takeHwAccelHint(soft), true);
    assert.equal(local.storage.items.get('mw.hint.hwaccel'), '1');
    assert.equal(takeHwAccelHint(soft), false);
  });

  test('a storage read that throws counts as shown', () => {
    local.storage.broken = true;
    assert.equal(takeHwAccelHint(soft), false);
  });
});
