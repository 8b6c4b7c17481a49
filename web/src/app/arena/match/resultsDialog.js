// The painted results dialog: the results host's view of a match end drawn
// on the "results" screen art. It draws only with art already loaded (the
// arena's entry preloads it), so the host can answer at once; without it
// the caller shows the plain panel. Every name goes in as text.

import { dom } from '../../ui/dom.js';
import { fitText } from '../../ui/fitText.js';
import { currentOrderBanners, loadedScreenArt } from '../../services/screenArt.js';
import { Plate, Stage, artImage, scrollBox } from '../../ui/stage.js';
import { control, rectOf, textAt, usableLayout } from '../../ui/layout.js';
import { byStanding } from './matchStatus.js';
import { resultTexts as T, paintedResults as P } from './resultsTable.js';

const BANNER_RECT = [22, 62, 132, 282];
const ROWS_RECT = [180, 122.5, 434, 149];
const ROW_H = 29;
const SHARE_RECT = [14, 432, 152, 29];
const NEXT_EVERY_MS = 500;

// The texts placed by their anchors, with the widths they may take and the
// share of their size they may shrink to.
const SLOTS = Object.freeze({
  caption: { at: [88, 362], maxWidth: 148, floor: 0.7, weight: 600, align: 'mm', size: 13 },
  summary: { at: [184, 78], maxWidth: 430, floor: 0.75, align: 'lm', size: 12 },
  you: { at: [610, 326], maxWidth: 200, floor: 0.8, align: 'rm', size: 10 },
  note: { at: [610, 340], maxWidth: 220, floor: 0.7, align: 'rm', size: 8 },
  next: { at: [88, 392], align: 'mm', size: 11 },
});

const grouped = (n) => (Number(n) || 0).toLocaleString();
const num = (n) => Number(n) || 0;

// A text at its anchor, styled by the layout's slot there when it has one.
function put(stage, layout, at, text, className, { size = 11, align = 'lm', maxWidth, weight, anchor = at } = {}) {
  const slot = textAt(layout, at[0], at[1]);
  const el = stage.text(anchor, text, {
    className,
    align: slot?.align ?? align,
    size: slot?.size ?? size,
    colour: slot?.color ?? slot?.colour,
    maxWidth,
    weight,
    z: 45,
  });
  if (maxWidth) Object.assign(el.style, { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'clip' });
  return el;
}

function fitted(stage, layout, slot, text, className, extra = {}) {
  if (!text) return undefined;
  const el = put(stage, layout, slot.at, text, className, { ...slot, ...extra });
  if (slot.maxWidth) fitText(el, slot.floor);
  return el;
}


function rowsTable(view) {
  const rows = [...(view.rows ?? [])].sort(byStanding);
  const body = rows.map((r, i) => dom('tr', {
    class: [r.me ? 'me' : '', r.bot ? 'bot' : ''].join(' ').trim() || undefined,
    title: P.rowTitle(i + 1, r.name, r.bot, grouped(r.score), num(r.kills), num(r.deaths)),
  },
  dom('td.res-name', {}, r.name), dom('td.res-order', { class: r.team > 0 ? `t${r.team}` : undefined }, r.order),
  dom('td.res-score', {}, grouped(r.score)), dom('td.res-kd', {}, P.kd(num(r.kills), num(r.deaths)))));
  return dom('table.mw-res-table', {}, dom('tbody', {}, body));
}

// The lower box: the fun experience when there is some, else the feats.
function lowerBox(view) {
  const lines = [];
  let title;
  if (view.fun) {
    title = P.funBox;
    lines.push(P.funMatch + (view.fun.match?.length ? view.fun.match.join(' · ') : P.funNone));
    if (view.fun.event?.length) lines.push(P.funEvent(view.fun.eventTitle ?? '') + view.fun.event.join(' · '));
  } else {
    title = P.featsBox;
    const feats = view.feats ?? [];
    if (feats.length) for (const f of feats) lines.push(P.feat(f.name, f.text));
    else lines.push(P.noFeats);
  }
  return dom('section.mw-res-lower', { 'aria-label': title },
    dom('div.mw-res-lower-title', {}, title), ...lines.map((line) => dom('div.mw-res-lower-line', {}, line)));
}

// The winning order's banner fitted into its rectangle, standing on its foot.
function banner(stage, winner, rect) {
  const art = winner > 0 ? currentOrderBanners()?.get(winner) : undefined;
  const size = Array.isArray(art?.size) ? art.size : [art?.size?.width ?? art?.size?.w, art?.size?.height ?? art?.size?.h];
  if (!art?.url || !(size[0] > 0) || !(size[1] > 0)) return false;
  const scale = Math.min(rect[2] / size[0], rect[3] / size[1]);
  const w = size[0] * scale;
  const h = size[1] * scale;
  stage.image({ url: art.url, rect: [rect[0] + (rect[2] - w) / 2, rect[1] + rect[3] - h, w, h] }, 20, 'mw-res-banner');
  return true;
}

function nextText(view, now) {
  const s = Math.max(0, Math.ceil((view.nextAt - now) / 1000));
  return s > 0 ? T.nextIn(s) : P.nextStarting;
}

// view: the results host's view (heading, winner, caption, summary, you,
// gapNote, rows, feats, fun, nextAt, hasStay); actions: {tavern, stay,
// yourStay?, share?}. Gives {el, dispose}, or nothing without the art.
export function showResultsDialog(view, actions = {}, { art = loadedScreenArt('results') } = {}) {
  if (!art || !usableLayout(art.layout) || !view) return undefined;
  const layout = art.layout;
  const bannerRect = rectOf(layout.slots?.banner) ?? BANNER_RECT;
  const stage = new Stage(art, 'mw-results-dialog');
  for (const layer of layout.layers) {
    if (!layer || layer.kind === 'control' || layer.kind === 'banner') continue;
    const at = rectOf(layer.rect);
    stage.image(artImage(art, layer.file), layer.z ?? 10, `mw-layer-${layer.kind}`, at ? [at[0], at[1]] : undefined);
  }
  stage.root.setAttribute('role', 'dialog');
  stage.root.setAttribute('aria-label', P.label);
  const heading = (layout.text ?? []).find((t) => t?.id === 'heading');
  if (heading?.anchor) put(stage, layout, heading.anchor, view.heading || P.heading, 'res-heading', { align: 'mm', size: 16 });

  // Without a banner the caption stands in the banner's place.
  const captionAt = banner(stage, num(view.winner), bannerRect) ? SLOTS.caption.at : [bannerRect[0] + bannerRect[2] / 2, bannerRect[1] + bannerRect[3] / 2];
  fitted(stage, layout, SLOTS.caption, view.caption, 'res-title', { anchor: captionAt });
  fitted(stage, layout, SLOTS.summary, view.summary, 'res-sub');
  for (const [head, x] of P.heads) put(stage, layout, [x, P.headY], head, 'res-head', { size: 11 });

  const rows = scrollBox(stage, ROWS_RECT, 'mw-res-rows');
  rows.style.setProperty('--mw-res-row', `${ROW_H}px`);
  rows.append(rowsTable(view));

  fitted(stage, layout, SLOTS.you, view.you, 'res-you');
  const note = fitted(stage, layout, SLOTS.note, view.gapNote, 'res-note');
  if (note) note.title = view.gapNote;
  stage.put(lowerBox(view), view.gapNote ? [186, 350, 428, 52] : [186, 338, 428, 64], 45);

  let timer;
  if (view.nextAt) {
    // The view's clock (`now`) runs on with the page's.
    const skew = (view.now ?? Date.now()) - Date.now();
    const next = put(stage, layout, SLOTS.next.at, nextText(view, Date.now() + skew), 'mw-res-next', SLOTS.next);
    timer = setInterval(() => {
      const text = nextText(view, Date.now() + skew);
      if (next.textContent !== text) next.textContent = text;
    }, NEXT_EVERY_MS);
  }

  const plate = (id, run, options = {}) => {
    const spec = control(layout, id);
    if (!spec) return undefined;
    return new Plate(art, stage.canvas, { spec, kind: 'art', label: spec.label, className: `res-${id}`, onClick: () => run(), ...options });
  };
  // Made left to right, so that Tab walks them in the order they stand.
  if (actions.share) {
    new Plate(art, stage.canvas, {
      spec: { id: 'share' }, at: SHARE_RECT, kind: 'blank', label: P.share, size: 11, title: T.shareTitle, className: 'res-share', onClick: () => actions.share(),
    });
  }
  const canStay = Boolean(view.hasStay && actions.yourStay);
  plate('your-stay', actions.yourStay, { disabled: !canStay, title: canStay ? P.stayTitle : P.noStayTitle });
  plate('back-tavern', actions.tavern);
  const back = plate('back', actions.stay, { title: P.backTitle });

  for (const type of ['pointerdown', 'mousedown', 'click', 'wheel', 'contextmenu']) stage.root.addEventListener(type, (e) => e.stopPropagation());
  // Escape is the arena's own key: it closes the results as "back" does.
  // The host puts the dialog on the page once it has it back: "back" takes
  // the focus then.
  if (back) queueMicrotask(() => back.el.focus());
  return {
    el: stage.root,
    dispose: () => {
      clearInterval(timer);
      stage.dispose();
    },
  };
}
