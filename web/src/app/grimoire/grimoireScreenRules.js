// The painted Grimoire's own rules, apart from its drawing: which key does
// what on which tab, where the picker's cards stand, what a feat tile shows
// at each size, and the mage figures kept from draw to draw.
import { TABS } from './grimoireTable.js';

// What a key does on `tab`: undefined when the screen leaves it alone,
// `{}` when a field keeps it, else `{ step }` (the next or previous tab) or
// `{ action }` (a press). `control` is the focused control's name.
export function grimoireKey({ key, ctrlKey = false, altKey = false, metaKey = false, field = false, control = '' }, tab) {
  if (field) return {};
  if (ctrlKey && (key === 'PageDown' || key === 'PageUp')) return { step: key === 'PageDown' ? 1 : -1 };
  if (/^[1-6]$/.test(key) && !ctrlKey && !altKey && !metaKey) return { action: `tab-${TABS[Number(key) - 1]}` };
  const socket = /^socket-(\d+)$/.exec(control);
  if (socket && tab === 'spells' && (key === 'Delete' || key === 'Backspace')) return { action: `empty-${socket[1]}` };
  if (tab === 'appearance' && [',', '<', '.', '>'].includes(key)) return { action: key === ',' || key === '<' ? 'rotate-left' : 'rotate-right' };
  return undefined;
}

// The picker's `n` cards side by side in `rect`, at least 56 wide with a
// gap of 4 to 8 between them.
export function cardRects([x, y, width, height], n) {
  const count = n || 1;
  const gap = Math.max(4, Math.min(8, (width - count * 56) / Math.max(1, count - 1)));
  const each = (width - gap * (count - 1)) / count;
  return Array.from({ length: n }, (_, i) => [x + i * (each + gap), y, each, height]);
}

// The parts of a feat tile at size "s", "m" or "l": small tiles carry the
// name under the mark, medium ones no bar, large ones the description.
export function tileParts(size, hasBar) {
  return {
    name: size !== 's',
    state: size !== 's',
    text: size === 'l',
    under: size === 's',
    bar: Boolean(hasBar) && size !== 'm',
  };
}

// A tier's pips: one to five.
export const tierPips = (tier) => Math.max(1, Math.min(5, Number(tier) || 1));

// The mage figures already made, one per mage, view, tone and palette.
// `make(mage, view, tone, palette)` gives a promise of `{ url, mirror }`;
// `ready` is told when a figure with a picture arrives. Until the figure
// index is there (`make` undefined) nothing is asked.
export class FigureShelf {
  constructor(ready) {
    this.ready = ready;
    this.make = undefined;
    this.kept = new Map();
  }

  // The figure when it is made; else undefined, after asking for it once.
  figure(mage, view, tone, palette = 'neutral') {
    const key = `${mage}|${view}|${tone ?? ''}|${palette}`;
    const kept = this.kept.get(key);
    if (kept && kept !== 'pending') return kept;
    if (kept === 'pending' || !this.make) return undefined;
    this.kept.set(key, 'pending');
    this.make(mage, view, tone, palette).then((v) => {
      this.kept.set(key, v?.url ? v : { url: '' });
      if (v?.url) this.ready();
    }, () => this.kept.set(key, { url: '' }));
    return undefined;
  }
}
