// The painted tavern: the tavern's model drawn on the "tavern" screen art.
// It draws and reports; what a choice does is the model's. Gives nothing
// when the art cannot be had, so the caller builds the plain page. The
// list, the tab row and the parts around them draw themselves
// (paintedTavernList.js, paintedTavernTabs.js, paintedTavernParts.js).
import { dom, setAttr, setHidden, setText } from '../../ui/dom.js';
import { openPaintedScreen, artImage, stageTitle } from '../../ui/stage.js';
import { LIGHT, numberedControls, panel as artPanel, rectOf } from '../../ui/layout.js';
import { stageKeys } from '../../ui/stageKeys.js';
import { heldRedraws } from '../../ui/heldRedraws.js';
import { TavernEntering, botsToggleRect, listBox, rowGeometry, scrollForSelected, spendButton, tavernKey, teamRow } from './paintedTavernRules.js';
import {
  BOTS_TOGGLE, CHAT_PANEL, COLUMN_X, HEADING_AT, MATCHES_PANEL, SPEND_BUTTON, STATUS_LINE, TEAM_HEADING, tavernTexts as T,
} from './paintedTavernTable.js';
import { HEAD_IDS, tavernList } from './paintedTavernList.js';
import { tavernTabs } from './paintedTavernTabs.js';
import { tavernEventLine, tavernSides, tavernTeam } from './paintedTavernParts.js';

// Layers the page draws itself, at its own places.
const PAGE_DRAWN = new Set(['crest', 'matches-panel', 'chat-panel', 'team-heading']);
const PAINTED_DIALOG = '.mw-dialog-stage, .mw-overlay-stage, .whats-new-overlay, .mw-modal-backdrop';
const typing = (el) => Boolean(el?.closest?.('input, textarea, select, [contenteditable="true"]'));
const coarsePointer = () => globalThis.matchMedia?.('(pointer: coarse)').matches === true;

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

// The list's rows and where its columns stand, from the art's join
// controls, text area and column headings.
function listLayout(stage, layout, coarse) {
  const joins = numberedControls(layout, 'join').map((c) => rectOf(c.hitRect)).filter(Boolean);
  const geometry = rowGeometry(coarse, joins);
  const area = rectOf(artPanel(layout, 'matches')?.textArea) ?? [MATCHES_PANEL[0] + 6, MATCHES_PANEL[1] + 30, MATCHES_PANEL[2] - 12, MATCHES_PANEL[3] - 36];
  const headX = {};
  for (const id of HEAD_IDS) {
    const found = (layout.text ?? []).find((t) => t?.text === T.heads[id]);
    headX[id] = Array.isArray(found?.anchor) ? Number(found.anchor[0]) : COLUMN_X[id];
    stage.text([headX[id], geometry.headY], T.heads[id], { size: geometry.headSize, colour: LIGHT, className: `mw-tv-head mw-tv-head-${id}` });
  }
  const joinRight = joins[0] ? joins[0][0] + joins[0][2] : BOTS_TOGGLE.right;
  return { joins, geometry, area, headX, joinRight, box: listBox(area, geometry) };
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
  const place = { stage, art, layout, root, model };
  const disposers = [];
  const state = new TavernEntering({ text: model.message ?? '', error: model.error !== false });
  let gone = false;

  // --- The art's panels drawn at the page's places.
  const pagePanel = (kind, rect, depth) => {
    const layer = (layout.layers ?? []).find((l) => l?.kind === kind);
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
    const s = spendButton(model.spend());
    if (s) model.openSpend(s.where);
  });

  // --- The list and the bots toggle.
  const lay = listLayout(stage, layout, coarse);
  if (!lay.geometry.dense) root.classList.add('mw-tv-coarse');
  const page = {
    select(id) {
      if (!state.choose()) return;
      model.select(id);
      update();
    },
    enter: () => enter(),
    update: () => update(),
    entering: () => state.entering,
    selectedEntry: () => list.selectedEntry(),
  };
  const list = tavernList(place, lay, page);
  const bots = stage.put(dom('button.mw-tv-bots', { type: 'button', title: T.botsTitle }), botsToggleRect(lay.geometry, lay.joinRight), 45);
  bots.addEventListener('click', () => {
    model.setBotFill(!model.botFill());
    drawBots();
  });
  const drawBots = () => {
    const on = model.botFill() !== false;
    setText(bots, T.bots(on));
    setAttr(bots, 'aria-pressed', on ? 'true' : 'false');
  };

  async function enter() {
    const entry = list.selectedEntry();
    const t = entry && teamRow(entry.row, model.team(), false);
    const begun = state.begin(entry);
    if (begun === 'blocked') drawStatus();
    if (begun !== 'join') return;
    update();
    try {
      await model.join(entry.row.id, t.team);
    } catch (error) {
      if (gone) return;
      state.failed(model.failureText(error) ?? error?.message ?? String(error));
      update();
    }
  }

  function drawStatus() {
    const line = state.status(model.spend());
    setText(status, line.text);
    setHidden(status, !line.text);
    status.classList.toggle('error', line.error);
    setHidden(spend, !line.spend);
    if (line.button) {
      setText(spend, line.button.text);
      setAttr(spend, 'title', line.button.title);
    }
  }

  const drawTeam = tavernTeam(place, page);
  const drawSync = tavernSides(place);
  const drawTabs = tavernTabs(place, measure, () => gone);
  const drawEvent = tavernEventLine(place);

  // --- Keys.
  const chat = model.chat;
  disposers.push(stageKeys(stage, {
    back: () => { if (!document.querySelector(PAINTED_DIALOG)) model.back(); },
    keys: (e) => {
      const field = chat?.input;
      const does = tavernKey(
        { key: e.key, repeat: e.repeat, ctrlKey: e.ctrlKey, altKey: e.altKey, metaKey: e.metaKey, typing: typing(e.target) },
        { chat: Boolean(field), inChat: Boolean(field) && document.activeElement === field, questsOpen: Boolean(document.querySelector('.quests-panel')), guild: Boolean(model.guild) },
      );
      if (!does) return false;
      e.preventDefault();
      if (does === 'chat') field.focus();
      else if (does === 'quests') model.tab('quests');
      else model.guild();
      return true;
    },
  }));

  // The list is redrawn every second and on the server's news: not under a
  // held button, which would replace the cells of the row pressed and lose
  // the click. The player's own choices draw at once.
  const redraws = heldRedraws(root, () => update());
  function update() {
    redraws.drawn();
    list.draw();
    drawTeam();
    drawStatus();
    drawBots();
    drawEvent();
    drawTabs();
    drawSync();
  }

  update();
  list.list.scrollTop = scrollForSelected(list.selectedIndex(), lay.geometry.rowStep);

  return {
    el: root,
    stage,
    update: () => redraws.request(),
    enterSelected: () => enter(),
    line: (line) => chat?.add?.(line),
    redrawChat: () => chat?.redraw?.(),
    status(text, error = true) {
      state.message = { text: text ?? '', error };
      drawStatus();
    },
    dispose() {
      gone = true;
      redraws.dispose();
      list.hidePreview();
      for (const d of disposers.splice(0).reverse()) d?.();
      stage.dispose();
    },
  };
}
