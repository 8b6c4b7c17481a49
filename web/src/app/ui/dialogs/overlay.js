// Painted pages over the current screen: modal stages, the painted frame
// variables, and plain overlays dressed as painted pages while a painted
// screen is shown.
import { screenArt } from '../../services/screenArt.js';
import { openPaintedScreen, stageTitle, Plate, artImage, blankImage } from '../stage.js';
import { control } from '../layout.js';
import { moveFocus } from '../stageKeys.js';
import { arrowDirection } from '../spatial.js';
import { dialogOpen } from './dialog.js';
import { holdPageUnder } from './modalPanel.js';

const PAGE_LAYERS = new Set(['layers/logo.png', 'layers/heading.png']);
const PAGED_SLOT = [20, 52, 600, 414];

let overlayCount = 0;

// Makes a stage a modal page: its keys go first, Escape closes it.
export function overlayStage(stage, options = {}) {
  const root = stage.root;
  root.classList.add('mw-overlay-stage');
  if (options.className) for (const c of options.className.split(/\s+/)) if (c) root.classList.add(c);
  root.setAttribute('role', 'dialog');
  root.setAttribute('aria-modal', 'true');
  // Named by its title plate, or by the given label.
  const title = root.querySelector('.mw-title-text');
  if (options.label) root.setAttribute('aria-label', options.label);
  else if (title) {
    overlayCount += 1;
    title.id ||= `mw-overlay-title-${overlayCount}`;
    root.setAttribute('aria-labelledby', title.id);
  }
  const before = document.activeElement;
  let closed = false;
  // The stage joins the page after this: all that is there now lies under it.
  const release = holdPageUnder(root);
  const close = () => {
    if (closed) return;
    closed = true;
    document.removeEventListener('keydown', onKey, true);
    stage.dispose();
    release();
    if (before && before.isConnected && typeof before.focus === 'function') before.focus();
    options.onClose?.();
  };
  function onKey(e) {
    if (!(root.contains(e.target) || e.target === document.body)) return;
    if (dialogOpen() || document.querySelector('.mw-dialog-stage, .mw-plain-dialog, .whats-new-overlay, .fb-backdrop')) return;
    e.stopImmediatePropagation();
    if (options.keys?.(e) === true || e.defaultPrevented) return;
    if (e.key === 'Escape') {
      e.preventDefault();
      close();
    } else if (arrowDirection(e.key) && moveFocus(root, e.key)) {
      e.preventDefault();
    }
  }
  document.addEventListener('keydown', onKey, true);
  for (const type of ['pointerdown', 'mousedown', 'click', 'wheel', 'contextmenu']) {
    root.addEventListener(type, (e) => e.stopPropagation());
  }
  return { close, get closed() { return closed; } };
}

let frameArtStarted = null;

// The painted frame variables on the html element, once per page.
export function frameArt() {
  frameArtStarted ??= (async () => {
    const [hall, research] = await Promise.all([screenArt('hall'), screenArt('grimoire-research')]);
    const html = document.documentElement;
    const set = (name, image) => {
      if (image?.url) html.style.setProperty(name, `url("${image.url.replace(/["\\]/g, '\\$&')}")`);
      return Boolean(image?.url);
    };
    const vellum = set('--mw-frame-vellum', artImage(hall, 'layers/rankings.png'));
    const plate = set('--mw-frame-plate', blankImage(hall, 'back', 'rest', false));
    set('--mw-frame-plate-hover', blankImage(hall, 'back', 'hover', false));
    set('--mw-frame-plate-sel', blankImage(hall, 'back', 'rest', true));
    set('--mw-frame-bg', research?.backgroundWide || research?.background);
    if (vellum && plate) html.classList.add('mw-frame-art');
  })().catch((error) => console.warn(`the frames' art was not set, the plain frames stay: ${error?.message ?? error}`));
  return frameArtStarted;
}

function backPlate(opened, title, onBack) {
  const spec = control(opened.layout, 'back');
  if (!spec) return null;
  return new Plate(opened.art, opened.stage.canvas, { spec, kind: 'art', title, onClick: onBack });
}

// A painted page over the current screen. Gives { stage, close, closed } or
// nothing without art.
export async function paintedPage(options = {}) {
  frameArt();
  const keep = options.keep || (() => false);
  const opened = await openPaintedScreen(options.art, `mw-page ${options.className || ''}`.trim(), {
    skipLayer: (layer) => !(PAGE_LAYERS.has(layer.file) || keep(layer)),
  });
  if (!opened) return null;
  if (options.title !== undefined) stageTitle(opened.stage, opened.layout, options.title);
  let page = null;
  backPlate(opened, options.backTitle || 'Back (Esc)', () => page?.close());
  page = overlayStage(opened.stage, { onClose: options.onClose, keys: options.keys, className: 'mw-page-overlay' });
  document.body.appendChild(opened.stage.root);
  return { ...opened, close: page.close, get closed() { return page.closed; } };
}

// The screen position of the paged panel's slot. Pure.
export function pagedSlot(fit, slot = PAGED_SLOT) {
  const m = Math.max(1, fit.scale / 1.5);
  return {
    left: fit.left + slot[0] * fit.scale,
    top: fit.top + slot[1] * fit.scale,
    width: (slot[2] * fit.scale) / m,
    height: (slot[3] * fit.scale) / m,
    scale: m,
  };
}

function headingText(panel) {
  const h = panel.querySelector('.wn-head h2') || panel.querySelector(':scope > h2') || panel.querySelector('h2');
  const text = h ? h.textContent : panel.getAttribute('aria-label') || '';
  return { el: h, text: String(text).replace(/\s+/g, ' ').trim() };
}

function closeOverlay(overlay, panel) {
  const closer = overlay.querySelector('.wn-close')
    || [...overlay.querySelectorAll('button')].find((b) => /^(close|cancel)$/i.test(b.textContent.trim()));
  if (closer) closer.click();
  else panel.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
}

async function pagePanel(overlay) {
  const panel = overlay.firstElementChild;
  if (!panel || overlay.dataset.mwPaged) return;
  overlay.dataset.mwPaged = '1';
  overlay.classList.add('mw-paged');
  panel.classList.add('mw-paged-panel');
  frameArt();
  const undo = () => {
    overlay.classList.remove('mw-paged');
    panel.classList.remove('mw-paged-panel');
  };
  const artName = document.querySelector('.mw-tavern') ? 'tavern' : 'grimoire-research';
  const opened = await openPaintedScreen(artName, 'mw-page mw-page-modern', { skipLayer: (l) => !PAGE_LAYERS.has(l.file) });
  if (!opened || !overlay.isConnected) {
    opened?.stage.dispose();
    undo();
    return;
  }
  const { stage } = opened;
  const title = stageTitle(stage, opened.layout, headingText(panel).text);
  const watchers = [];
  // The whole panel is watched: a heading may be re-rendered, replaced or
  // only arrive later, and the aria-label may change.
  const retitle = new MutationObserver(() => {
    const text = headingText(panel).text;
    if (title.textContent !== text) title.textContent = text;
  });
  retitle.observe(panel, { characterData: true, childList: true, subtree: true, attributes: true, attributeFilter: ['aria-label'] });
  watchers.push(() => retitle.disconnect());
  backPlate(opened, 'Back (Esc)', () => closeOverlay(overlay, panel));
  const place = () => {
    const f = stage.fit();
    const s = pagedSlot(f);
    Object.assign(panel.style, {
      position: 'fixed', left: `${s.left}px`, top: `${s.top}px`, width: `${s.width}px`, height: `${s.height}px`,
      transform: `scale(${s.scale})`, transformOrigin: '0 0', margin: '0', maxWidth: 'none', maxHeight: 'none',
    });
  };
  place();
  globalThis.addEventListener('resize', place);
  watchers.push(() => globalThis.removeEventListener('resize', place));
  stage.root.classList.add('mw-page-under');
  overlay.parentNode.insertBefore(stage.root, overlay);
  const gone = new MutationObserver(() => {
    if (overlay.isConnected) return;
    gone.disconnect();
    watchers.forEach((w) => w());
    stage.dispose();
  });
  gone.observe(overlay.parentNode, { childList: true });
}

let watcher = null;

// Dresses plain overlays as painted pages while a painted screen is shown.
export function pagedPanelWatcher() {
  if (watcher) return;
  watcher = new MutationObserver((records) => {
    if (!document.body.classList.contains('mw-screen')) return;
    for (const r of records) {
      for (const node of r.addedNodes) {
        if (node.nodeType === 1 && node.matches('.whats-new-overlay:not(.wrapup-overlay), .fb-backdrop')) pagePanel(node);
      }
    }
  });
  watcher.observe(document.body, { childList: true });
}
