// The painted tavern's parts around the list: the team row and its Enter
// plate, the online column, chat, back, voice, plaque and level sync, the
// event line and the staff's notices. Each draws the model; a choice goes
// to the model or to the page's `enter`.
import { dom, setAttr, setHidden, setText } from '../../ui/dom.js';
import { Plate, artImage } from '../../ui/stage.js';
import { LIGHT, control, panel as artPanel, rectOf, textAt } from '../../ui/layout.js';
import { levelSyncWords, teamRow } from './paintedTavernRules.js';
import {
  CHAT_FIELD, CHAT_PANEL, CHAT_TABS, CREST_HEIGHT, EVENT_LINE, NOTICES_COLUMN, ONLINE_AREA, ONLINE_HEADING, ONLINE_TOP, PLATE_HEIGHT,
  PLATE_LINE_Y, TEAM_HEADING, tavernTexts as T,
} from './paintedTavernTable.js';

const TEAM_CLASS = ['', 't1', 't2', 't3'];
const blank = (id) => ({ id, hitRect: [0, 0, 0, 0] });

// page: enter (), update (), selectedEntry (), entering (). Gives the row's
// draw.
export function tavernTeam({ stage, art, layout, model }, page) {
  stage.text([TEAM_HEADING[0] + 8, TEAM_HEADING[1] + TEAM_HEADING[3] / 2], T.teamHeading, { size: 10, colour: LIGHT, className: 'mw-tv-team-heading' });
  const crest = (order) => artImage(art, (layout.layers ?? []).find((l) => l?.kind === 'crest' && l.order === order)?.file);
  const plateAt = (i) => [TEAM_HEADING[0] + 6 + i * 78, PLATE_LINE_Y, 74, PLATE_HEIGHT];
  const orderPlates = [1, 2, 3].map((order, i) => {
    const p = new Plate(art, stage.canvas, {
      spec: blank('order'), at: plateAt(i), className: `mw-tv-order ${TEAM_CLASS[order]}`,
      onClick: () => { model.setTeam(order); page.update(); },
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
    spec: blank('auto'), at: plateAt(3), className: 'mw-tv-auto', onClick: () => { model.setTeam('auto'); page.update(); },
  });
  const enterSpec = control(layout, 'enter');
  const enterPlate = new Plate(art, stage.canvas, {
    spec: enterSpec ?? blank('enter'), kind: enterSpec ? 'art' : 'blank', at: enterSpec ? undefined : [346, PLATE_LINE_Y - 2, 104, 30],
    label: T.enter, className: 'mw-tv-enter', onClick: () => page.enter(),
  });
  return () => {
    const t = teamRow(page.selectedEntry()?.row, model.team(), page.entering());
    t.plates.forEach((p, i) => {
      const plate = orderPlates[i];
      plate.label = p.label;
      plate.title = p.title;
      plate.disabled = p.disabled;
      plate.selected = p.selected;
      plate.el.classList.toggle('dim', p.disabled);
    });
    Object.assign(autoPlate, { label: t.auto.label, sub: t.auto.sub, title: t.auto.title, disabled: t.auto.disabled, selected: t.auto.selected });
    enterPlate.disabled = t.enter.disabled;
    enterPlate.title = t.enter.title;
  };
}

function placeChat(stage, chat) {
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
}

// The online column, chat, Back and what stands beside it. Gives the level
// sync's draw.
export function tavernSides({ stage, art, layout, model }) {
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
  placeChat(stage, model.chat);
  const backSpec = control(layout, 'back');
  const back = new Plate(art, stage.canvas, {
    spec: backSpec ?? blank('back'), kind: backSpec ? 'art' : 'blank', at: backSpec ? undefined : [560, 444, 64, 26],
    label: backSpec ? '' : T.back, title: T.backTitle, className: 'mw-tv-back', onClick: () => model.back(),
  });
  back.el.setAttribute('aria-label', T.back);
  const backRect = back.at;
  const beside = dom('div.mw-tv-beside');
  Object.assign(beside.style, { display: 'flex', gap: '4px', alignItems: 'center', justifyContent: 'flex-end' });
  for (const el of [model.plaque, model.voice]) if (el) beside.append(el);
  stage.put(beside, [onlineArea[0], backRect[1], backRect[0] - onlineArea[0] - 4, backRect[3]], 45);
  if (!model.levelSync) return () => {};
  const sync = stage.put(dom('button.mw-tv-sync', { type: 'button' }, dom('span.mw-tv-sync-words'), ' ', dom('span.mw-tv-sync-level')),
    [onlineArea[0], backRect[1] - 26, onlineArea[2], 22], 45);
  sync.addEventListener('click', () => model.levelSync());
  return () => {
    const label = model.levelLabel() ?? {};
    const words = levelSyncWords(label.text);
    setText(sync.firstChild, words.words);
    setText(sync.lastChild, words.level);
    setAttr(sync, 'title', label.title ?? '');
    sync.classList.toggle('synced', Boolean(label.synced));
  };
}

// The event line at the top right, the staff's notices under it. Gives the
// line's draw.
export function tavernEventLine({ stage, model }) {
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
  if (model.notices) {
    Object.assign(model.notices.style, {
      position: 'absolute', right: `${640 - NOTICES_COLUMN.right}px`, top: `${NOTICES_COLUMN.top}px`, width: `${NOTICES_COLUMN.width}px`,
    });
    stage.put(model.notices, null, 47);
  }
  return () => {
    god?.render?.();
    const godShown = god && (!god.el.hidden || !god.chip.hidden);
    const line = godShown ? '' : model.eventLine() ?? '';
    setText(bonus, line);
    setHidden(bonus, !line);
  };
}
