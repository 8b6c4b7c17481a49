// The one modal dialog: painted when its art exists, the browser's own
// otherwise. Answers true for the primary button, false for cancel.
import { screenArt } from '../screenArt.js';
import { interfaceStyle, isPainted } from '../interfaceStyle.js';
import { Stage, Plate, artImage } from './stage.js';
import { control, rectOf, pointOf, textsIn, INK } from './layout.js';
import { dialogOptions, nativeMessage, confirmTitle } from './dialogText.js';
import { dom } from './dom.js';

let openCount = 0;

// Whether a painted dialog is open (other key handlers stand back then).
export function paintedDialogOpen() {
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

function nativeDialog(o) {
  const message = nativeMessage(o.title, o.text);
  if (o.cancel) return Boolean(globalThis.confirm(message));
  globalThis.alert(message);
  return true;
}

async function loadDialogArt(kind, size) {
  return (await screenArt(`dialogs-${kind}-${size}`)) || (await screenArt('dialogs'));
}

export async function openDialog(options = {}) {
  const o = dialogOptions(options);
  const art = await loadDialogArt(o.kind, o.size);
  if (!art || !art.layout) return nativeDialog(o);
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

  openCount += 1;
  const before = document.activeElement;
  return new Promise((resolve) => {
    let done = false;
    const answer = (value) => {
      if (done) return;
      done = true;
      openCount -= 1;
      document.removeEventListener('keydown', onKey, true);
      stage.dispose();
      if (before && before.isConnected && typeof before.focus === 'function') before.focus();
      resolve(value);
    };
    const primarySpec = control(layout, 'primary') || { id: 'primary', hitRect: [g.panel[0] + g.panel[2] - 120, g.panel[1] + g.panel[3] - 30, 100, 22] };
    const primary = new Plate(art, stage.canvas, { spec: primarySpec, label: o.primary, selected: true, className: 'mw-dialog-primary', onClick: () => answer(true) });
    let cancel = null;
    if (o.cancel) {
      const cancelSpec = control(layout, 'cancel') || { id: 'cancel', hitRect: [g.panel[0] + g.panel[2] - 230, g.panel[1] + g.panel[3] - 30, 100, 22] };
      cancel = new Plate(art, stage.canvas, { spec: cancelSpec, label: o.cancel, className: 'mw-dialog-cancel', onClick: () => answer(false) });
    }
    const plates = [primary.el, cancel?.el].filter(Boolean);
    function onKey(e) {
      e.stopImmediatePropagation();
      if (e.key === 'Escape') {
        e.preventDefault();
        answer(!o.cancel);
      } else if (e.key === 'Tab' || e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
        e.preventDefault();
        const back = e.key === 'ArrowLeft' || (e.key === 'Tab' && e.shiftKey);
        const at = plates.indexOf(document.activeElement);
        const next = at < 0 ? 0 : (at + (back ? -1 : 1) + plates.length) % plates.length;
        plates[next].focus();
      } else if (e.key === 'Enter') {
        if (plates.includes(document.activeElement)) return;
        e.preventDefault();
        answer(true);
      }
    }
    document.addEventListener('keydown', onKey, true);
    document.body.appendChild(stage.root);
    (cancel || primary).el.focus();
  });
}

// Asks to confirm an action: painted in the painted styles, the browser's
// own confirmation in the modern style.
export async function confirmAction(text, options = {}) {
  if (!isPainted(interfaceStyle())) return Boolean(globalThis.confirm(String(text ?? '')));
  const words = options.title ? { title: options.title, text: String(text ?? '') } : confirmTitle(text);
  return openDialog({ ...options, kind: 'confirm', title: words.title, text: words.text });
}
