// How the page picks the drawer of an arena: the player's stored renderer
// choice and graphics preset, the page's `gl` flag, the server's roll-out
// policy, what the device's WebGL2 can do and, in the desktop edition, the
// host's word on what draws its GL. Also the server's post-effect
// settings as the renderer reads them, and the two option rows.
//
// Nothing here touches the page when the module loads: storage, the
// location and the document are read at call time, and every storage access
// that throws is taken as absent (reads) or ignored (writes).

import { gpuPolicy, postFxSource } from '../services/clientConfig.js';
import { IS_DESKTOP, desktopGraphics, desktopGraphicsHeard, loadDesktopGraphics } from '../services/desktopBridge.js';
import { selectRow } from './optionRows.js';
import { GRAPHICS_PRESETS } from '../../../engine/src/render/graphicsPresets.js';
import {
  APPLE_MASKED_NAME, APPLE_PLATFORM, GRAPHICS_KEY, HARDWARE_NAMES, HINT_KEY, MASKED_NAMES, OLD_RENDER_KEY, POST_AA, POST_BLOOM_MAX, POST_FX_DEFAULTS, POST_SOFT_MAX,
  PRESET_ENTRIES, PRESET_IDS, PROBE_SOFTWARE, PUBLIC_DOMAIN, RENDERER_ENTRIES, RENDER_CHOICES, RENDER_KEY, SOFTWARE_NAMES, choiceTexts as t,
} from './rendererChoiceTable.js';

// ---- Storage.

const storage = () => {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
};

function getItem(key) {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function setItem(key, value) {
  try {
    storage()?.setItem(key, value);
  } catch {
    // a full or locked storage keeps the old value
  }
}

function removeItem(key) {
  try {
    storage()?.removeItem(key);
  } catch {
    // as above
  }
}

function notify(listeners, value) {
  for (const listener of [...listeners]) listener(value);
}

function subscribe(listeners, listener) {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

// ---- The renderer choice (`mw.render`; "auto" is the key's absence).

const choiceListeners = new Set();

export function readRenderChoice() {
  const stored = getItem(RENDER_KEY);
  if (RENDER_CHOICES.includes(stored)) return stored;
  const old = getItem(OLD_RENDER_KEY);
  if (old !== null) {
    removeItem(OLD_RENDER_KEY);
    if (old === '1') {
      setItem(RENDER_KEY, 'gpu');
      return 'gpu';
    }
  }
  return 'auto';
}

export function saveRenderChoice(choice) {
  const value = RENDER_CHOICES.includes(choice) ? choice : 'auto';
  if (value === 'auto') removeItem(RENDER_KEY);
  else setItem(RENDER_KEY, value);
  removeItem(OLD_RENDER_KEY);
  notify(choiceListeners, value);
  return value;
}

export const onRenderChoice = (listener) => subscribe(choiceListeners, listener);

// ---- The graphics preset (`mw.graphics`; "enhanced" is the key's absence).

const presetListeners = new Set();

export function readGraphicsPreset() {
  const stored = getItem(GRAPHICS_KEY);
  return PRESET_IDS.includes(stored) ? stored : 'enhanced';
}

export function saveGraphicsPreset(id) {
  const value = PRESET_IDS.includes(id) ? id : 'enhanced';
  if (value === 'enhanced') removeItem(GRAPHICS_KEY);
  else setItem(GRAPHICS_KEY, value);
  notify(presetListeners, value);
  return value;
}

export const onGraphicsPreset = (listener) => subscribe(presetListeners, listener);

export function graphicsPreset(id) {
  return id === 'classic' || id === 'low' ? GRAPHICS_PRESETS[id] : GRAPHICS_PRESETS.enhanced;
}

// Each entry's label, a colon, a blank and its tip, joined with ". ".
export function menuTitle(entries) {
  return entries.map((e) => `${e.label}: ${e.tip}`).join('. ');
}

// ---- The server's post-effect settings.

const finite = (v) => typeof v === 'number' && Number.isFinite(v);
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

export function parsePostFx(value) {
  const v = value && typeof value === 'object' && !Array.isArray(value) ? value : {};
  return {
    on: typeof v.on === 'boolean' ? v.on : POST_FX_DEFAULTS.on,
    aa: POST_AA.includes(v.aa) ? v.aa : POST_FX_DEFAULTS.aa,
    bloom: finite(v.bloom) ? clamp(v.bloom, 0, POST_BLOOM_MAX) : POST_FX_DEFAULTS.bloom,
    soft: finite(v.soft) ? clamp(v.soft, 0, POST_SOFT_MAX) : POST_FX_DEFAULTS.soft,
  };
}

// The post-effect settings in force (the last valid client configuration's).
export const postFxSettings = () => parsePostFx(postFxSource());

// ---- What the device's WebGL2 can do.

const has = (text, names) => names.some((n) => (typeof n === 'string' ? text.includes(n) : n.test(text)));

// Opens a WebGL2 context on a fresh canvas, reads what it is, and releases
// it at once. `doc` stands in for the page's document.
export function probeWebGl2(force, doc = globalThis.document) {
  if (!doc?.createElement) return { ok: false, renderer: '', maxTexture: 0, reason: t.noDocument };
  let gl = null;
  try {
    gl = doc.createElement('canvas').getContext('webgl2', { failIfMajorPerformanceCaveat: !force });
  } catch {
    gl = null;
  }
  if (!gl) return { ok: false, renderer: '', maxTexture: 0, reason: force ? t.noWebGl2 : t.noStrict };
  let renderer = '';
  let maxTexture = 0;
  try {
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) ?? '');
    maxTexture = Number(gl.getParameter(gl.MAX_TEXTURE_SIZE)) || 0;
  } finally {
    gl.getExtension('WEBGL_lose_context')?.loseContext();
  }
  if (!force && has(renderer.toLowerCase(), PROBE_SOFTWARE)) {
    return { ok: false, renderer, maxTexture, reason: t.softwareProbe(renderer) };
  }
  return { ok: true, renderer, maxTexture, reason: '' };
}

// Whether the page runs on an Apple device (where "Apple GPU" is a true name).
export function onApplePlatform(nav = globalThis.navigator) {
  return APPLE_PLATFORM.test(String(nav?.platform ?? ''));
}

// Whether a renderer string is a name the browser gives in place of the real
// one.
export function maskedRenderer(renderer, apple = onApplePlatform()) {
  const text = String(renderer ?? '').trim().toLowerCase();
  return MASKED_NAMES.includes(text) || (text === APPLE_MASKED_NAME && !apple);
}

// "software", "hardware", "masked" or "unclassified" for a renderer string.
// A masked name is never taken for a chip.
export function classifyRenderer(renderer, apple = onApplePlatform()) {
  const text = String(renderer ?? '').toLowerCase();
  if (has(text, SOFTWARE_NAMES)) return 'software';
  if (maskedRenderer(text, apple)) return 'masked';
  if (has(text, HARDWARE_NAMES)) return 'hardware';
  return 'unclassified';
}

// The capability from a probe function (`probeWebGl2` in the page). A
// context behind a masked name is not taken for hardware, not even one the
// strict probe got: a browser that masks the name may also grant a strict
// context to a software rasteriser. Its `masked` is set and its `caveat`
// says whether it took forcing, for when the host vouches for a chip.
export function measureWebGl2(probe, apple = onApplePlatform()) {
  const strict = probe(false);
  const maskedCap = (p, caveat) => ({
    hardware: false, any: true, renderer: p.renderer, maxTexture: p.maxTexture, caveat, masked: true, reason: t.masked(p.renderer),
  });
  if (strict.ok) {
    if (maskedRenderer(strict.renderer, apple)) return maskedCap(strict, false);
    return { hardware: true, any: true, renderer: strict.renderer, maxTexture: strict.maxTexture, caveat: false, reason: '' };
  }
  const forced = probe(true);
  if (!forced.ok) return { hardware: false, any: false, renderer: '', maxTexture: 0, caveat: false, reason: t.noWebGl2 };
  const kind = classifyRenderer(forced.renderer, apple);
  if (kind === 'hardware') return { hardware: true, any: true, renderer: forced.renderer, maxTexture: forced.maxTexture, caveat: true, reason: '' };
  if (kind === 'masked') return maskedCap(forced, true);
  return { hardware: false, any: true, renderer: forced.renderer, maxTexture: forced.maxTexture, caveat: false, reason: t.softwareClass(forced.renderer) };
}

// The capability with the desktop host's word on its GL (`word`: {kind,
// renderer} or null). Software: no context counts as hardware, unless the
// page itself sees a chip's true name ("Apple GPU" never is one here: the
// host that answers is no Apple device). Hardware: a masked name is that
// chip.
export function withHostWord(cap, word) {
  if (!word || !cap.any) return cap;
  if (word.kind === 'software' && classifyRenderer(cap.renderer, false) !== 'hardware') {
    return { ...cap, hardware: false, caveat: false, reason: t.hostSoftware(word.renderer) };
  }
  if (word.kind === 'hardware' && cap.masked) return { ...cap, hardware: true, reason: '' };
  return cap;
}

let capability = null;

// Measured on first use and kept for the page's life.
export function detectWebGl2() {
  capability ??= measureWebGl2((force) => probeWebGl2(force));
  return capability;
}

// What the page's WebGL2 can do, with what the host said of its GL.
export const graphicsCapability = () => withHostWord(detectWebGl2(), desktopGraphics());

// In the desktop edition, before the host's word on its GL is in: a promise
// of that word (null when the host had none). Else null.
export function hostWordToCome() {
  return IS_DESKTOP && !desktopGraphicsHeard() ? loadDesktopGraphics() : null;
}

// ---- The decision.

export function onPublicDomain(host) {
  const h = String(host ?? '').toLowerCase();
  return h === PUBLIC_DOMAIN || h.endsWith(`.${PUBLIC_DOMAIN}`);
}

function pageFlag() {
  try {
    return new URLSearchParams(globalThis.location?.search ?? '').get('gl');
  } catch {
    return null;
  }
}

// A `RendererDecision`. `env` stands in for what the page holds: `flag`
// (the `gl` query value), `host`, `choice`, `policy`, `capability` (with the
// host's word already applied).
export function decideRenderer(isAdmin, env = {}) {
  const flag = 'flag' in env ? env.flag : pageFlag();
  const host = 'host' in env ? env.host : globalThis.location?.hostname;
  const choice = env.choice ?? readRenderChoice();
  const policy = env.policy ?? gpuPolicy();
  const cap = env.capability ?? graphicsCapability();
  const cpu = (why, code) => ({ gpu: false, force: false, choice, why, code });
  const gpu = (force, why, code) => ({ gpu: true, force, choice, why, code });
  if (flag === '0') return cpu(t.urlCpu, 'url');
  if ((flag === '1' || flag === 'force') && (isAdmin || !onPublicDomain(host))) {
    const met = flag === 'force' ? cap.any : cap.hardware;
    if (met) return gpu(flag === 'force' || cap.caveat, t.urlGpu(flag), 'url');
    return cpu(t.urlRefused(flag, cap.reason), 'url');
  }
  if (choice === 'cpu') return cpu(t.chosenCpu, 'chosen');
  if (choice === 'gpu') {
    if (cap.hardware) return gpu(cap.caveat, t.chosenGpu + (cap.caveat ? t.chosenCaveat : ''), 'chosen');
    if (cap.any) return gpu(true, t.chosenSoftware, 'chosen');
    return cpu(t.chosenNone, 'no-webgl2');
  }
  if (policy === 'off') return cpu(t.serverOff, 'server');
  if (policy === 'admins' && !isAdmin) return cpu(t.serverAdmins, 'server');
  if (cap.hardware) {
    return gpu(cap.caveat, t.autoGpu + (cap.caveat ? t.autoCaveat : '') + (policy === 'admins' ? t.autoAdmins : ''), 'auto');
  }
  return cpu(t.autoCpu(cap.reason), cap.any ? 'software' : 'no-webgl2');
}

// ---- The hardware-acceleration hint, once per browser profile.

// True (and the mark stored) when the hint is due now. Never when the
// desktop host said its GL is software: no browser setting changes that.
export function takeHwAccelHint(decision, word = desktopGraphics()) {
  if (!decision || decision.gpu || decision.code !== 'software' || decision.choice !== 'auto') return false;
  if (word?.kind === 'software') return false;
  let shown;
  try {
    shown = storage()?.getItem(HINT_KEY) === '1';
  } catch {
    shown = true;
  }
  if (shown) return false;
  setItem(HINT_KEY, '1');
  return true;
}

// ---- The option rows: {el, dispose}, for the arena's options panel and
// the Config menu.

export const rendererSetting = Object.freeze({
  label: t.rendererLabel,
  title: menuTitle(RENDERER_ENTRIES),
  options: RENDERER_ENTRIES,
  read: readRenderChoice,
  save: saveRenderChoice,
  subscribe: onRenderChoice,
});

export const graphicsSetting = Object.freeze({
  label: t.graphicsLabel,
  title: menuTitle(PRESET_ENTRIES),
  options: PRESET_ENTRIES,
  read: readGraphicsPreset,
  save: saveGraphicsPreset,
  subscribe: onGraphicsPreset,
});

export function rendererRow() {
  const row = selectRow(rendererSetting);
  row.el.classList.add('gpu-row');
  return row;
}

export function graphicsRow() {
  const row = selectRow(graphicsSetting);
  row.el.classList.add('graphics-row');
  return row;
}
