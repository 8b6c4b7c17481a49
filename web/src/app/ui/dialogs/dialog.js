// The one modal dialog: painted when its art exists, a plain one in the page
// otherwise. Answers true for the primary button, false for cancel. The
// browser's own boxes are never used: the desktop web view would raise a
// window of its own for them, outside the game.
import { screenArt } from '../../services/screenArt.js';
import { interfaceStyle, isPainted } from '../../services/interfaceStyle.js';
import { Stage, Plate, artImage } from '../stage.js';
import { control, rectOf, pointOf, textsIn, INK } from '../layout.js';
import { dialogOptions, confirmTitle } from './dialogText.js';
import { dom } from '../dom.js';
import { holdPageUnder } from './modalPanel.js';

let openCount = 0;

// Whether a dialog is open, painted or plain (other key handlers stand back
// then).
export function dialogOpen() {
  return openCount > 0;
}

// Where the parts of a painted dialog go, in canvas pixels. Pure.
export function dialogGeometry(layout) {
  const panelLayer = (layout?.layers || []).find((l) => l?.kind === 'panel' && String(l.file || '').includes('dialog'));
  const panel = rectOf(panelLayer?.rect) || [120, 150, 400, 180];
  const [titleItem, bodyItem] = textsIn(layout, panel);
  const title = {
    anchor: pointOf(titleItem?.anchor) || { x: panel[0] + 14, y: panel[1] + 18 },
    size: titleItem?.size ?? 13,
    colour: titleItem?.color ?? INK,
    maxWidth: panel[2] - 60,
  };
  const bodyAnchor = pointOf(bodyItem?.anchor) || { x: panel[0] + 18, y: panel[1] + 49 };
  const bodySize = bodyItem?.size ?? 12;
  const buttonTops = ['primary', 'cancel'].map((id) => rectOf(control(layout, id)?.hitRect)?.[1]).filter((y) => Number.isFinite(y));
  const bottom = (buttonTops.length ? Math.min(...buttonTops) : panel[1] + panel[3] - 34) - 6;
  const top = bodyAnchor.y - 0.7 * bodySize;
  const body = {
    rect: [bodyAnchor.x, top, panel[0] + panel[2] - 16 - bodyAnchor.x, Math.max(14, bottom - top)],
    size: bodySize,
    colour: bodyItem?.color ?? INK,
  };
  return { panel, title, body };
}

async function loadDialogArt(kind, size) {
  return (await screenArt(`dialogs-${kind}-${size}`)) || (await screenArt('dialogs'));
}

export async function openDialog(options = {}) {
  const o = dialogOptions(options);
  const art = await loadDialogArt(o.kind, o.size);
  if (!art || !art.layout) return plainDialog(o);
  const layout = art.layout;
  const stage = new Stage(art, 'mw-dialog-stage', { plate: false });
  stage.root.setAttribute('role', 'alertdialog');
  stage.root.setAttribute('aria-modal', 'true');
  for (const layer of layout.layers || []) {
    if (layer?.kind === 'panel' && String(layer.file || '').includes('dialog')) stage.image(artImage(art, layer.file), 10, 'mw-layer-panel', rectOf(layer.rect)?.slice(0, 2));
    else if (layer?.kind === 'icon') stage.image(artImage(art, layer.file), 20, 'mw-layer-icon', rectOf(layer.rect)?.slice(0, 2));
  }
  const g = dialogGeometry(layout);
  const titleId = `mw-dialog-title-${Date.now()}`;
  const title = stage.text(g.title.anchor, o.title, { className: 'mw-dialog-title', align: 'lm', size: g.title.size, colour: g.title.colour, maxWidth: g.title.maxWidth, z: 40 });
  title.id = titleId;
  stage.root.setAttribute('aria-labelledby', titleId);
  const body = dom('div.mw-dialog-body');
  body.id = `${titleId}-body`;
  body.textContent = o.text;
  Object.assign(body.style, { fontSize: `${g.body.size}px`, color: g.body.colour, whiteSpace: 'pre-line', overflowY: 'auto' });
  stage.put(body, g.body.rect, 40);
  stage.root.setAttribute('aria-describedby', body.id);

  const primarySpec = control(layout, 'primary') || { id: 'primary', hitRect: [g.panel[0] + g.panel[2] - 120, g.panel[1] + g.panel[3] - 30, 100, 22] };
  const primary = new Plate(art, stage.canvas, { spec: primarySpec, label: o.primary, selected: true, className: 'mw-dialog-primary' });
  let cancel = null;
  if (o.cancel) {
    const cancelSpec = control(layout, 'cancel') || { id: 'cancel', hitRect: [g.panel[0] + g.panel[2] - 230, g.panel[1] + g.panel[3] - 30, 100, 22] };
    cancel = new Plate(art, stage.canvas, { spec: cancelSpec, label: o.cancel, className: 'mw-dialog-cancel' });
  }
  return ask(o, { root: stage.root, primary: primary.el, cancel: cancel?.el, dispose: () => stage.dispose() });
}

// The dialog without art: a box over a dimmed page, in the page's own look.
function plainDialog(options = {}) {
  const o = dialogOptions(options);
  const titleId = `mw-plain-dialog-title-${Date.now()}`;
  const title = dom('h2.mw-plain-dialog-title', { id: titleId }, o.title);
  const body = o.text ? dom('p.mw-plain-dialog-body', { id: `${titleId}-body` }, o.text) : null;
  const primary = dom('button.primary.mw-plain-dialog-primary', { type: 'button' }, o.primary);
  const cancel = o.cancel ? dom('button.mw-plain-dialog-cancel', { type: 'button' }, o.cancel) : null;
  const root = dom('div.mw-plain-dialog', { role: 'alertdialog', 'aria-modal': 'true', 'aria-labelledby': titleId, 'data-kind': o.kind },
    dom('div.mw-plain-dialog-box', null, title, body, dom('div.mw-plain-dialog-actions', null, cancel, primary)));
  if (body) root.setAttribute('aria-describedby', body.id);
  // Clicks outside the box answer nothing and reach nothing underneath.
  for (const type of ['pointerdown', 'mousedown', 'click', 'contextmenu', 'wheel']) {
    root.addEventListener(type, (e) => {
      if (e.target === root) e.preventDefault();
      e.stopPropagation();
    });
  }
  return ask(o, { root, primary, cancel, dispose: () => root.remove() });
}

// Shows a dialog's `root` until it is answered: the primary button answers
// true, cancel false; Escape answers false when there is a cancel button,
// else true; Tab and the arrows move between the buttons; Enter answers true
// unless a button has the focus (which then takes it). Every key stops here
// while the dialog is open: it is heard on the window, before any panel's or
// screen's own handler on the document. The focus goes back where it was.
function ask(o, { root, primary, cancel, dispose }) {
  openCount += 1;
  const before = document.activeElement;
  return new Promise((resolve) => {
    let done = false;
    let release = () => {};
    const answer = (value) => {
      if (done) return;
      done = true;
      openCount -= 1;
      globalThis.removeEventListener('keydown', onKey, true);
      dispose();
      release();
      if (before && before.isConnected && typeof before.focus === 'function') before.focus();
      resolve(value);
    };
    primary.addEventListener('click', () => answer(true));
    if (cancel) cancel.addEventListener('click', () => answer(false));
    const buttons = [primary, cancel].filter(Boolean);
    function onKey(e) {
      e.stopImmediatePropagation();
      if (e.key === 'Escape') {
        e.preventDefault();
        answer(!o.cancel);
      } else if (e.key === 'Tab' || e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
        e.preventDefault();
        const back = e.key === 'ArrowLeft' || (e.key === 'Tab' && e.shiftKey);
        const at = buttons.indexOf(document.activeElement);
        const next = at < 0 ? 0 : (at + (back ? -1 : 1) + buttons.length) % buttons.length;
        buttons[next].focus();
      } else if (e.key === 'Enter') {
        if (buttons.includes(document.activeElement)) return;
        e.preventDefault();
        answer(true);
      }
    }
    globalThis.addEventListener('keydown', onKey, true);
    document.body.appendChild(root);
    release = holdPageUnder(root);
    (cancel || primary).focus();
  });
}

// Asks to confirm an action: painted in the painted styles, plain in the
// modern style. Its title is the given one, else the text's first sentence.
export async function confirmAction(text, options = {}) {
  const words = options.title ? { title: options.title, text: String(text ?? '') } : confirmTitle(text);
  const o = { ...options, kind: 'confirm', title: words.title, text: words.text };
  return isPainted(interfaceStyle()) ? openDialog(o) : plainDialog(o);
}
