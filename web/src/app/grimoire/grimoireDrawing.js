// The painted Grimoire's small builders: texts, plates, bars, boxes and
// figures, all put into the open tab's layer. Each control's press goes to
// `act`; the tabs' drawing is in grimoireTabDrawing.js.
import { dom } from '../ui/dom.js';
import { Plate, StageBar } from '../ui/stage.js';
import { LIGHT, control } from '../ui/layout.js';
import { runeSvg } from '../../../engine/src/feats/runes.js';

// The runes of the marks, as SVG made from the constant rune table only.
export function runeIcon(key, colour, className = 'mw-gr-rune') {
  const el = dom(`span.${className}`, { 'aria-hidden': 'true' });
  el.innerHTML = runeSvg(key, colour);
  return el;
}

// An element laid at `rect` of the 640 × 480 stage, over its depth.
export function placeAt(el, [left, top, width, height], zIndex) {
  Object.assign(el.style, { position: 'absolute', left: `${left}px`, top: `${top}px`, width: `${width}px`, height: `${height}px`, zIndex });
  return el;
}

export class GrimoireLayer {
  // parts: model, host, extras, act (action, arg), shelf (FigureShelf),
  // strip (another player's join strip, or undefined).
  constructor({ model, host, extras, act, shelf, strip }) {
    Object.assign(this, { model, host, extras, act, shelf, strip });
    this.opened = undefined;
    this.dyn = undefined;
    this.runes = [];
    // The mages' figure index, once it has come.
    this.figures = undefined;
    // Fields kept across redraws, so that typing keeps the focus.
    this.persist = {};
    // The appearance preview's walking mage: its image and walk are kept
    // from draw to draw while the same figure is shown.
    this.preview = { walk: undefined, key: undefined };
  }

  text(at, content, options = {}) {
    const t = this.opened.stage.text(at, content, { size: 11, colour: LIGHT, ...options });
    this.dyn.appendChild(t);
    return t;
  }

  plate(action, rect, options = {}) {
    const spec = control(this.opened.layout, action) ?? { id: options.blank ?? 'plate', hitRect: rect };
    const p = new Plate(this.opened.art, this.dyn, {
      spec, kind: spec.states ? 'art' : 'blank', at: rect, label: options.label ?? '', title: options.title ?? '',
      className: options.className, role: options.role, onClick: () => this.act(action),
    });
    p.el.dataset.control = action;
    p.disabled = Boolean(options.disabled);
    p.selected = Boolean(options.selected);
    if (options.sub) p.sub = options.sub;
    if (options.name) p.el.setAttribute('aria-label', options.name);
    return p;
  }

  chip(action, rect, options) {
    return this.plate(action, rect, { ...options, role: 'radio' });
  }

  bar(rect, fraction, label, name) {
    const b = new StageBar(this.opened.art, this.dyn, null, 22, rect, name);
    b.set(fraction, label);
    return b;
  }

  box(rect, className, depth = 35) {
    const b = placeAt(dom('div', { class: className }), rect, String(depth * 10));
    this.dyn.appendChild(b);
    return b;
  }

  // A field that lives outside the redrawn layer, on the stage's canvas.
  field(el, rect) {
    if (!el.isConnected) this.opened.stage.canvas.appendChild(placeAt(el, rect, '400'));
    return el;
  }

  socketPlate(s, action, rect) {
    const p = this.plate(action, rect, {
      blank: 'socket', label: s.empty ? '' : s.name, sub: s.sub, title: s.title, selected: s.armed, disabled: s.disabled,
      className: `mw-gr-socket${s.long ? ' long' : ''}${s.empty ? ' empty' : ''}`,
    });
    if (!s.empty) {
      p.runes = this.runes;
      p.rune = s.rune;
      p.el.style.setProperty('--mw-school', s.colour);
    }
    return p;
  }

  // A mage figure into `img`, once it is made.
  figure(img, mageId, view, tone, titleText, palette = 'neutral') {
    img.title = titleText ?? '';
    img.setAttribute('aria-label', titleText ?? '');
    const made = this.shelf.figure(mageId, view, tone, palette);
    if (!made) return;
    img.src = made.url;
    img.classList.toggle('mirror', Boolean(made.mirror));
  }

  stopPreview() {
    this.preview.walk?.stop();
    this.preview = { walk: undefined, key: undefined };
  }
}
