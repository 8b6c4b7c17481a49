// The painted Sanctum's alcoves: each one's state layers, hover label,
// figure, two lines and hit area, drawn from SanctumChoice's `alcove`.
import { dom } from '../ui/dom.js';
import { artImage } from '../ui/stage.js';
import { pointOf, rectOf } from '../ui/layout.js';
import { fitFirst } from '../ui/fitText.js';
import { alcoveWords, placeholderFile, placeholderKey } from '../character/spells/slotRules.js';
import { sanctumTexts as T } from '../character/sanctumTable.js';
import { showPortrait } from '../../../engine/src/art/portraits.js';

const byName = (value, key) => (value && typeof value === 'object' ? value[key] : value);
const stateFile = (state) => (typeof state === 'string' ? state : state?.full);

// One alcove from its spec; `on` gives hover (i, bool), press (i) and
// enter (i), its double press.
export function makeAlcove({ stage, art, layout }, spec, i, on) {
  const states = {};
  for (const name of ['empty', 'hover', 'selected']) {
    states[name] = stage.image(artImage(art, stateFile(spec.states?.[name])), 20, `mw-alcove-${name}`);
  }
  const hoverLayer = (layout.layers ?? []).find((l) => l?.kind === 'hover-label' && String(l.file ?? '').includes(`slot-${spec.id}-`));
  const hoverLabel = hoverLayer ? stage.image(artImage(art, hoverLayer.file), 55, 'mw-alcove-hover-label', rectOf(hoverLayer.rect)?.slice(0, 2)) : null;
  const cell = spec.characterCellLogical ?? [96, 128];
  const anchor = pointOf(spec.characterCellAnchorLogical) ?? { x: cell[0] / 2, y: cell[1] };
  const scale = Number(spec.characterScale) || 1;
  const stand = pointOf(spec.characterAnchor) ?? { x: 0, y: 0 };
  const figure = dom('img.mw-alcove-figure', { alt: '', draggable: 'false' });
  figure.style.pointerEvents = 'none';
  stage.put(figure, [stand.x - anchor.x * scale, stand.y - anchor.y * scale, cell[0] * scale, cell[1] * scale], 30);
  const text = (key, className) => {
    const el = stage.text(spec.labelAnchors?.[key] ?? [0, 0], '', {
      size: byName(spec.labelFontSize, key) ?? 11, colour: spec.textColour ?? undefined, align: 'mm', className,
    });
    const width = byName(spec.textMaxWidth, key);
    if (width) Object.assign(el.style, { width: `${width}px`, whiteSpace: 'nowrap', overflow: 'hidden' });
    return el;
  };
  const name = text('name', 'mw-alcove-name');
  const line = text('classLevel', 'mw-alcove-line');
  const hit = stage.hit(spec.hitRect, spec.hoverLabel || T.characterN(i + 1), 60, 'mw-alcove-hit');
  hit.dataset.alcove = String(i);
  const enterHover = () => on.hover(i, true);
  const leaveHover = () => on.hover(i, false);
  hit.addEventListener('pointerenter', enterHover);
  hit.addEventListener('focus', enterHover);
  hit.addEventListener('pointerleave', leaveHover);
  hit.addEventListener('blur', leaveHover);
  hit.addEventListener('click', () => on.press(i));
  hit.addEventListener('dblclick', () => on.enter(i));
  return { spec, states, hoverLabel, figure, name, line, hit, fontSizes: { name: byName(spec.labelFontSize, 'name') ?? 11, line: byName(spec.labelFontSize, 'classLevel') ?? 11 } };
}

// Draws alcove `a` as `view` (SanctumChoice's `alcove`) says.
export function drawAlcove(a, { slot, sealed, d, hovered, selected }, { art, seasonLine }) {
  const show = (el, on) => { if (el) el.style.display = on ? '' : 'none'; };
  show(a.states.empty, !d);
  show(a.states.hover, hovered && !selected);
  show(a.states.selected, selected);
  show(a.hoverLabel, hovered);
  a.hit.classList.toggle('selected', selected);
  a.hit.setAttribute('aria-pressed', selected ? 'true' : 'false');

  let url;
  if (d && !d.figurePending) url = d.figureUrl ?? artImage(art, placeholderFile(placeholderKey(d, slot)))?.url;
  if (url) {
    // An HD portrait is marked as such.
    showPortrait(a.figure, { url, hd: url === d.figureUrl && d.figureHd });
    a.figure.hidden = false;
  } else {
    a.figure.removeAttribute('src');
    a.figure.hidden = true;
  }
  a.figure.classList.toggle('locked', Boolean(d?.locked));

  const words = alcoveWords(d, { slot, sealed, seasonLine });
  fitFirst(a.name, [words.name], a.fontSizes.name, 0.75);
  fitFirst(a.line, words.lines, a.fontSizes.line, 0.8);
  a.hit.setAttribute('aria-label', words.label);
  if (words.title) a.hit.title = words.title;
  else a.hit.removeAttribute('title');
  a.hit.classList.toggle('sealed', sealed);
}
