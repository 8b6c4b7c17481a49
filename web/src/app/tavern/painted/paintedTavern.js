// The painted tavern: the tavern's model drawn on the "tavern" screen art.
// It draws and reports; what a choice does is the model's. Gives nothing
// when the art cannot be had, so the caller builds the plain page.
import { dom } from '../../ui/dom.js';
import { openPaintedScreen, Plate, artImage, stageTitle } from '../../ui/stage.js';
import { LIGHT, control, numberedControls, panel as artPanel, rectOf, textAt } from '../../ui/layout.js';
import { stageKeys } from '../../ui/stageKeys.js';
import { heldRedraws } from '../../ui/heldRedraws.js';
import {
  botsToggleRect, levelSyncWords, listBox, offeredTabs, previewPlace, rowGeometry, scrollForSelected, spendButton, tabLabelSize, tabRects, teamRow,
} from './paintedTavernRules.js';
import {
  BOTS_TOGGLE, CHAT_FIELD, CHAT_PANEL, CHAT_TABS, COLUMN_X, CREST_HEIGHT, EVENT_LINE, HEADING_AT, MATCHES_PANEL, NOTICES_COLUMN, ONLINE_AREA,
  ONLINE_HEADING, ONLINE_TOP, PLATE_HEIGHT, PLATE_LINE_Y, PREVIEW, SPEND_BUTTON, STATUS_LINE, TAB_SIZE, TEAM_HEADING, tavernTexts as T,
} from './paintedTavernTable.js';

// Layers the page draws itself, at its own places.
const PAGE_DRAWN = new Set(['crest', 'matches-panel', 'chat-panel', 'team-heading']);
const PAINTED_DIALOG = '.mw-dialog-stage, .mw-overlay-stage, .whats-new-overlay, .mw-modal-backdrop';
const typing = (el) => Boolean(el?.closest?.('input, textarea, select, [contenteditable="true"]'));
const coarsePointer = () => globalThis.matchMedia?.('(pointer: coarse)').matches === true;
const HEAD_IDS = ['name', 'mode', 'players', 'time'];
const TEAM_CLASS = ['', 't1', 't2', 't3'];

// An off-page measurer for the tab labels.
function labelMeasurer() {
  const canvas = globalThis.document?.createElement('canvas');
  const g = canvas?.getContext?.('2d');
  return (text, size) => {
    if (!g) return String(text).length * size * 0.55;
    g.font = `700 ${size}px "Source Serif 4", serif`;
    return g.measureText(String(text)).width;
  };
}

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

// model: see paintedTavernPage.js. Resolves to {el, update, line,
// redrawChat, status, dispose} or nothing without the art.
export async function paintedTavern(model, { measure = labelMeasurer(), coarse = coarsePointer() } = {}) {
  const opened = await openPaintedScreen('tavern', 'mw-tavern', { skipLayer: (layer) => PAGE_DRAWN.has(layer.kind) });
  if (!opened) return undefined;
  const { art, stage, layout } = opened;
  const root = stage.root;
  root.classList.toggle('mw-tavern-compact', coarse);
  root.dataset.place = 'tavern';
  root.setAttribute('aria-label', T.title);
  const disposers = [];
  const later = (fn) => disposers.push(fn);
  let entering = false;
  let enterError = '';
  let message = { text: model.message ?? '', error: model.error !== false };

  // --- The art's panels drawn at the page's places.
  const layerOf = (kind) => (layout.layers ?? []).find((l) => l?.kind === kind);
  const pagePanel = (kind, rect, depth) => {
    const layer = layerOf(kind);
    const img = artImage(art, layer?.file);
    if (img) stage.image({ ...img, rect }, depth, `mw-layer-${kind}`);
  };
  pagePanel('matches-panel', MATCHES_PANEL, 11);
  pagePanel('team-heading', TEAM_HEADING, 11);
  pagePanel('chat-panel', CHAT_PANEL, 11);
  stageTitle(stage, layout, T.title);

  // --- Heading, status line and spend button.
  stage.text(HEADING_AT, T.heading, { size: 13, colour: LIGHT, weight: 700, className: 'mw-tv-heading' });
  const status = stage.text(STATUS_LINE.anchor, '', { align: 'rm', size: STATUS_LINE.size, maxWidth: STATUS_LINE.maxWidth, colour: LIGHT, className: 'mw-tv-status', z: 46 });
  status.setAttribute('role', 'status');
  const spend = stage.put(dom('button.mw-tv-spend', { type: 'button', hidden: true }), SPEND_BUTTON, 45);
  spend.addEventListener('click', () => {
    const s = spendButton(model.spend?.());
    if (s) model.openSpend?.(s.where);
  });

  // --- The list.
  const joins = numberedControls(layout, 'join').map((c) => rectOf(c.hitRect)).filter(Boolean);
  const geometry = rowGeometry(coarse, joins);
  const area = rectOf(artPanel(layout, 'matches')?.textArea) ?? [MATCHES_PANEL[0] + 6, MATCHES_PANEL[1] + 30, MATCHES_PANEL[2] - 12, MATCHES_PANEL[3] - 36];
  const box = listBox(area, geometry);
  if (!geometry.dense) root.classList.add('mw-tv-coarse');
  const headX = {};
  for (const id of HEAD_IDS) {
    const found = (layout.text ?? []).find((t) => t?.text === T.heads[id]);
    headX[id] = Array.isArray(found?.anchor) ? Number(found.anchor[0]) : COLUMN_X[id];
    stage.text([headX[id], geometry.headY], T.heads[id], { size: geometry.headSize, colour: LIGHT, className: `mw-tv-head mw-tv-head-${id}` });
  }
  const list = dom('div.mw-tv-list', { role: 'listbox', 'aria-label': T.list, tabindex: '-1', class: geometry.dense ? 'mw-dense' : undefined });
  Object.assign(list.style, { overflowY: 'auto', overflowX: 'hidden' });
  stage.put(list, box.rect, 42);
  const joinRight = joins[0] ? joins[0][0] + joins[0][2] : BOTS_TOGGLE.right;

  const bots = stage.put(dom('button.mw-tv-bots', { type: 'button', title: T.botsTitle }), botsToggleRect(geometry, joinRight), 45);
  bots.addEventListener('click', () => {
    model.setBotFill?.(!model.botFill?.());
    drawBots();
  });
  const drawBots = () => {
    const on = model.botFill?.() !== false;
    bots.textContent = T.bots(on);
    bots.setAttribute('aria-pressed', on ? 'true' : 'false');
  };

  let rows = [];
  let shownIds = '';
  const rowEls = new Map();
  const relative = (x) => x - area[0];

  function rowElement(entry) {
    const { row } = entry;
    const el = dom('div.mw-tv-row', { role: 'option', tabindex: '-1', 'data-arena': String(row.id) });
    el.style.height = `${geometry.rowHeight}px`;
    el.style.fontSize = `${geometry.cellSize}px`;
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
      if (swallowClick(e) || join.classList.contains('off')) return;
      select(row.id);
      enter();
    });
    el.addEventListener('click', (e) => {
      if (swallowClick(e)) return;
      select(row.id);
    });
    el.addEventListener('keydown', (e) => {
      if (e.target !== el || (e.key !== 'Enter' && e.key !== ' ')) return;
      e.preventDefault();
      select(row.id);
    });
    el.addEventListener('pointerenter', (e) => { if (e.pointerType === 'mouse') showPreview(row.id); });
    const hideOwn = () => { if (previewFor === row.id) hidePreview(); };
    el.addEventListener('pointerleave', (e) => { if (e.pointerType === 'mouse') hideOwn(); });
    // Keyboard focus shows the preview; a tap's focus leaves it to the hold.
    el.addEventListener('focus', () => { if (el.matches(':focus-visible')) showPreview(row.id); });
    el.addEventListener('blur', hideOwn);
    watchHold(el, row.id);
    const item = { el, join, cells: null };
    fillRow(item, entry);
    return item;
  }

  function fillRow(item, { row }) {
    const cell = (id, text, title) => {
      const span = id === 'name' ? nameCell(row) : dom(`span.mw-tv-cell.mw-tv-${id}`, { title }, text);
      Object.assign(span.style, { position: 'absolute', left: `${relative(headX[id])}px`, top: '0', whiteSpace: 'nowrap', overflow: 'hidden' });
      return span;
    };
    const widths = { name: headX.mode - headX.name - 4, mode: headX.players - headX.mode - 4, players: headX.time - headX.players - 4 };
    const cells = [
      cell('name'), cell('mode', row.mode), cell('players', T.players(row.players, row.max, row.level?.text), row.level?.title), cell('time', row.time),
    ];
    cells.forEach((c, i) => {
      const w = widths[HEAD_IDS[i]];
      if (w) c.style.maxWidth = `${w}px`;
    });
    item.el.replaceChildren(...cells, item.join);
    item.el.title = T.rowTitle(row.blocked, row.detail || row.name);
    item.el.classList.toggle('mw-god-arena', row.god);
    item.el.classList.toggle('mw-player-made', Boolean(row.playerMade));
    item.el.classList.toggle('mw-blocked', Boolean(row.blocked));
    if (row.blocked) item.el.setAttribute('aria-disabled', 'true');
    else item.el.removeAttribute('aria-disabled');
    const on = row.id === model.selected?.();
    item.el.classList.toggle('selected', on);
    item.el.setAttribute('aria-selected', on ? 'true' : 'false');
    item.join.classList.toggle('off', entering);
  }

  function drawRows() {
    rows = model.arenas?.() ?? [];
    const ids = rows.map((r) => r.row.id).join(',');
    if (ids !== shownIds) {
      shownIds = ids;
      rowEls.clear();
      list.replaceChildren(...rows.map((entry) => {
        const item = rowElement(entry);
        rowEls.set(entry.row.id, item);
        return item.el;
      }));
      return;
    }
    for (const entry of rows) {
      const item = rowEls.get(entry.row.id);
      if (item) fillRow(item, entry);
    }
  }

  const selectedEntry = () => rows.find((r) => r.row.id === model.selected?.());

  function select(id) {
    if (entering) return;
    model.select?.(id);
    enterError = '';
    update();
  }

  async function enter() {
    const entry = selectedEntry();
    if (!entry || entering) return;
    const t = teamRow(entry.row, model.team?.(), false);
    if (entry.row.blocked) {
      enterError = entry.row.blocked;
      drawStatus();
      return;
    }
    entering = true;
    enterError = '';
    enteringName = entry.title ?? entry.row.name;
    update();
    try {
      await model.join?.(entry.row.id, t.team);
    } catch (error) {
      if (gone) return;
      entering = false;
      enterError = model.failureText?.(error) ?? error?.message ?? String(error);
      update();
    }
  }
  let enteringName = '';
  let gone = false;

  // --- Previews: beside the list, in window pixels.
  const preview = dom('figure.mw-tv-preview', { hidden: true, 'aria-hidden': 'true' },
    dom('img', { width: String(PREVIEW.width), height: String(PREVIEW.height), alt: '' }), dom('figcaption'));
  Object.assign(preview.style, { position: 'fixed', margin: '0', zIndex: '900', pointerEvents: 'none', width: `${PREVIEW.width}px` });
  root.appendChild(preview);
  let previewFor;
  let previewTimer;
  function showPreview(id) {
    const entry = rows.find((r) => r.row.id === id);
    const item = rowEls.get(id);
    const picture = entry?.row.preview;
    if (!picture?.src || !item) {
      hidePreview();
      return;
    }
    previewFor = id;
    const img = preview.firstChild;
    // Only the previews index's own addresses reach the picture.
    if (img.getAttribute('src') !== picture.src) img.src = picture.src;
    preview.lastChild.textContent = picture.label;
    preview.hidden = false;
    placePreview();
  }
  function placePreview() {
    const item = rowEls.get(previewFor);
    if (!item || preview.hidden) return;
    const r = item.el.getBoundingClientRect();
    const l = list.getBoundingClientRect();
    const size = { width: PREVIEW.width, height: preview.offsetHeight || PREVIEW.height };
    const at = previewPlace({ x: r.left, y: r.top, width: r.width, height: r.height }, { x: l.left, y: l.top, width: l.width, height: l.height },
      size, { width: globalThis.innerWidth, height: globalThis.innerHeight });
    Object.assign(preview.style, { left: `${at.x}px`, top: `${at.y}px` });
    preview.dataset.side = at.side;
  }
  function hidePreview() {
    previewFor = undefined;
    preview.hidden = true;
    clearTimeout(previewTimer);
  }
  list.addEventListener('scroll', () => hidePreview(), { passive: true });

  // A touch held still shows the preview for a while and swallows the
  // click and the context menu that follow it.
  let swallow = false;
  const swallowClick = (e) => {
    if (!swallow) return false;
    swallow = false;
    e.preventDefault();
    return true;
  };
  function watchHold(el, id) {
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
        showPreview(id);
        clearTimeout(previewTimer);
        previewTimer = setTimeout(hidePreview, PREVIEW.showMs);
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

  // --- Team row and enter control.
  stage.text([TEAM_HEADING[0] + 8, TEAM_HEADING[1] + TEAM_HEADING[3] / 2], T.teamHeading, { size: 10, colour: LIGHT, className: 'mw-tv-team-heading' });
  const crest = (order) => artImage(art, layerOf(`crest`) ? (layout.layers ?? []).find((l) => l?.kind === 'crest' && l.order === order)?.file : undefined);
  const blank = (id) => ({ id, hitRect: [0, 0, 0, 0] });
  const plateAt = (i) => [TEAM_HEADING[0] + 6 + i * 78, PLATE_LINE_Y, 74, PLATE_HEIGHT];
  const orderPlates = [1, 2, 3].map((order, i) => {
    const p = new Plate(art, stage.canvas, {
      spec: blank('order'), at: plateAt(i), className: `mw-tv-order ${TEAM_CLASS[order]}`,
      onClick: () => { model.setTeam?.(order); update(); },
    });
    p.el.dataset.team = String(order);
    const c = crest(order);
    if (c) {
      const img = dom('img.mw-tv-crest', { alt: '', src: c.url, draggable: 'false' });
      Object.assign(img.style, { height: `${CREST_HEIGHT}px`, pointerEvents: 'none' });
      p.mark(img);
    }
    return p;
  });
  const autoPlate = new Plate(art, stage.canvas, {
    spec: blank('auto'), at: plateAt(3), className: 'mw-tv-auto', onClick: () => { model.setTeam?.('auto'); update(); },
  });
  const enterSpec = control(layout, 'enter');
  const enterPlate = new Plate(art, stage.canvas, {
    spec: enterSpec ?? blank('enter'), kind: enterSpec ? 'art' : 'blank', at: enterSpec ? undefined : [346, PLATE_LINE_Y - 2, 104, 30],
    label: T.enter, className: 'mw-tv-enter', onClick: () => enter(),
  });

  function drawTeam() {
    const entry = selectedEntry();
    const t = teamRow(entry?.row, model.team?.(), entering);
    t.plates.forEach((p, i) => {
      const plate = orderPlates[i];
      plate.label = p.label;
      plate.title = p.title;
      plate.disabled = p.disabled;
      plate.selected = p.selected;
      plate.el.classList.toggle('dim', p.disabled);
    });
    autoPlate.label = t.auto.label;
    autoPlate.sub = t.auto.sub;
    autoPlate.title = t.auto.title;
    autoPlate.disabled = t.auto.disabled;
    autoPlate.selected = t.auto.selected;
    enterPlate.disabled = t.enter.disabled;
    enterPlate.title = t.enter.title;
  }

  function drawStatus() {
    let text = message.text;
    let error = message.error;
    if (entering) [text, error] = [T.entering(enteringName), false];
    else if (enterError) [text, error] = [enterError, true];
    status.textContent = text;
    status.hidden = !text;
    status.classList.toggle('error', Boolean(text) && error);
    const s = spendButton(model.spend?.());
    spend.hidden = Boolean(text) || !s;
    if (s) {
      spend.textContent = s.text;
      spend.title = s.title;
    }
  }

  // --- Online column and chat.
  const onlineArea = rectOf(artPanel(layout, 'online')?.textArea) ?? ONLINE_AREA;
  const onlineHeading = textAt(layout, ONLINE_HEADING[0], ONLINE_HEADING[1]);
  const online = model.onlineColumn;
  if (online) {
    online.classList.add('mw-tv-online');
    Object.assign(online.style, { overflowY: 'auto' });
    // Its heading stands where the art's own heading text would, the names
    // from ONLINE_TOP down.
    const headAt = onlineHeading ? Number(onlineHeading.anchor[1]) - 8 : onlineArea[1];
    online.style.setProperty('--mw-tv-names-top', `${ONLINE_TOP - headAt}px`);
    stage.put(online, [onlineArea[0], headAt, onlineArea[2], onlineArea[1] + onlineArea[3] - headAt], 42);
  }
  const chat = model.chat;
  if (chat?.tabs) {
    chat.tabs.classList.add('mw-tv-chat-tabs');
    stage.put(chat.tabs, [CHAT_PANEL[0] + 8, CHAT_TABS.y, CHAT_PANEL[2] - 16, CHAT_TABS.height], 44);
    chat.tabs.style.setProperty('--mw-tv-tab-width', `${CHAT_TABS.width}px`);
    chat.tabs.style.setProperty('--mw-tv-tab-gap', `${CHAT_TABS.gap}px`);
  }
  if (chat?.lines) {
    const top = CHAT_TABS.y + CHAT_TABS.height + 4;
    chat.lines.classList.add('mw-tv-chat-lines');
    Object.assign(chat.lines.style, { overflowY: 'auto' });
    stage.put(chat.lines, [CHAT_PANEL[0] + 8, top, CHAT_PANEL[2] - 16, CHAT_PANEL[1] + CHAT_PANEL[3] - top - 6], 42);
  }
  if (chat?.form) {
    chat.form.classList.add('mw-tv-chat-form');
    stage.put(chat.form, CHAT_FIELD, 44);
  }

  // --- Back, voice, community plaque and level sync.
  const backSpec = control(layout, 'back');
  const back = new Plate(art, stage.canvas, {
    spec: backSpec ?? blank('back'), kind: backSpec ? 'art' : 'blank', at: backSpec ? undefined : [560, 444, 64, 26],
    label: backSpec ? '' : T.back, title: T.backTitle, className: 'mw-tv-back', onClick: () => model.back?.(),
  });
  back.el.setAttribute('aria-label', T.back);
  const backRect = back.at;
  const beside = dom('div.mw-tv-beside');
  Object.assign(beside.style, { display: 'flex', gap: '4px', alignItems: 'center', justifyContent: 'flex-end' });
  for (const el of [model.plaque, model.voice]) if (el) beside.append(el);
  stage.put(beside, [onlineArea[0], backRect[1], backRect[0] - onlineArea[0] - 4, backRect[3]], 45);
  let sync;
  if (model.levelSync) {
    sync = stage.put(dom('button.mw-tv-sync', { type: 'button' }, dom('span.mw-tv-sync-words'), ' ', dom('span.mw-tv-sync-level')),
      [onlineArea[0], backRect[1] - 26, onlineArea[2], 22], 45);
    sync.addEventListener('click', () => model.levelSync());
  }
  const drawSync = () => {
    if (!sync) return;
    const label = model.levelLabel?.() ?? {};
    const words = levelSyncWords(label.text);
    sync.firstChild.textContent = words.words;
    sync.lastChild.textContent = words.level;
    sync.title = label.title ?? '';
    sync.classList.toggle('synced', Boolean(label.synced));
  };

  // --- Tabs: laid out again when the offered set changes (Spells comes
  // once the spell book has loaded).
  const first = rectOf(control(layout, 'tab-matches')?.hitRect) ?? [16, 56, 46, 22];
  const last = rectOf(control(layout, 'tab-hall')?.hitRect) ?? [578, 56, 46, 22];
  const tabRow = dom('div.mw-tv-tabs', { role: 'toolbar', 'aria-label': T.title });
  stage.put(tabRow, null, 46);
  let tabPlates = [];
  let tabIds = '';
  const layTabs = () => {
    const tabs = offeredTabs(model);
    const ids = tabs.map((t) => t.id).join();
    if (ids === tabIds) return;
    tabIds = ids;
    const rects = tabRects(first, last, tabs.length);
    const tabSize = tabLabelSize(tabs.map((t) => t.label), (rects[0]?.[2] ?? 0) - 6, measure);
    tabRow.replaceChildren();
    tabPlates = tabs.map((tab, i) => {
      const p = new Plate(art, tabRow, {
        spec: blank(`tab-${tab.id}`), at: rects[i], label: tab.label, title: tab.title, className: `mw-tv-tab mw-tv-tab-${tab.id}`,
        selected: tab.id === 'matches', onClick: () => (tab.id === 'matches' ? undefined : model.tab?.(tab.id)),
      });
      p.el.dataset.tab = tab.id;
      p.labelEl.style.fontSize = `${tabSize}px`;
      model.markTab?.(tab.id, p.el);
      return { tab, plate: p };
    });
    root.style.setProperty('--mw-tv-tab-size', `${tabSize}px`);
    fitTabs();
  };
  // The measure above reads the face from a canvas, which may be a stand-in
  // while the page font loads, and an engine may draw the face a little
  // wider: once the font is in and the row laid out, every tab steps down
  // together until each word shows whole.
  const fitTabs = async () => {
    const plates = tabPlates;
    await globalThis.document?.fonts?.ready;
    await new Promise((resolve) => requestAnimationFrame(resolve));
    if (gone || plates !== tabPlates || !plates.length) return;
    const isCut = (label) => label.scrollWidth > label.clientWidth + 0.5;
    const cut = () => plates.some(({ plate }) => isCut(plate.labelEl));
    let size = parseFloat(plates[0].plate.labelEl.style.fontSize);
    while (size > TAB_SIZE.smallest && cut()) {
      size = Math.max(TAB_SIZE.smallest, size - TAB_SIZE.step);
      for (const { plate } of plates) plate.labelEl.style.fontSize = `${size}px`;
    }
    root.style.setProperty('--mw-tv-tab-size', `${size}px`);
    // At the smallest size a word still too wide closes up its letters.
    for (const { plate } of plates) {
      for (let tight = TAB_SIZE.spacing; tight >= TAB_SIZE.tightest && isCut(plate.labelEl); tight -= TAB_SIZE.spacingStep) {
        plate.labelEl.style.letterSpacing = `${tight.toFixed(2)}em`;
      }
    }
  };
  const drawTabs = () => {
    layTabs();
    const tourney = tabPlates.find((t) => t.tab.id === 'tourney');
    if (tourney) {
      const needs = Boolean(model.tourneyNeedsYou?.());
      tourney.plate.el.classList.toggle('needs', needs);
      tourney.plate.title = needs ? T.needsYou : tourney.tab.title;
    }
  };

  // --- Event line.
  const eventBox = dom('div.mw-tv-event');
  Object.assign(eventBox.style, {
    position: 'absolute', right: `${640 - EVENT_LINE.anchor[0]}px`, top: `${EVENT_LINE.anchor[1]}px`, transform: 'translateY(-50%)',
    maxWidth: `${EVENT_LINE.maxWidth}px`, fontSize: `${EVENT_LINE.size}px`, textAlign: 'right', whiteSpace: 'nowrap', overflow: 'hidden', color: LIGHT,
  });
  stage.put(eventBox, null, 47);
  const god = model.godEvent;
  if (god) eventBox.append(god.el, god.chip);
  const bonus = dom('span.mw-tv-bonus');
  eventBox.append(bonus);
  const drawEvent = () => {
    god?.render?.();
    const godShown = god && (!god.el.hidden || !god.chip.hidden);
    const line = godShown ? '' : model.eventLine?.() ?? '';
    bonus.textContent = line;
    bonus.hidden = !line;
  };

  // --- The staff's notices: a column at the top right, over the art.
  if (model.notices) {
    Object.assign(model.notices.style, {
      position: 'absolute', right: `${640 - NOTICES_COLUMN.right}px`, top: `${NOTICES_COLUMN.top}px`, width: `${NOTICES_COLUMN.width}px`,
    });
    stage.put(model.notices, null, 47);
  }

  // --- Keys.
  later(stageKeys(stage, {
    back: () => { if (!document.querySelector(PAINTED_DIALOG)) model.back?.(); },
    keys: (e) => {
      const field = chat?.input;
      if (e.key === '/' && field && document.activeElement !== field && !typing(e.target)) {
        e.preventDefault();
        field.focus();
        return true;
      }
      if (e.repeat || e.ctrlKey || e.altKey || e.metaKey || typing(e.target)) return false;
      const key = e.key.toLowerCase();
      if (key === 'q' && !document.querySelector('.quests-panel')) {
        e.preventDefault();
        model.tab?.('quests');
        return true;
      }
      if (key === 'g' && model.guild) {
        e.preventDefault();
        model.guild();
        return true;
      }
      return false;
    },
  }));

  // The list is redrawn every second and on the server's news: not under a
  // held button, which would replace the cells of the row pressed and lose
  // the click. The player's own choices draw at once.
  const redraws = heldRedraws(root, () => update());
  function update() {
    redraws.drawn();
    drawRows();
    drawTeam();
    drawStatus();
    drawBots();
    drawEvent();
    drawTabs();
    drawSync();
    if (previewFor !== undefined) {
      if (rowEls.has(previewFor)) placePreview();
      else hidePreview();
    }
  }

  update();
  const index = rows.findIndex((r) => r.row.id === model.selected?.());
  list.scrollTop = scrollForSelected(index, geometry.rowStep);

  return {
    el: root,
    stage,
    update: () => redraws.request(),
    enterSelected: () => enter(),
    line: (line) => chat?.add?.(line),
    redrawChat: () => chat?.redraw?.(),
    status(text, error = true) {
      message = { text: text ?? '', error };
      drawStatus();
    },
    dispose() {
      gone = true;
      redraws.dispose();
      hidePreview();
      for (const d of disposers.splice(0).reverse()) d?.();
      stage.dispose();
    },
  };
}
