// The painted results dialog: the results host's view of a match end drawn
// on the "results" screen art. It draws only with art already loaded (the
// arena's entry preloads it), so the host can answer at once; without it
// the caller shows the plain panel. Every name goes in as text.

import { dom } from '../../ui/dom.js';
import { loadedScreenArt } from '../../screenArt.js';
import { Plate, Stage, artImage, scrollBox } from '../../ui/stage.js';
import { control, rectOf, textAt, usableLayout } from '../../ui/layout.js';
import { resultTexts as T } from './resultsTable.js';

const byId = (layout, id) => (layout.text ?? []).find((t) => t?.id === id);

function put(stage, layout, id, text, className) {
  const item = byId(layout, id);
  if (!item?.anchor || !text) return undefined;
  return stage.text(item.anchor, text, {
    className, align: 'mm', size: item.size ?? 11, colour: item.color ?? item.colour, maxWidth: 520, z: 45,
  });
}

function rowsTable(view) {
  const body = (view.rows ?? []).map((r, i) => dom('tr', { class: [r.me ? 'me' : '', r.bot ? 'bot' : ''].join(' ').trim() || undefined },
    dom('td', {}, String(i + 1)), dom('td', { class: r.team > 0 ? `t${r.team}` : undefined }, r.name), dom('td', {}, r.order),
    dom('td', {}, String(r.score ?? 0)), dom('td', {}, String(r.kills ?? 0)), dom('td', {}, String(r.deaths ?? 0))));
  const heads = dom('thead', {}, dom('tr', {}, T.rollHeads.map((h) => dom('th', { scope: 'col' }, h))));
  return dom('table.mw-res-table', {}, heads, dom('tbody', {}, body));
}

// view: the results host's view (caption, summary, you, gapNote, rows,
// feats, fun, nextAt, now, hasStay); actions: {tavern, stay, share}. Gives
// {el, dispose}, or nothing without the art.
export function showResultsDialog(view, actions = {}, { art = loadedScreenArt('results') } = {}) {
  if (!art || !usableLayout(art.layout) || !view) return undefined;
  const layout = art.layout;
  const stage = new Stage(art, 'mw-results-dialog');
  for (const layer of layout.layers) {
    if (!layer || layer.kind === 'control') continue;
    const at = rectOf(layer.rect);
    stage.image(artImage(art, layer.file), layer.z ?? 10, `mw-layer-${layer.kind}`, at ? [at[0], at[1]] : undefined);
  }
  stage.root.setAttribute('role', 'dialog');
  stage.root.setAttribute('aria-label', view.caption ?? '');
  put(stage, layout, 'caption', view.caption, 'res-title');
  put(stage, layout, 'summary', view.summary, 'res-sub');
  put(stage, layout, 'you', view.you, 'res-you');
  put(stage, layout, 'note', view.gapNote, 'res-note');
  const box = scrollBox(stage, layout.slots?.rows ?? [64, 134, 512, 232], 'mw-res-rows');
  box.append(rowsTable(view));
  if (view.feats?.length) box.append(dom('ul.mw-res-feats', {}, view.feats.map((f) => dom('li', {}, `${f.name}: ${f.text}`))));
  if (view.fun) {
    if (view.fun.match?.length) box.append(dom('ol.mw-res-fun', {}, view.fun.match.map((line) => dom('li', {}, line))));
    if (view.fun.event?.length) box.append(dom('div', {}, T.funEvent(view.fun.eventTitle ?? '')), dom('ol.mw-res-fun', {}, view.fun.event.map((line) => dom('li', {}, line))));
  }
  if (view.nextAt) {
    const s = Math.max(0, Math.ceil((view.nextAt - (view.now ?? Date.now())) / 1000));
    const at = layout.slots?.next ?? textAt(layout, 320, 420)?.anchor ?? [320, 420];
    stage.text(at, s > 0 ? T.nextIn(s) : T.nextStarting, { className: 'res-next', align: 'mm', size: 11, z: 45 });
  }
  const plates = [];
  for (const [id, run] of [['share', actions.share], ['tavern', actions.tavern], ['stay', actions.stay]]) {
    const spec = control(layout, id);
    if (!spec || (id === 'share' && !run)) continue;
    plates.push(new Plate(art, stage.canvas, { spec, kind: 'art', label: spec.label, className: `res-${id}`, onClick: () => run?.() }));
  }
  for (const type of ['pointerdown', 'mousedown', 'click', 'wheel', 'contextmenu']) stage.root.addEventListener(type, (e) => e.stopPropagation());
  plates[plates.length - 1]?.el.focus?.();
  return { el: stage.root, dispose: () => stage.dispose() };
}
