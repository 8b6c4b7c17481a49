// The hall art's own view filters and page arrows, worn by the Hall,
// calendar and leaderboard pages; older art without them gets the plain
// blank plates at the usual places.
import { Plate } from '../ui/stage.js';
import { control, numberedControls } from '../ui/layout.js';
import { button } from '../seasons/seasonScreens.js';

// One plate per view, on the art's "filter-N" controls when it has one for
// every view (a partial set would mix two looks); `fallback` (i) places the
// plain ones. The plates carry the view names: the art's are wordless.
export function viewPlates(opened, cls, views, fallback, choose) {
  const filters = numberedControls(opened.layout, 'filter').filter((c) => Array.isArray(c.hitRect));
  const painted = filters.length >= views.length;
  return views.map((v, i) => {
    const plate = painted
      ? new Plate(opened.art, opened.stage.canvas, { spec: filters[i], label: v.label, title: v.title, onClick: () => choose(v.id), className: `mw-hall-button ${cls}` })
      : button(opened, cls, v.label, fallback(i), () => choose(v.id), v.title);
    plate.el.dataset.view = v.id;
    return plate;
  });
}

// The "previous" or "next" page control of the art, drawn from its own
// looks; else a plain plate with `label`.
export function pagePlate(opened, id, cls, label, rect, onClick) {
  const spec = control(opened.layout, id);
  if (!Array.isArray(spec?.hitRect) || !spec.states?.rest?.full) return button(opened, cls, label, rect, onClick);
  const plate = new Plate(opened.art, opened.stage.canvas, { spec, kind: 'art', onClick, className: `mw-hall-button ${cls}` });
  if (!spec.label) plate.el.setAttribute('aria-label', label);
  return plate;
}
