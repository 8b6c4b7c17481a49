// The info box at the top left (arena, position, time left, frame rate):
// shown, or docked as a tab at the left edge; and the HUD option rows of
// the arena's Config panel (the fight feedback, the call-outs, the info box
// and the match status), each following later changes of its setting
// wherever made.

import { Listeners } from '../../client/listeners.js';
import { prefs } from '../../services/prefs.js';
import { dom } from '../../ui/dom.js';
import { rowGroup, selectRow } from '../../display/optionRows.js';
import {
  feedbackSettings, matchInfoPosSetting, matchInfoSetting, matchStatusSetting, ultCalloutSetting,
} from '../../display/arenaHudSettings.js';
import { MATCH_INFO_LAYOUTS, MATCH_INFO_POSITIONS, matchSettingTexts as M } from '../../display/arenaHudSettingsTable.js';
import { touchEnabled } from '../../input/touchSetting.js';
import {
  INFO_BOX_ID, INFO_DOCK_KEY, ON_OFF, dockTexts, feedbackRowDefs, hitTextSizeRowDef, infoBoxRowDef, ultCalloutsRowDef,
} from './infoBoxTable.js';

const dockHeard = new Listeners();

// ---- The dock setting ----

// Without a choice stored it starts docked in touch play, where the top
// buttons need the top edge.
export function infoDocked() {
  const stored = prefs.get(INFO_DOCK_KEY);
  if (!stored) return touchEnabled();
  return stored === '1';
}

export function saveInfoDocked(docked) {
  const kept = Boolean(docked);
  prefs.set(INFO_DOCK_KEY, kept ? '1' : '0');
  dockHeard.call(kept);
  return kept;
}

export const onInfoDocked = (listener) => dockHeard.add(listener);

// `button.hud-dock` for the info box: {el, set (docked)}. A click flips and
// saves the setting; its mouse presses stay out of the arena (they would
// grab the pointer or cast).
export function dockButton() {
  const el = dom('button.hud-dock', { type: 'button', 'aria-controls': INFO_BOX_ID });
  const set = (docked) => {
    const t = docked ? dockTexts.docked : dockTexts.shown;
    el.textContent = t.text;
    el.title = t.title;
    el.setAttribute('aria-label', t.title);
    el.setAttribute('aria-expanded', t.expanded);
  };
  for (const type of ['mousedown', 'mouseup', 'pointerdown']) el.addEventListener(type, (e) => e.stopPropagation());
  el.addEventListener('click', (e) => {
    e.stopPropagation();
    saveInfoDocked(!infoDocked());
  });
  set(infoDocked());
  return { el, set };
}

// ---- The option rows ----

function feedbackFlag(def) {
  return {
    label: def.label,
    title: def.title,
    options: ON_OFF,
    toId: (on) => (on ? 'on' : 'off'),
    fromId: (id) => id === 'on',
    read: () => feedbackSettings.read()[def.name],
    save: (on) => feedbackSettings.set(def.name, on),
    subscribe: (listener) => feedbackSettings.onChange((record) => listener(record[def.name])),
  };
}

const hitTextSize = {
  ...hitTextSizeRowDef,
  read: () => feedbackSettings.read().hitTextSize,
  save: (size) => feedbackSettings.set('hitTextSize', size),
  subscribe: (listener) => feedbackSettings.onChange((record) => listener(record.hitTextSize)),
};

// A row's setting from a stored choice and the row's words.
const storedRow = (choice, def) => ({
  ...def,
  read: () => choice.read(),
  save: (value) => choice.save(value),
  subscribe: (listener) => choice.subscribe(listener),
});

const ultCallouts = storedRow(ultCalloutSetting, ultCalloutsRowDef);

const infoBox = {
  ...infoBoxRowDef,
  toId: (docked) => (docked ? 'docked' : 'shown'),
  fromId: (id) => id === 'docked',
  read: infoDocked,
  save: saveInfoDocked,
  subscribe: onInfoDocked,
};

const choices = (list) => list.map((c) => ({ id: c.id, label: c.label }));

const matchStatus = storedRow(matchStatusSetting, {
  label: M.statusLabel, title: M.statusTitle, options: [{ id: '1', label: M.on }, { id: '0', label: M.off }],
});
const matchInfo = storedRow(matchInfoSetting, { label: M.infoLabel, options: choices(MATCH_INFO_LAYOUTS) });
const matchInfoPos = storedRow(matchInfoPosSetting, { label: M.positionLabel, title: M.positionTitle, options: choices(MATCH_INFO_POSITIONS) });

// The match status box's rows: on or off, the match info's layout (with the
// key that cycles it) and its place, as one group {el, rows, dispose}.
export function matchOptionRows(keyText = '') {
  const info = selectRow(matchInfo);
  info.el.querySelector('.hud-opt-label').append(dom('kbd.key-box', null, keyText));
  return rowGroup([selectRow(matchStatus), info, selectRow(matchInfoPos)]);
}

// The nine rows in their order, as one group {el, rows, dispose}.
export function hudOptionRows() {
  return rowGroup([
    ...feedbackRowDefs.map((def) => selectRow(feedbackFlag(def))),
    selectRow(hitTextSize),
    selectRow(ultCallouts),
    selectRow(infoBox),
  ]);
}
