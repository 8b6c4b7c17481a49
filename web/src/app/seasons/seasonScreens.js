// The painted title chooser and Ranks & rewards, both on the "hall" art as
// modal stages over the current screen. Without that art neither opens: the
// opener logs why and answers false, and its caller offers the plain form.
import { dom, clear } from '../ui/dom.js';
import { Plate, openPaintedScreen, stageTitle } from '../ui/stage.js';
import { control } from '../ui/layout.js';
import { overlayStage } from '../ui/dialogs/overlay.js';
import { mageFigures } from '../services/screenArt.js';
import { mageFigureOf, rankFigures } from '../character/looks/rewardFigures.js';
import { progressBar } from '../ui/progressBar.js';
import { thousands } from '../../../engine/src/game/matches/arenaEvents.js';
import {
  autoTitle, defaultRanksPage, pastTitles, rankFilter, rankLong, rankRows, rankSummary, seasonText, shownTitle, titleRows,
} from '../character/seasonTexts.js';
import { RANKS_PER_PAGE, rankFilters, rewardTip, seasonTexts as T } from '../character/seasonsTable.js';

const ERROR_COLOUR = '#F2B8A8';

// Where a preview's tooltip goes on the stage: centred over the preview and
// kept inside the stage's width; above it when there is room, else below.
export function tipPosition([x, y, w, h]) {
  const { size, margin, gap, minTop, maxTop, stageWidth } = rewardTip;
  const left = Math.min(stageWidth - margin - size, Math.max(margin, x + w / 2 - size / 2));
  const above = y - gap - size;
  const top = above >= minTop ? above : Math.min(maxTop, y + h + gap);
  return { left, top };
}

// A labelled button on the hall's blank plate (a plain one where the art
// has no such plate).
export function button(opened, cls, label, rect, onClick, title) {
  return new Plate(opened.art, opened.stage.canvas, {
    spec: { id: 'back', hitRect: rect }, label, title, onClick, className: `mw-hall-button ${cls}`,
  });
}

// The way back: the art's own back control when it has one.
export function backButton(opened, cls, onClick) {
  const spec = control(opened.layout, 'back');
  if (!spec) return button(opened, cls, T.back, [520, 444, 100, 26], onClick, T.back);
  const plate = new Plate(opened.art, opened.stage.canvas, { spec, kind: 'art', title: T.back, onClick, className: `mw-hall-button ${cls}` });
  plate.el.setAttribute('aria-label', T.back);
  return plate;
}

// The "hall" art's screen of class `className` titled `title`; null without
// the art, `warning` logged. `options` go to openPaintedScreen.
export async function openHallStage(className, title, warning, options = {}) {
  const opened = await openPaintedScreen('hall', `mw-hall ${className}`, options);
  if (!opened) {
    console.warn(warning);
    return null;
  }
  stageTitle(opened.stage, opened.layout, title);
  return opened;
}

// host: quests () (a promise of a state), view (the state known now),
// choose (title, season) (nothing for the automatic title), onChosen
// (state), openRanks (view), onClose. Gives {close} or false without art.
export async function TitleChooser(host) {
  const opened = await openHallStage('mw-titles', T.chooserTitle, T.chooserArtMissing);
  if (!opened) return false;
  const { stage } = opened;
  let state = host.view ?? null;
  let saving = false;
  let closed = false;

  const head = stage.put(dom('p.mw-titles-head'), [40, 52, 560, 20]);
  stage.put(dom('p.mw-titles-note', null, T.chooserNote), [40, 72, 560, 18]);
  const list = stage.put(dom('div.mw-titles-list', { role: 'listbox', 'aria-label': T.titlesLabel }), [40, 94, 560, 300]);
  list.style.overflowY = 'auto';
  const status = stage.put(dom('p.mw-titles-status', { role: 'status' }), [40, 400, 560, 18]);
  const back = backButton(opened, 'mw-titles-back', () => page.close()).el;
  if (host.openRanks) {
    button(opened, 'mw-titles-ranks', T.ranksLink, [40, 444, 160, 26], () => {
      const view = state;
      page.close();
      host.openRanks(view);
    }, T.ranksLinkTitle);
  }

  const options = () => [...list.querySelectorAll('[role="option"]')];
  // Each option's choice, for Enter and Space: the stage's key handler runs
  // first and keeps keys from the rows' own listeners.
  const choosers = new WeakMap();

  function optionTitle(row) {
    if (row.kind === 'none') return T.showNone;
    if (row.kind === 'auto') return T.showAuto;
    return T.showTitle(row.title, row.season, row.rank);
  }

  async function choose(row, el) {
    if (saving) return;
    if (row.on) {
      page.close();
      return;
    }
    saving = true;
    for (const o of options()) o.setAttribute('aria-disabled', 'true');
    status.textContent = T.saving;
    status.style.color = '';
    try {
      const next = row.kind === 'auto' ? await host.choose() : await host.choose(row.title ?? '', row.season ?? 0);
      saving = false;
      host.onChosen?.(next);
      page.close();
    } catch (error) {
      saving = false;
      draw();
      status.textContent = error?.message ?? String(error);
      status.style.color = ERROR_COLOUR;
      const again = options().find((o) => o.dataset.key === el.dataset.key);
      again?.focus();
    }
  }

  function draw() {
    const shown = state ? shownTitle(state) : '';
    head.textContent = !state ? T.reading : shown ? T.shownNow(shown, autoTitle(state)) : T.noneShown;
    clear(list);
    if (!state) return;
    const rows = titleRows(state);
    rows.forEach((row) => {
      if (row.kind === 'heading') {
        list.append(dom('div.mw-titles-heading', { role: 'presentation' }, row.label));
        return;
      }
      const key = row.kind === 'title' ? `t${row.season}:${row.title}` : row.kind;
      const el = dom('div.mw-titles-row', {
        role: 'option', tabindex: '0', 'data-key': key, 'data-kind': row.kind, 'aria-selected': row.on ? 'true' : 'false',
        class: row.on ? 'current' : undefined, title: optionTitle(row),
      }, dom('span.mw-titles-label', null, row.label), row.tag ? dom('span.mw-titles-tag', null, row.tag) : null);
      el.addEventListener('click', () => choose(row, el));
      choosers.set(el, () => choose(row, el));
      list.append(el);
    });
    if (!rows.some((r) => r.kind === 'title')) list.append(dom('p.mw-titles-none', null, T.noneUnlocked));
  }

  function focusOn() {
    const all = options();
    (all.find((o) => o.getAttribute('aria-selected') === 'true') ?? all[0] ?? back).focus();
  }

  const keys = (e) => {
    const all = options();
    const inList = list.contains(e.target);
    if ((e.key === 'Enter' || e.key === ' ') && choosers.has(e.target)) {
      e.preventDefault();
      choosers.get(e.target)();
      return true;
    }
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      if (!all.length) return false;
      e.preventDefault();
      const at = all.indexOf(document.activeElement);
      const down = e.key === 'ArrowDown';
      const next = at < 0 ? (down ? 0 : all.length - 1) : Math.min(all.length - 1, Math.max(0, at + (down ? 1 : -1)));
      all[next].focus();
      return true;
    }
    if ((e.key === 'Home' || e.key === 'End') && (inList || e.target === document.body) && all.length) {
      e.preventDefault();
      (e.key === 'Home' ? all[0] : all[all.length - 1]).focus();
      return true;
    }
    return false;
  };

  const page = overlayStage(stage, {
    className: 'mw-titles-overlay',
    keys,
    onClose: () => {
      closed = true;
      host.onClose?.();
    },
  });
  document.body.appendChild(stage.root);
  draw();
  focusOn();
  const knew = Boolean(state);
  Promise.resolve(host.quests?.()).then((fresh) => {
    if (!fresh || closed || saving) return;
    // A redraw replaces the rows: a focus in the list stays on its row.
    const focused = list.contains(document.activeElement) ? document.activeElement.closest('[role="option"]')?.dataset.key : undefined;
    state = fresh;
    draw();
    const again = focused === undefined ? undefined : options().find((o) => o.dataset.key === focused);
    if (again) again.focus();
    else focusOn();
  }, (error) => {
    if (closed || knew) return;
    status.textContent = T.titlesUnavailable(error?.message ?? String(error));
    status.style.color = ERROR_COLOUR;
  });
  return { close: () => page.close(), get closed() { return closed; }, stage };
}

// options: view, ranks (false: no way to Ranks & rewards), onChosen,
// onClose, plain () (opens the plain form where the art is missing),
// gameFiles and cls () for the rewards' figures (see openRanksScreen).
export async function openTitleChooser(client, options = {}) {
  const opened = await TitleChooser({
    quests: () => client.questState(),
    view: options.view ?? client.quests,
    choose: (title, season) => client.questTitle(title, season),
    onChosen: options.onChosen,
    openRanks: options.ranks === false ? undefined : (view) => openRanksScreen(client, { view, plain: options.plain, gameFiles: options.gameFiles, cls: options.cls }),
    onClose: options.onClose,
  });
  if (!opened) options.plain?.();
  return opened;
}

// host: quests (), view, onClose, chooseTitle (state), lookFigure (look,
// big), skinFigure (skin, size), mageFigure (mage): the figure hooks give an
// element, or nothing while no such preview exists.
export async function RanksScreen(host) {
  const opened = await openHallStage('mw-ranks', T.ranksTitle, T.ranksArtMissing);
  if (!opened) return false;
  const { stage } = opened;
  let state = host.view ?? null;
  let filter = 'all';
  let page = null;
  let closed = false;
  let failed = '';
  let tipFor = null;

  const filterPlates = rankFilters.map((f, i) => button(opened, 'mw-ranks-filter', f.label, [46 + i * 112, 52, 106, 22], () => {
    filter = f.id;
    page = null;
    draw();
  }));
  filterPlates.forEach((b, i) => { b.el.dataset.filter = rankFilters[i].id; });
  const heads = [[40, 60], [100, 200], [300, 70], [370, 230]];
  T.columns.forEach((c, i) => stage.put(dom('span.mw-ranks-col', null, c), [heads[i][0], 78, heads[i][1], 16]));
  const rowsBox = stage.put(dom('div.mw-ranks-rows'), [40, 96, 560, 240]);
  const middle = stage.put(dom('p.mw-ranks-note'), [40, 200, 560, 20]);
  const pageText = stage.put(dom('span.mw-ranks-page'), [270, 340, 100, 18]);
  const prev = button(opened, 'mw-ranks-prev', T.previous, [234, 338, 32, 20], () => turn(-1), T.previousTitle);
  const next = button(opened, 'mw-ranks-next', T.next, [374, 338, 32, 20], () => turn(1), T.nextTitle);
  const season = stage.put(dom('p.mw-ranks-season'), [40, 362, 560, 16]);
  const past = stage.put(dom('p.mw-ranks-past'), [40, 378, 560, 16]);
  const you = stage.put(dom('div.mw-ranks-you'), [40, 396, 560, 34]);
  backButton(opened, 'mw-ranks-back', () => screen.close());
  if (host.chooseTitle) button(opened, 'mw-ranks-choose', T.chooseTitle, [40, 444, 120, 26], () => host.chooseTitle(state), T.chooseTitleTitle);
  const tip = stage.put(dom('div.mw-ranks-tip', { role: 'tooltip', hidden: true }), [0, 0, rewardTip.size, rewardTip.size], 80);

  function hideTip() {
    tip.hidden = true;
    tipFor = null;
  }

  function showTip(el, kind, reward) {
    const rect = JSON.parse(el.dataset.rect);
    const { left, top } = tipPosition(rect);
    tip.style.left = `${left}px`;
    tip.style.top = `${top}px`;
    clear(tip);
    const figure = kind === 'look' ? host.lookFigure?.(reward.look, true) : kind === 'skin' ? host.skinFigure?.(reward.skin, 56) : host.mageFigure?.(reward.mage);
    // append() would write a missing figure as the text "null".
    if (figure) tip.append(figure);
    tip.append(dom('b', null, reward.name), dom('span', null, kind === 'look' ? T.tipLook : kind === 'mage' ? T.tipMage : T.tipSkin));
    tip.hidden = false;
    tipFor = el;
  }

  // The previews of a row, lined up at the right end of its reward cell
  // (the reward names beside them give way).
  const PREVIEW_WIDTH = { look: 26, skin: 56, mage: 26 };
  const previewsWidth = (row) => {
    const widths = [...row.looks.map(() => PREVIEW_WIDTH.look), ...row.skins.map(() => PREVIEW_WIDTH.skin), ...row.mages.map(() => PREVIEW_WIDTH.mage)];
    return widths.length ? widths.reduce((a, b) => a + b, 0) + 4 * (widths.length - 1) : 0;
  };

  function previews(row, y) {
    const out = [];
    let x = 600 - previewsWidth(row);
    const add = (kind, reward, width) => {
      const rect = [x, y + 18, width, 18];
      const small = kind === 'look' ? host.lookFigure?.(reward.look, false) : kind === 'skin' ? host.skinFigure?.(reward.skin, 28) : host.mageFigure?.(reward.mage);
      const b = dom('button.mw-ranks-preview', { type: 'button', 'data-kind': kind, 'data-rect': JSON.stringify(rect), 'aria-label': reward.name }, small ?? null);
      // Placed in its row, which sits at the row's own top in the table.
      b.style.position = 'absolute';
      b.style.left = `${x - 40}px`;
      b.style.top = '18px';
      b.style.width = `${width}px`;
      b.style.height = '18px';
      b.addEventListener('mouseenter', () => showTip(b, kind, reward));
      b.addEventListener('focus', () => showTip(b, kind, reward));
      b.addEventListener('click', () => showTip(b, kind, reward));
      b.addEventListener('mouseleave', hideTip);
      b.addEventListener('blur', hideTip);
      out.push(b);
      x += width + 4;
    };
    for (const l of row.looks) add('look', l, PREVIEW_WIDTH.look);
    for (const s of row.skins) add('skin', s, PREVIEW_WIDTH.skin);
    for (const m of row.mages) add('mage', m, PREVIEW_WIDTH.mage);
    return out;
  }

  function draw() {
    hideTip();
    clear(rowsBox);
    for (const b of filterPlates) b.selected = b.el.dataset.filter === filter;
    if (!state) {
      middle.textContent = failed ? T.seasonUnavailable(failed) : T.readingSeason;
      pageText.textContent = '';
      prev.disabled = true;
      next.disabled = true;
      return;
    }
    const all = rankRows(state);
    const rows = rankFilter(all, filter);
    const pages = Math.max(1, Math.ceil(rows.length / RANKS_PER_PAGE));
    if (page === null) page = defaultRanksPage(rows);
    page = Math.min(pages - 1, Math.max(0, page));
    const shown = rows.slice(page * RANKS_PER_PAGE, (page + 1) * RANKS_PER_PAGE);
    shown.forEach((r, i) => {
      const y = 96 + i * 40;
      const line = dom('div.mw-ranks-row', {
        'data-rank': String(r.rank),
        class: [r.current ? 'current' : '', r.next ? 'next' : '', r.reached ? 'reached' : ''].filter(Boolean).join(' ') || undefined,
      },
      dom('span.mw-ranks-rank', { title: rankLong(r.rank, currentSeasonOf(r)) }, `R${r.rank}`),
      dom('span.mw-ranks-title', null, r.title),
      dom('span.mw-ranks-points', null, thousands(r.points)),
      dom('span.mw-ranks-reward', null, r.cell, r.second
        ? dom('span.mw-ranks-second', { title: r.second, style: `max-width:${Math.max(0, 224 - previewsWidth(r))}px` }, r.second)
        : null),
      previews(r, y));
      line.style.position = 'absolute';
      line.style.left = '0';
      line.style.top = `${i * 40}px`;
      rowsBox.append(line);
    });
    let empty = '';
    if (!all.length) empty = T.noRanks;
    else if (!shown.length) empty = filter === 'reached' ? T.emptyReached : filter === 'ahead' ? T.emptyAhead : T.emptyLooks;
    middle.textContent = empty;
    pageText.textContent = T.page(page + 1, pages);
    prev.disabled = page <= 0;
    next.disabled = page >= pages - 1;
    season.textContent = seasonText(state);
    const earned = pastTitles(state).map((p) => p.titleWithSeason);
    past.textContent = earned.length ? T.pastEarned(earned) : '';
    const sum = rankSummary(state);
    clear(you);
    you.append(dom('span', null, T.you(sum.now, sum.next)));
    if (state.ranks) you.append(progressBar(sum.progress, { label: sum.next }));
  }
  const currentSeasonOf = (r) => Number(String(r.title).match(/^S(\d+) · /)?.[1] ?? 0);

  function turn(by) {
    if (page === null) return;
    page += by;
    draw();
  }

  stage.root.addEventListener('pointerdown', (e) => {
    if (tipFor && !tipFor.contains(e.target)) hideTip();
  }, true);
  rowsBox.addEventListener('wheel', (e) => {
    e.preventDefault();
    turn(e.deltaY > 0 ? 1 : -1);
  }, { passive: false });

  const screen = overlayStage(stage, {
    className: 'mw-ranks-overlay',
    keys: (e) => {
      if (e.key !== 'PageUp' && e.key !== 'PageDown') return false;
      e.preventDefault();
      turn(e.key === 'PageDown' ? 1 : -1);
      return true;
    },
    onClose: () => {
      closed = true;
      host.onClose?.();
    },
  });
  document.body.appendChild(stage.root);
  draw();
  Promise.resolve(host.quests?.()).then((fresh) => {
    if (!fresh || closed) return;
    state = fresh;
    page = null;
    draw();
  }, (error) => {
    if (closed || state) return;
    failed = error?.message ?? String(error);
    draw();
  });
  return { close: () => screen.close(), get closed() { return closed; }, stage };
}

// options: view, onClose, plain () (as for the title chooser), gameFiles
// and cls () (the game files and the class a look's figure is drawn from),
// and the figure hooks of RanksScreen to use instead (the mage's defaults
// to the screen art's figure of that mage).
export async function openRanksScreen(client, options = {}) {
  const figures = options.mageFigure ? null : await mageFigures().catch(() => undefined);
  const drawn = rankFigures(options.gameFiles, options.cls);
  const opened = await RanksScreen({
    quests: () => client.questState(),
    view: options.view ?? client.quests,
    onClose: options.onClose,
    chooseTitle: (view) => openTitleChooser(client, { view, ranks: false, plain: options.plain, gameFiles: options.gameFiles, cls: options.cls }),
    lookFigure: options.lookFigure ?? drawn.lookFigure,
    skinFigure: options.skinFigure ?? drawn.skinFigure,
    mageFigure: options.mageFigure ?? mageFigureOf(figures),
  });
  if (!opened) options.plain?.();
  return opened;
}
