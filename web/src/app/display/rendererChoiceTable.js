// The data of the renderer choice: stored keys, the graphics presets, the
// menu entries, the device classification lists, the server's post-effect
// defaults and every text the choice shows or reports.

export const RENDER_KEY = 'mw.render';
export const OLD_RENDER_KEY = 'mw.render.gl';
export const GRAPHICS_KEY = 'mw.graphics';
export const HINT_KEY = 'mw.hint.hwaccel';

// The game's public web domain: the page's `gl` flag counts there only for
// administrators. The desktop origin is never under it.
export const PUBLIC_DOMAIN = 'menhirwarden.com';

export const RENDER_CHOICES = Object.freeze(['auto', 'gpu', 'cpu']);
export const PRESET_IDS = Object.freeze(['enhanced', 'classic', 'low']);

export const PRESET_ENTRIES = Object.freeze([
  Object.freeze({
    id: 'enhanced',
    label: 'Enhanced',
    tip: 'Smooth lighting and textures: light fades evenly across floors and walls, mages are lit where they stand, pixel by pixel, and walls and floors are smooth close up and steady far off; spells glow and blend their light, and fade softly into walls and floors; smoothed edges (GPU renderer)',
  }),
  Object.freeze({
    id: 'classic',
    label: 'Classic',
    tip: 'The original look: light in squares and steps, one light level for a whole mage, square texels, hard-edged spell effects',
  }),
  Object.freeze({
    id: 'low',
    label: 'Low',
    tip: 'For a slow graphics chip: the Classic look at 75% size, ghosts and glass stippled instead of see-through, and nothing drawn past 40 squares',
  }),
]);

export const RENDERER_ENTRIES = Object.freeze([
  Object.freeze({ id: 'auto', label: 'Auto', tip: 'The faster GPU renderer where this device has hardware WebGL2 (when the server offers it), else the CPU renderer' }),
  Object.freeze({ id: 'gpu', label: 'GPU', tip: 'The GPU (WebGL2) renderer: much less work for the processor, a true perspective looking up and down' }),
  Object.freeze({ id: 'cpu', label: 'CPU', tip: 'The original column renderer, on every device' }),
]);

export const POST_FX_DEFAULTS = Object.freeze({ on: true, aa: 'fxaa', bloom: 0.9, soft: 24 });
export const POST_AA = Object.freeze(['none', 'fxaa', 'msaa']);
export const POST_BLOOM_MAX = 3;
export const POST_SOFT_MAX = 96;

// Renderer strings of software rasterisers. The strict probe refuses the
// shorter list; the classification of a forced context knows a few more.
export const PROBE_SOFTWARE = Object.freeze(['swiftshader', 'llvmpipe', 'softpipe', 'software', 'basic render', 'lavapipe']);
export const SOFTWARE_NAMES = Object.freeze(['swiftshader', 'llvmpipe', 'lavapipe', 'softpipe', 'osmesa', 'mesa offscreen', 'basic render', 'software']);
// Hardware chips by name; whole words where a short name would match inside
// other words.
export const HARDWARE_NAMES = Object.freeze([
  /nvidia/, /geforce/, /quadro/, /tesla/, /radeon/, /\bamd\b/, /\bati\b/, /intel/, /iris/, /uhd graphics/, /hd graphics/, /\barc\b/,
  /apple m\d/, /apple gpu/, /mali/, /adreno/, /powervr/, /videocore/, /tegra/, /immortalis/, /xclipse/, /vivante/, /nouveau/,
  /\bnvk\b/, /zink/, /virgl/,
]);

// Names a browser gives in place of its renderer's own: they say nothing of
// what draws. "Apple GPU" is an Apple chip's true name only on an Apple
// device; elsewhere a WebKit browser reports it for any GL, software too.
export const MASKED_NAMES = Object.freeze(['webkit webgl']);
export const APPLE_MASKED_NAME = 'apple gpu';
export const APPLE_PLATFORM = /^(mac|iphone|ipad|ipod)/i;

export const choiceTexts = Object.freeze({
  rendererLabel: 'Renderer',
  graphicsLabel: 'Graphics',
  noDocument: 'no document',
  noWebGl2: 'no WebGL2',
  noStrict: 'no WebGL2, or only a software one (major performance caveat)',
  softwareProbe: (renderer) => `software renderer (${renderer})`,
  softwareClass: (renderer) => `software WebGL (${renderer || 'unnamed'})`,
  masked: (renderer) => `the browser hides what draws its WebGL2 (${renderer})`,
  hostSoftware: (renderer) => `the app's graphics are drawn in software on this computer (${renderer || 'unnamed'})`,
  unavailable: 'unavailable',
  urlCpu: 'CPU: the page\'s ?gl=0',
  urlGpu: (value) => `GPU: the page's ?gl=${value}`,
  urlRefused: (value, reason) => `CPU: ?gl=${value} but ${reason || 'no WebGL2'}`,
  chosenCpu: 'CPU: chosen in the settings',
  chosenGpu: 'GPU: chosen in the settings',
  chosenCaveat: ' (a graphics chip the browser flags as slow)',
  chosenSoftware: 'GPU: chosen in the settings (on a software WebGL2: slow)',
  chosenNone: 'CPU: GPU chosen, but this device has no WebGL2',
  serverOff: 'Auto -> CPU: the server offers the GPU renderer to nobody yet',
  serverAdmins: 'Auto -> CPU: the GPU renderer is for admins only for now (pick GPU to try it)',
  autoGpu: 'Auto -> GPU: hardware WebGL2',
  autoCaveat: ' (the browser flags it as slow; a graphics chip draws it)',
  autoAdmins: ' (admins for now)',
  autoCpu: (reason) => `Auto -> CPU: ${reason || 'no WebGL2'}`,
  failed: (why) => `CPU: the GPU renderer could not start (${why})`,
  gpuLine: (renderer) => `Renderer: GPU (${renderer}).`,
  cpuLine: (why) => `Renderer: CPU (${why}).`,
  unavailableLine: (why) => `GPU renderer unavailable (${why}): the CPU renderer draws.`,
  lostLine: 'GPU renderer: the graphics context was lost - the CPU renderer draws until it is back.',
  backLine: 'GPU renderer: the graphics context is back.',
  hint: 'Turn on hardware acceleration in your browser for smoother play.',
  // In the desktop app there is no browser setting to point at: the app
  // draws through the system's graphics driver.
  appHint: 'The game is drawn without the graphics chip here; an up-to-date graphics driver makes play smoother.',
  hintButton: 'Renderer setting',
  hintButtonTitle: 'Open the Config menu at the Renderer setting',
});

export const HINT_FLASH_MS = 2400;
