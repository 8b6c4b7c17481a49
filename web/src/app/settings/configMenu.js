// The Config menu: the "Config" button of the top bars and the panel of
// settings rows it drops down, and the mouse and look rows it shares with
// the arena. Every control reads and writes its owner's store and follows
// the store's changes while the menu is in the page.
import { dom } from '../ui/dom.js';
import { holdPageUnder } from '../ui/dialogs/modalPanel.js';
import { wholeRowsHeight } from '../ui/menuGeometry.js';
import { INTERFACE_STYLES, interfaceStyle, onInterfaceStyle, setInterfaceStyle } from '../services/interfaceStyle.js';
import { screamChoices, screamLimitChoices } from '../audio/audioSettingsTable.js';
import { onPopupLength, popupLength, popupLengths, setPopupLength } from '../display/popupLength.js';
import {
  assignControlIds, captureFlags, captureModeOn, dmBannersOn, hudStyle, onCaptureChange, onDmBannersChange, onHudStyleChange,
  onOthersSkinsChange, saveCaptureFlags, setCaptureMode, setDmBanners, setHudStyle, setShowOthersSkins, showOthersSkins,
  castWarningsOn, setCastWarnings, onCastWarningsChange, hdArt, spellArt,
} from '../display/displayPrefs.js';
import { artTexts, captureRows, captureTexts, castWarningTexts, dmBannerTexts, hudStyles, othersSkinsTexts } from '../display/displayPrefsTable.js';
import { confirmLeaveEnabled, confirmLeaveToggle, fullscreenAllowed, fullscreenButton } from '../services/desktopBridge.js';
import { capHudScale, hudScaleChoice, onHudScaleChoice, saveHudScaleChoice } from '../display/hudScale.js';
import { HUD_SCALE_CHOICES } from '../display/hudScaleTable.js';
import { crosshairSettings, crosshairStyle, onCrosshairChange, saveCrosshair } from '../display/crosshair.js';
import { CROSSHAIR_PROPERTIES, crosshairColours, crosshairSizes, crosshairTexts, sizeLabel } from '../display/crosshairTable.js';
import { BODY_DETAILS, BODY_DETAIL_HELP, onBodyDetailChange, readBodyDetail, saveBodyDetail } from '../../../engine/src/render/viewScale.js';
import { onTouchChange, setTouchSetting, touchSetting } from '../input/touchSetting.js';
import { touchChoices, touchSettingTexts } from '../input/touchTable.js';
import { keyLayout, layoutLookStep, lookRate, lookStep, lookStepLabel, onKeyBindings, onKeyLook, onPitchLock, pitchLocked, setLookRate, setLookStep, setPitchLock } from '../input/keyBindings.js';
import { keyLayouts, keyLookRates, keyLookSteps, lookStepTip } from '../input/keyBindingsTable.js';
import { chooseKeyLayout } from '../input/keyLayoutChoice.js';
import { arenaLookLimit, mouseSettings, onMouseSettings, saveMouseSettings, steepLookInfo } from '../input/mouseLook.js';
import { AUTOCAST_TEXT, autocastEnabled, onAutocast, setAutocast } from '../input/autocast.js';
import { settingsHooks } from './settingsContext.js';
import { pageTipsAccount, tipsSettingStore } from '../display/tipsAccount.js';
import {
  MUTE_CUE_PATHS, SENSITIVITY_RANGE, configTexts as T, featPopupMenuLabels, hudSizeMenuLabels, mouseTexts as M,
} from './configMenuTable.js';

const SVG_NS = 'http://www.w3.org/2000/svg';

function select(selector, label, options, value, onchange, title) {
  const el = dom(selector, { 'aria-label': label, title }, options.map((o) => dom('option', { value: o.id, title: o.title }, o.label)));
  el.value = value;
  el.addEventListener('change', () => onchange(el.value));
  return el;
}

function checkbox(selector, checked, onchange) {
  const el = dom(selector, { type: 'checkbox' });
  el.checked = Boolean(checked);
  el.addEventListener('change', () => onchange(el.checked));
  return el;
}

const row = (selector, title, ...children) => dom(selector, { title }, ...children);

// The Help row's button to the Controls panel, which the shell's openers
// open.
function controlsButton(tag) {
  const el = dom(tag, { class: 'controls-btn', type: 'button', title: T.controlsTitle }, T.controls);
  el.addEventListener('click', (e) => {
    e.stopPropagation();
    settingsHooks.openers.controls();
  });
  return el;
}

// The arena's "Updates" row: the What's new button, once the page brought it.
export function updatesRow() {
  const button = settingsHooks.whatsNewButton?.();
  return button ? dom('div.audio-row.updates-row', null, dom('span', null, T.updates), button) : null;
}

// ---- The mouse and look rows ----

export function mouseRows() {
  const s = mouseSettings();
  const value = dom('span.mouse-sensitivity-value');
  const range = dom('input.mouse-sensitivity', {
    type: 'range', min: SENSITIVITY_RANGE.min, max: SENSITIVITY_RANGE.max, step: SENSITIVITY_RANGE.step, 'aria-label': M.sensitivityLabel,
  });
  range.value = String(s.sensitivity);
  range.addEventListener('input', () => {
    const kept = saveMouseSettings({ sensitivity: Number(range.value) });
    value.textContent = `x${kept.sensitivity.toFixed(2)}`;
  });
  const invert = checkbox('input.mouse-invert', s.invertY, (on) => saveMouseSettings({ invertY: on }));
  const lock = checkbox('input.pitch-lock', pitchLocked(), (on) => setPitchLock(on));
  const step = dom('select.key-look-step', { 'aria-label': M.lookStep });
  step.addEventListener('change', () => {
    step.value = String(setLookStep(Number(step.value)));
  });
  const rate = select('select.key-look-rate', M.lookRate, keyLookRates.map((r) => ({ id: String(r), label: M.rateOption(r) })),
    String(lookRate()), (v) => {
      rate.value = String(setLookRate(Number(v)));
    }, M.lookRateTitle);
  const steep = checkbox('input.steep-look', false, (on) => saveMouseSettings({ steepLook: on }));
  const steepText = dom('span');
  const steepRow = row('label.audio-row.steep-look-row', '', steep, steepText);
  const autocast = checkbox('input.autocast', autocastEnabled(), (on) => setAutocast(on));
  const rows = [
    row('label.audio-row', '', dom('span', null, M.mouse), range, value),
    row('label.audio-row', '', invert, dom('span', null, M.invert)),
    row('label.audio-row.pitch-lock-row', M.pitchLockTitle, lock, dom('span', null, M.pitchLock)),
    row('label.audio-row.view-row.key-look-step-row', lookStepTip, dom('span', null, M.lookStep), step),
    row('label.audio-row.view-row.key-look-rate-row', '', dom('span', null, M.lookRate), rate),
    steepRow,
    row('label.audio-row.autocast-row', AUTOCAST_TEXT, autocast, dom('span', null, M.autocast)),
  ];
  const sync = () => {
    const now = mouseSettings();
    range.value = String(now.sensitivity);
    value.textContent = `x${now.sensitivity.toFixed(2)}`;
    invert.checked = now.invertY;
    lock.checked = pitchLocked();
    const own = layoutLookStep(keyLayout());
    step.replaceChildren(...keyLookSteps.map((n) => dom('option', { value: String(n) }, `${lookStepLabel(n)}${n === own ? M.stepDefault : ''}`)));
    step.value = String(lookStep());
    rate.value = String(lookRate());
    const info = steepLookInfo(arenaLookLimit());
    steepText.textContent = info.label;
    steep.disabled = !info.usable;
    steep.checked = info.usable && now.steepLook;
    steepRow.classList.toggle('disabled', !info.usable);
    steepRow.title = info.usable ? M.steepTitle : info.reason;
    autocast.checked = autocastEnabled();
  };
  sync();
  return { rows, sync };
}

// ---- The mute cue ----

function muteCue() {
  const svg = document.createElementNS(SVG_NS, 'svg');
  for (const [name, value] of Object.entries({
    viewBox: '0 0 24 24', width: '14', height: '14', fill: 'none', stroke: 'currentColor', 'stroke-width': '2',
    'stroke-linecap': 'round', 'stroke-linejoin': 'round', 'aria-hidden': 'true',
  })) svg.setAttribute(name, value);
  for (const d of MUTE_CUE_PATHS) {
    const path = document.createElementNS(SVG_NS, 'path');
    path.setAttribute('d', d);
    svg.appendChild(path);
  }
  return dom('span.muted-cue', { role: 'img', 'aria-label': T.muteCueLabel, title: T.muteCueTitle, hidden: true }, svg);
}

// ---- The menu ----

const choices = (record) => Object.entries(record).map(([id, label]) => ({ id, label }));
const onOff = [{ id: 'on', label: T.on }, { id: 'off', label: T.off }];

// `audio`: the audio engine; `buttonTag`: the button's element tag;
// `extraRows`: rows placed after the cast-warnings row.
export function configMenu(audio, buttonTag = 'button.link', extraRows = []) {
  const cue = muteCue();
  const button = dom(buttonTag, { type: 'button', title: T.buttonTitle, 'aria-haspopup': 'dialog', 'aria-expanded': 'false' }, T.button, cue);
  const panel = dom('div.panel.audio-panel', { role: 'dialog', 'aria-label': T.panelLabel, hidden: true });
  const el = dom('span.audio-menu', null, button, panel);
  const offs = [];
  const syncs = [];
  const follow = (subscribe, sync) => {
    syncs.push(sync);
    if (subscribe) offs.push(subscribe(() => refresh()));
  };

  // While the menu is down the rest of the page is out of reach: a click
  // beside it only closes it, and nothing under it takes a click or a key.
  let release = () => {};
  const hide = () => {
    panel.hidden = true;
    button.setAttribute('aria-expanded', 'false');
    release();
  };
  const toggle = () => {
    if (!panel.hidden) {
      hide();
      return;
    }
    panel.hidden = false;
    button.setAttribute('aria-expanded', 'true');
    release = holdPageUnder(panel);
    refresh();
  };
  // The menu scrolls when the window is too short for it: it ends under the
  // last row that shows whole.
  function fitWholeRows() {
    panel.style.maxHeight = '';
    const room = panel.clientHeight;
    if (panel.scrollHeight <= room) return;
    const top = panel.getBoundingClientRect().top + panel.clientTop - panel.scrollTop;
    const bottoms = [...panel.children].filter((row) => row.getClientRects().length).map((row) => row.getBoundingClientRect().bottom - top);
    const height = Math.ceil(wholeRowsHeight(bottoms, room));
    if (height < room) panel.style.maxHeight = `${height + panel.offsetHeight - panel.clientHeight}px`;
  }
  button.addEventListener('click', (e) => {
    e.stopPropagation();
    toggle();
  });
  panel.addEventListener('click', (e) => e.stopPropagation());
  panel.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Escape') {
      e.preventDefault();
      hide();
      button.focus();
    }
  });
  const outside = () => hide();
  document.addEventListener('click', outside);
  offs.push(() => document.removeEventListener('click', outside));

  // 1. Interface.
  const ui = select('select.ui-mode-select', T.interface,
    INTERFACE_STYLES.map((s) => ({ id: s.id, label: s.label, title: `${s.label}. ${s.tip}` })), interfaceStyle(), (v) => {
      setInterfaceStyle(v);
      hide();
    });
  panel.append(row('label.audio-row.ui-mode-row', '', dom('span', null, T.interface), ui));
  follow(onInterfaceStyle, () => { ui.value = interfaceStyle(); });

  // 2. The three volumes.
  for (const [name, key] of T.volumes) {
    const shown = dom('span.audio-value');
    const range = dom('input.audio-range', { type: 'range', min: '0', max: '100', step: '1', 'aria-label': name });
    range.addEventListener('input', () => audio.set({ [key]: Number(range.value) / 100 }));
    panel.append(row('label.audio-row', '', dom('span', null, name), range, shown));
    syncs.push(() => {
      const pct = Math.round(audio.settings[key] * 100);
      range.value = String(pct);
      shown.textContent = `${pct}%`;
    });
  }
  // 3. Mute.
  const mute = checkbox('input.audio-mute', audio.settings.muted, (on) => audio.set({ muted: on }));
  panel.append(row('label.audio-row', '', dom('span', null, T.mute, dom('kbd', null, T.muteKey)), mute));
  syncs.push(() => {
    mute.checked = audio.settings.muted;
    cue.hidden = !audio.settings.muted;
  });
  // 4, 5. Screams and their limit.
  const screams = select('select.death-screams', T.screams, choices(screamChoices), audio.settings.screams, (v) => audio.set({ screams: v }), T.screamsTitle);
  const limit = select('select.scream-limit', T.screamLimit, choices(screamLimitChoices), audio.settings.screamLimit, (v) => audio.set({ screamLimit: v }), T.screamLimitTitle);
  panel.append(row('label.audio-row', T.screamsTitle, dom('span', null, T.screams), screams));
  panel.append(row('label.audio-row', T.screamLimitTitle, dom('span', null, T.screamLimit), limit));
  // 6. Feat sounds.
  const feats = checkbox('input.feat-sounds', audio.settings.featSounds, (on) => audio.set({ featSounds: on }));
  panel.append(row('label.audio-row', T.featSoundsTitle, feats, dom('span', null, T.featSounds)));
  follow((fn) => audio.onChange(fn), () => {
    screams.value = audio.settings.screams;
    limit.value = audio.settings.screamLimit;
    feats.checked = audio.settings.featSounds;
  });
  // 7. Feat pop-ups.
  const popups = select('select.feat-popups', T.featPopups, popupLengths.map((p) => ({ id: p.id, label: featPopupMenuLabels[p.id] ?? p.label })),
    popupLength(), (v) => setPopupLength(v), T.featPopupsTitle);
  panel.append(row('label.audio-row', T.featPopupsTitle, dom('span', null, T.featPopups), popups));
  follow(onPopupLength, () => { popups.value = popupLength(); });
  // 8. Private-message banners.
  const dm = checkbox('input.dm-banner-setting', dmBannersOn(), (on) => setDmBanners(on));
  panel.append(row('label.audio-row', dmBannerTexts.title, dm, dom('span', null, dmBannerTexts.label)));
  follow(onDmBannersChange, () => { dm.checked = dmBannersOn(); });
  // 9. Cast-blocked messages.
  const warn = select('select.cast-warnings', castWarningTexts.label, onOff, castWarningsOn() ? 'on' : 'off', (v) => setCastWarnings(v === 'on'), castWarningTexts.title);
  panel.append(row('label.audio-row.view-row', castWarningTexts.title, dom('span', null, castWarningTexts.label), warn));
  follow(onCastWarningsChange, () => { warn.value = castWarningsOn() ? 'on' : 'off'; });
  // 10. The arena tips, kept by the server: hidden until the account's
  // state is known, both controls off while the server has tips off.
  const tips = tipsSettingStore(pageTipsAccount());
  const tipsBox = checkbox('input.tips-setting', false, (on) => tips.set(on));
  tipsBox.setAttribute('aria-label', T.tips);
  const tipsReset = dom('button.link-button.tips-reset', { type: 'button', title: T.tipsResetTitle }, T.tipsReset);
  tipsReset.addEventListener('click', () => tips.reset());
  const tipsRow = dom('div.audio-row.tips-row', { title: T.tipsTitle, hidden: true },
    dom('label', null, tipsBox, dom('span', null, T.tips)), tipsReset);
  panel.append(tipsRow);
  follow(tips.onChange, () => {
    const serverOn = tips.serverOn();
    tipsRow.hidden = !tips.known();
    tipsBox.checked = serverOn && tips.on();
    for (const control of [tipsBox, tipsReset]) {
      control.disabled = !serverOn;
      control.title = serverOn ? (control === tipsReset ? T.tipsResetTitle : '') : T.tipsServerOff;
    }
  });
  // 11. The caller's rows.
  // (an element, or a row {el | row, dispose} let go of with the menu).
  for (const extra of extraRows) {
    if (!extra) continue;
    panel.append(extra.el ?? extra.row ?? extra);
    if (typeof extra.dispose === 'function') offs.push(() => extra.dispose());
  }
  // 12. The mouse rows.
  const mouse = mouseRows();
  panel.append(...mouse.rows);
  syncs.push(mouse.sync);
  for (const subscribe of [onMouseSettings, onPitchLock, onAutocast, onKeyLook]) offs.push(subscribe(() => refresh()));
  // 13. Others' spell skins.
  const skins = checkbox('input.spell-skins', showOthersSkins(), (on) => setShowOthersSkins(on));
  panel.append(row('label.audio-row', othersSkinsTexts.title, skins, dom('span', null, othersSkinsTexts.label)));
  follow(onOthersSkinsChange, () => { skins.checked = showOthersSkins(); });
  // 14. The leave confirmation.
  const leave = confirmLeaveToggle();
  leave.classList.add('audio-row');
  const leaveBox = leave.querySelector('input');
  leaveBox.removeAttribute('id');
  leaveBox.classList.add('confirm-leave');
  leaveBox.setAttribute('aria-label', leave.textContent.trim());
  panel.append(leave);
  syncs.push(() => { leaveBox.checked = confirmLeaveEnabled(); });
  // 15. Fullscreen, where the browser offers it.
  if (fullscreenAllowed()) panel.append(row('div.audio-row', '', dom('span', null, T.screen), fullscreenButton('button.link-button')));
  // 16. HUD size, with the window's cap.
  const size = select('select.hud-scale', T.hudSize, HUD_SCALE_CHOICES.map((n) => ({ id: String(n), label: hudSizeMenuLabels[n] })),
    String(hudScaleChoice()), (v) => saveHudScaleChoice(Number(v)));
  const sizeNote = dom('span.hud-scale-note', { hidden: true });
  panel.append(row('label.audio-row.hud-scale-row', '', dom('span', null, T.hudSize), size, sizeNote));
  follow(onHudScaleChoice, () => {
    const choice = hudScaleChoice();
    size.value = String(choice);
    const cap = capHudScale(choice, globalThis.innerWidth, globalThis.innerHeight);
    sizeNote.hidden = cap >= choice;
    sizeNote.textContent = cap >= choice ? '' : T.hudSizeNote(cap, choice);
  });
  // 17. HUD panels.
  const panels = select('select.hud-style-select', T.hudPanelsLabel, hudStyles, hudStyle(), (v) => setHudStyle(v),
    hudStyles.map((s) => `${s.label}: ${s.title}`).join('. '));
  panel.append(row('label.audio-row.hud-style-row', '', dom('span', null, T.hudPanels), panels));
  follow(onHudStyleChange, () => { panels.value = hudStyle(); });
  // 18. Crosshair, with a live sample.
  const xh = crosshairSettings();
  const colour = select('select.crosshair-colour', crosshairTexts.colourLabel, crosshairColours, xh.colour, (v) => saveCrosshair({ colour: v }), crosshairTexts.title);
  const xhSize = select('select.crosshair-size', crosshairTexts.sizeLabel, crosshairSizes.map((n) => ({ id: String(n), label: sizeLabel(n) })),
    String(xh.size), (v) => saveCrosshair({ size: Number(v) }), crosshairTexts.title);
  const sample = dom('span.xh-sample');
  panel.append(row('label.audio-row.crosshair-row', crosshairTexts.title, dom('span', null, T.crosshair), colour, xhSize, dom('span.xh-preview', null, sample)));
  follow(onCrosshairChange, () => {
    const now = crosshairSettings();
    colour.value = now.colour;
    xhSize.value = String(now.size);
    previewCrosshair(sample, now);
  });
  // 19. Character detail.
  const detail = select('select.body-detail-select', T.bodyDetail, BODY_DETAILS.map((d) => ({ id: d.value, label: d.label })),
    readBodyDetail(), (v) => saveBodyDetail(v), BODY_DETAIL_HELP);
  panel.append(row('label.audio-row.body-detail-row', BODY_DETAIL_HELP, dom('span', null, T.bodyDetail), detail));
  follow(onBodyDetailChange, () => { detail.value = readBodyDetail(); });
  // The replacement art: the spell effects and the arenas' HD art.
  for (const [setting, selector, label, title] of [
    [spellArt, 'input.spell-art', artTexts.spells, artTexts.spellsTitle],
    [hdArt, 'input.hd-art', artTexts.hd, artTexts.hdTitle],
  ]) {
    const box = checkbox(selector, setting.on(), (on) => setting.set(on));
    panel.append(row('label.audio-row', title, box, dom('span', null, label)));
    follow(setting.onChange, () => { box.checked = setting.on(); });
  }
  // 20. Touch controls.
  const touch = select('select.touch-setting', touchSettingTexts.label, touchChoices, touchSetting(), (v) => setTouchSetting(v), touchSettingTexts.title);
  panel.append(row('label.audio-row.view-row', touchSettingTexts.title, dom('span', null, touchSettingTexts.label), touch));
  follow(onTouchChange, () => { touch.value = touchSetting(); });
  // 21. Key layout.
  const pick = dom('span.key-layout-pick', { role: 'radiogroup', 'aria-label': T.keyLayout });
  const layoutButtons = keyLayouts.map((l) => {
    const b = dom('button.key-layout-btn', { type: 'button', role: 'radio', 'data-layout': l.id, title: T.keyLayoutTitle(l.label, l.title) }, l.label);
    b.addEventListener('click', async () => {
      await chooseKeyLayout(l.id);
      refresh();
    });
    return b;
  });
  pick.append(...layoutButtons);
  panel.append(dom('div.audio-row.key-layout-row', null, dom('span', null, T.keyLayout), pick));
  follow(onKeyBindings, () => {
    for (const b of layoutButtons) {
      const on = b.dataset.layout === keyLayout();
      b.classList.toggle('on', on);
      b.setAttribute('aria-checked', on ? 'true' : 'false');
    }
  });
  // 22. Recording / capture.
  panel.append(dom('div.audio-row.view-row.capture-head', { role: 'heading', 'aria-level': '3' }, captureTexts.heading));
  const captureSelects = captureRows.map((r) => {
    const choose = (v) => (r.mode ? setCaptureMode(v === 'on') : saveCaptureFlags(r.choose(v === 'on')));
    const s = select('select.capture-setting', r.label, onOff, 'off', choose, r.title);
    s.id = r.id;
    panel.append(row('label.audio-row.view-row.capture-row', r.title, dom('span', null, r.label), s));
    return [r, s];
  });
  follow(onCaptureChange, () => {
    const flags = captureFlags();
    for (const [r, s] of captureSelects) s.value = (r.mode ? captureModeOn(flags) : r.shows(flags)) ? 'on' : 'off';
  });
  // 23. Help.
  const help = dom('div.audio-row.help-row', null, dom('span', null, T.help), controlsButton('button.link-button'),
    settingsHooks.guideButton?.(), settingsHooks.arenaTypesButton?.());
  // The panels these open stand in the menu's place (their buttons keep
  // their clicks to themselves: hear them on the way down).
  help.addEventListener('click', () => hide(), true);
  panel.append(help);

  assignControlIds(panel);
  function refresh() {
    for (const sync of syncs) sync();
    // Rows come and go with what the stores say (the tips row).
    if (!panel.hidden) fitWholeRows();
  }
  refresh();

  // Once the menu has been in the page and left it, let go of every store.
  let seen = false;
  const watcher = typeof MutationObserver === 'function'
    ? new MutationObserver(() => {
      if (el.isConnected) seen = true;
      else if (seen) dispose();
    })
    : null;
  watcher?.observe(document, { childList: true, subtree: true });
  function dispose() {
    release();
    watcher?.disconnect();
    for (const off of offs.splice(0)) off();
  }
  el.refresh = refresh;
  el.hide = hide;
  el.dispose = dispose;
  el.configButton = button;
  el.configPanel = panel;
  return el;
}

// The crosshair sample beside the crosshair rows: the same custom
// properties as the arena's crosshair, on the sample alone.
export function previewCrosshair(sample, settings) {
  const style = crosshairStyle(settings, { team: 1, ffa: false });
  for (const name of CROSSHAIR_PROPERTIES) {
    if (name in style) sample.style.setProperty(name, style[name]);
    else sample.style.removeProperty(name);
  }
}
