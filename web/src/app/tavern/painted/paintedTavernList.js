// The painted tavern's list of arenas: its rows, their previews beside the
// list and the touch hold that shows one. It draws the model's rows; a
// choice goes to the page's `select` and `enter`.
import { dom, setAttr, setText } from '../../ui/dom.js';
import { artImage } from '../../ui/stage.js';
import { control } from '../../ui/layout.js';
import { previewPlace } from './paintedTavernRules.js';
import { PREVIEW, tavernTexts as T } from './paintedTavernTable.js';

export const HEAD_IDS = ['name', 'mode', 'players', 'time'];

// The name cell's parts for a row: tags and words, as text nodes.
function nameCell(row) {
  const cell = dom('span.mw-tv-cell.mw-tv-name');
  const guard = () => {
    if (row.guard) cell.append(dom('span.mw-tv-guard', { class: row.guard.out ? 'out' : undefined, title: row.guard.tip }, row.guard.text), ' ');
  };
  if (row.playerMade) {
    cell.append(dom('span.mw-tv-tag.mw-tv-made', { title: T.playerMadeTitle }, T.playerMade), ' ');
    guard();
    cell.append(row.name, T.by(row.playerMade.by, !row.playerMade.botsOn));
  } else if (row.mapNo) {
    guard();
    cell.append(`${row.mapNo} `, row.name, dom('span.mw-tv-tag.mw-tv-new', { title: T.newMapTitle }, T.newMap));
  } else {
    guard();
    cell.append(row.name);
  }
  return cell;
}

// The hovered, focused or held row's picture, in window pixels beside the
// list.
function rowPreview(root, list, rowEls, rowsNow) {
  const preview = dom('figure.mw-tv-preview', { hidden: true, 'aria-hidden': 'true' },
    dom('img', { width: String(PREVIEW.width), height: String(PREVIEW.height), alt: '' }), dom('figcaption'));
  Object.assign(preview.style, { position: 'fixed', margin: '0', zIndex: '900', pointerEvents: 'none', width: `${PREVIEW.width}px` });
  root.appendChild(preview);
  const shown = { for: undefined, timer: undefined };
  function place() {
    const item = rowEls.get(shown.for);
    if (!item || preview.hidden) return;
    const r = item.el.getBoundingClientRect();
    const l = list.getBoundingClientRect();
    const size = { width: PREVIEW.width, height: preview.offsetHeight || PREVIEW.height };
    const at = previewPlace({ x: r.left, y: r.top, width: r.width, height: r.height }, { x: l.left, y: l.top, width: l.width, height: l.height },
      size, { width: globalThis.innerWidth, height: globalThis.innerHeight });
    Object.assign(preview.style, { left: `${at.x}px`, top: `${at.y}px` });
    preview.dataset.side = at.side;
  }
  function hide() {
    shown.for = undefined;
    preview.hidden = true;
    clearTimeout(shown.timer);
  }
  // The row stays asked for while its picture is still to come: the list's
  // next draw, once the previews index is in, shows it.
  function show(id) {
    if (!rowEls.has(id)) {
      hide();
      return;
    }
    shown.for = id;
    const picture = rowsNow().find((r) => r.row.id === id)?.row.preview;
    if (!picture?.src) {
      preview.hidden = true;
      return;
    }
    const img = preview.firstChild;
    // Only the previews index's own addresses reach the picture.
    if (img.getAttribute('src') !== picture.src) img.src = picture.src;
    if (preview.lastChild.textContent !== picture.label) preview.lastChild.textContent = picture.label;
    preview.hidden = false;
    place();
  }
  // For a while, after a touch held still.
  function showHeld(id) {
    show(id);
    clearTimeout(shown.timer);
    shown.timer = setTimeout(hide, PREVIEW.showMs);
  }
  list.addEventListener('scroll', () => hide(), { passive: true });
  return { show, showHeld, hide, get for() { return shown.for; } };
}

// A touch held still on a row calls `held` and swallows the click and the
// context menu that follow it.
function touchHolds(held) {
  let swallow = false;
  const swallowClick = (e) => {
    if (!swallow) return false;
    swallow = false;
    e.preventDefault();
    return true;
  };
  function watch(el, id) {
    let timer;
    let start;
    const cancel = () => { clearTimeout(timer); timer = undefined; };
    el.addEventListener('pointerdown', (e) => {
      if (e.pointerType !== 'touch') return;
      start = { x: e.clientX, y: e.clientY };
      swallow = false;
      cancel();
      timer = setTimeout(() => {
        timer = undefined;
        swallow = true;
        held(id);
      }, PREVIEW.holdMs);
    });
    el.addEventListener('pointermove', (e) => {
      if (timer && start && Math.hypot(e.clientX - start.x, e.clientY - start.y) >= PREVIEW.holdMove) cancel();
    });
    el.addEventListener('pointerup', cancel);
    el.addEventListener('pointercancel', cancel);
    el.addEventListener('contextmenu', (e) => {
      if (swallow) e.preventDefault();
    });
  }
  return { watch, swallowClick };
}

// place: stage, art, layout, root, model; lay: geometry, joins, area,
// headX, joinRight, box; page: select (id), enter (), entering ().
export function tavernList({ stage, art, layout, root, model }, { geometry, joins, area, headX, joinRight, box }, page) {
  const list = dom('div.mw-tv-list', { role: 'listbox', 'aria-label': T.list, tabindex: '-1', class: geometry.dense ? 'mw-dense' : undefined });
  Object.assign(list.style, { overflowY: 'auto', overflowX: 'hidden' });
  stage.put(list, box.rect, 42);
  let rows = [];
  let shownIds = '';
  const rowEls = new Map();
  const relative = (x) => x - area[0];
  const preview = rowPreview(root, list, rowEls, () => rows);
  const holds = touchHolds((id) => preview.showHeld(id));

  function joinElement(row) {
    // The pointer's shortcut: select and enter at once. The row is the one
    // control (keys select it, the Enter plate enters), so Join is no
    // control of its own inside it.
    const join = dom('span.mw-tv-join', { 'aria-hidden': 'true' }, geometry.join.art ? '' : T.join);
    const joinAt = geometry.join.art ? joins[0][0] - area[0] : joinRight - area[0] - geometry.join.width;
    Object.assign(join.style, {
      position: 'absolute', left: `${joinAt}px`, top: `${geometry.join.art ? geometry.join.offset : 1}px`,
      width: `${geometry.join.width}px`, height: `${geometry.join.height}px`, fontSize: `${geometry.join.size ?? geometry.cellSize}px`,
    });
    if (geometry.join.art) {
      const look = artImage(art, control(layout, 'join-1')?.states?.rest?.full);
      if (look) Object.assign(join.style, { backgroundImage: `url("${look.url}")`, backgroundSize: '100% 100%' });
    }
    join.addEventListener('click', (e) => {
      e.stopPropagation();
      if (holds.swallowClick(e) || join.classList.contains('off')) return;
      page.select(row.id);
      page.enter();
    });
    return join;
  }

  function rowElement(entry) {
    const { row } = entry;
    const el = dom('div.mw-tv-row', { role: 'option', tabindex: '-1', 'data-arena': String(row.id) });
    el.style.height = `${geometry.rowHeight}px`;
    el.style.fontSize = `${geometry.cellSize}px`;
    const join = joinElement(row);
    el.addEventListener('click', (e) => {
      if (holds.swallowClick(e)) return;
      page.select(row.id);
    });
    el.addEventListener('keydown', (e) => {
      if (e.target !== el || (e.key !== 'Enter' && e.key !== ' ')) return;
      e.preventDefault();
      page.select(row.id);
    });
    el.addEventListener('pointerenter', (e) => { if (e.pointerType === 'mouse') preview.show(row.id); });
    const hideOwn = () => { if (preview.for === row.id) preview.hide(); };
    el.addEventListener('pointerleave', (e) => { if (e.pointerType === 'mouse') hideOwn(); });
    // Keyboard focus shows the preview; a tap's focus leaves it to the hold.
    el.addEventListener('focus', () => { if (el.matches(':focus-visible')) preview.show(row.id); });
    el.addEventListener('blur', hideOwn);
    holds.watch(el, row.id);
    const item = { el, join, drawn: '' };
    fillRow(item, entry);
    return item;
  }

  function fillRow(item, { row }) {
    // The list is redrawn every second: cells are made again only when what
    // they show has changed, and a match's clock, which changes every
    // second, writes only its own cell; a list at rest changes nothing.
    const drawn = JSON.stringify([row.name, row.playerMade, row.guard, row.mapNo, row.mode, row.players, row.max, row.level]);
    if (drawn !== item.drawn) {
      item.drawn = drawn;
      drawCells(item, row);
    }
    setText(item.time, row.time);
    setAttr(item.el, 'title', T.rowTitle(row.blocked, row.detail || row.name));
    item.el.classList.toggle('mw-god-arena', row.god);
    item.el.classList.toggle('mw-player-made', Boolean(row.playerMade));
    item.el.classList.toggle('mw-blocked', Boolean(row.blocked));
    setAttr(item.el, 'aria-disabled', row.blocked ? 'true' : null);
    const on = row.id === model.selected();
    item.el.classList.toggle('selected', on);
    setAttr(item.el, 'aria-selected', on ? 'true' : 'false');
    item.join.classList.toggle('off', page.entering());
  }

  function drawCells(item, row) {
    const cell = (id, text, title) => {
      const span = id === 'name' ? nameCell(row) : dom(`span.mw-tv-cell.mw-tv-${id}`, { title }, text);
      Object.assign(span.style, { position: 'absolute', left: `${relative(headX[id])}px`, top: '0', whiteSpace: 'nowrap', overflow: 'hidden' });
      return span;
    };
    const widths = { name: headX.mode - headX.name - 4, mode: headX.players - headX.mode - 4, players: headX.time - headX.players - 4 };
    item.time = cell('time', row.time);
    const cells = [
      cell('name'), cell('mode', row.mode), cell('players', T.players(row.players, row.max, row.level?.text), row.level?.title), item.time,
    ];
    cells.forEach((c, i) => {
      const w = widths[HEAD_IDS[i]];
      if (w) c.style.maxWidth = `${w}px`;
    });
    item.el.replaceChildren(...cells, item.join);
  }

  function draw() {
    rows = model.arenas() ?? [];
    const ids = rows.map((r) => r.row.id).join(',');
    if (ids !== shownIds) {
      shownIds = ids;
      rowEls.clear();
      list.replaceChildren(...rows.map((entry) => {
        const item = rowElement(entry);
        rowEls.set(entry.row.id, item);
        return item.el;
      }));
    } else {
      for (const entry of rows) {
        const item = rowEls.get(entry.row.id);
        if (item) fillRow(item, entry);
      }
    }
    if (preview.for !== undefined) preview.show(preview.for);
  }

  return {
    list,
    draw,
    hidePreview: () => preview.hide(),
    selectedEntry: () => rows.find((r) => r.row.id === model.selected()),
    selectedIndex: () => rows.findIndex((r) => r.row.id === model.selected()),
  };
}
