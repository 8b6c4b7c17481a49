// The Controls panel's Gamepad tab: the pad's status and stick layout, look
// inversion, the right-stick calibration, the dead zones with their live
// pictures, and the pad buttons of every action. `ctl` is the open panel.
import { dom } from '../ui/dom.js';
import {
  calibratedStick, padBinds, padButtonName, padFamily, padInvertY, readGamepad, resetPadBinds, saveCalibratedStick,
  savePadInvertY,
} from '../input/gamepad.js';
import { PadButton, defaultPadBinds, padActions } from '../input/gamepadTable.js';
import { DEFAULT_DEAD_ZONES, padDeadZones, resetPadDeadZones, savePadDeadZones } from '../input/padDeadZones.js';
import { mouseSettings } from '../input/mouseLook.js';
import { confirmAction } from '../ui/dialogs/dialog.js';
import {
  BOXES, DEAD_ZONE_LIMIT, DEAD_ZONE_PICTURES, DEAD_ZONE_ROWS, PICTURE, padTabTexts as P,
} from './controlsTable.js';
import {
  isDefaultZone, layoutDescription, rowState, stickPicture, stickReadout, triggerPicture, zonePercent, zonesWithSlider,
} from './controlsRules.js';

const percent = (fraction) => `${Math.round(fraction * 100)}%`;
const STICKS = percent(DEFAULT_DEAD_ZONES.left);
const TRIGGERS = percent(DEFAULT_DEAD_ZONES.trigger);

export const padStatusText = (pad) => (pad ? P.connected(pad.id) : P.noPad);

function statusLine(pad) {
  return dom('p.ctl-pad-status', { class: pad ? 'ok' : undefined }, padStatusText(pad));
}

function lookSection(ctl, pad) {
  const s = ctl.state;
  const inverted = padInvertY(mouseSettings().invertY);
  const invert = dom('button.ctl-toggle.ctl-pad-invert', {
    type: 'button', role: 'switch', 'aria-checked': inverted ? 'true' : 'false', title: P.invertTitle,
  }, P.invert(inverted ? 'On' : 'Off'));
  invert.addEventListener('click', () => {
    if (ctl.suppressed()) return;
    const on = savePadInvertY(!padInvertY(mouseSettings().invertY));
    ctl.say(on ? P.inverted : P.upright);
    ctl.render();
  });
  const calibrating = s.calibration;
  const calibrate = dom('button.ctl-pad-calibrate', {
    type: 'button', title: P.calibrateTitle, class: calibrating ? 'on' : undefined,
    disabled: !pad || pad.axisCount < 4,
  }, calibrating ? (calibrating.step === 'right' ? P.pushRight : P.pushUp) : P.calibrate);
  calibrate.addEventListener('click', () => {
    if (!ctl.suppressed()) ctl.startCalibration();
  });
  const calReset = dom('button.ctl-pad-calreset', {
    type: 'button', title: P.calResetTitle, disabled: !pad || !calibratedStick(pad.id),
  }, P.calReset);
  calReset.addEventListener('click', () => {
    const now = readGamepad();
    if (ctl.suppressed() || !now) return;
    saveCalibratedStick(now.id, undefined);
    ctl.say(P.calResetDone);
    ctl.render();
  });
  return dom('div.ctl-pad-look', null,
    dom('p.muted.small.ctl-pad-layout', null, layoutDescription(pad)),
    dom('p.small.ctl-pad-stick', { 'aria-live': 'off' }, stickReadout(pad)),
    dom('div.row.ctl-pad-buttons', null, invert, calibrate, calReset),
    dom('p.muted.small', null, P.calibrateHelp));
}

function deadZoneSection(ctl) {
  const zones = padDeadZones();
  const reset = dom('button.ctl-dz-reset', {
    type: 'button', title: P.dzResetTitle(STICKS, TRIGGERS),
  }, P.dzReset);
  const atDefaults = () => DEAD_ZONE_ROWS.every(({ side }) => isDefaultZone(side, zonePercent(padDeadZones(), side)));
  reset.disabled = atDefaults();
  reset.addEventListener('click', () => {
    if (ctl.suppressed()) return;
    resetPadDeadZones();
    ctl.say(P.dzResetDone(STICKS, TRIGGERS));
    ctl.render();
  });
  const rows = DEAD_ZONE_ROWS.map(({ side, name, title }) => {
    const shown = zonePercent(zones, side);
    const slider = dom('input.pad-range.ctl-dz-range', {
      type: 'range', min: 0, max: DEAD_ZONE_LIMIT, step: 1, value: shown, 'aria-label': P.sliderLabel(name), 'data-dz': side,
    });
    slider.value = String(shown);
    const out = dom('output.ctl-dz-val', null, `${shown}%`);
    const keep = () => {
      const z = zonesWithSlider(padDeadZones(), side, slider.value);
      const kept = savePadDeadZones(z.left, z.right, z.trigger);
      out.textContent = `${zonePercent(kept, side)}%`;
      reset.disabled = atDefaults();
      return zonePercent(kept, side);
    };
    slider.addEventListener('input', keep);
    slider.addEventListener('change', () => {
      const now = keep();
      ctl.say(P.zoneSaid(name, now, isDefaultZone(side, now)));
    });
    return dom('label.ctl-dz-row', { title }, dom('span.ctl-dz-name', null, name), slider, out);
  });
  const pictures = DEAD_ZONE_PICTURES.map(({ className, label, name }) => {
    const canvas = dom('canvas.ctl-dz-canvas', { class: className, role: 'img', 'aria-label': label });
    return dom('figure.ctl-dz-fig', null, canvas, dom('figcaption.small.ctl-dz-text', { title: name }, P.noGamepad));
  });
  return dom('div.ctl-dz', null,
    dom('h3', null, P.deadZones),
    dom('p.muted.small', null, P.deadZonesHelp(`${DEAD_ZONE_LIMIT}%`, STICKS, TRIGGERS)),
    rows,
    dom('div.ctl-dz-live', null, pictures),
    dom('p.muted.small', null, P.picturesHelp),
    reset);
}

function padBox(ctl, action, index, button, family) {
  const s = ctl.state;
  const listening = s.padListen?.action === action.id && s.padListen.index === index;
  const name = button === undefined ? '' : padButtonName(button, family);
  const text = listening ? P.listening : name || (index === 0 ? P.unbound : P.add);
  const classes = [listening ? 'on' : '', name ? '' : 'none'].filter(Boolean).join(' ');
  const box = dom('button.ctl-key.ctl-pad', {
    type: 'button', 'data-pad-action': action.id, 'data-index': index, class: classes || undefined,
    title: name ? P.boundTitle(action.label, name) : P.emptyTitle(action.label),
  }, text);
  box.addEventListener('click', () => {
    if (!ctl.suppressed()) ctl.listenForPad(action.id, index);
  });
  return box;
}

function padTable(ctl, family) {
  const binds = padBinds();
  const group = (text) => dom('tr.ctl-group', null, dom('td', { colspan: 3 }, text));
  const stick = (name, does) => dom('tr.ctl-stick', null, dom('td.ctl-label', null, dom('b', null, name)), dom('td', { colspan: 2 }, does));
  const rows = [group(P.sticksGroup), stick(P.leftStick, P.leftStickDoes), stick(P.rightStick, P.rightStickDoes), group(P.buttonsGroup)];
  for (const action of padActions) {
    if (action.group === 'spells' && action.id === 'slot0') rows.push(group(P.slotsGroup));
    const list = binds[action.id] ?? [];
    rows.push(dom('tr', { 'data-pad-action': action.id, class: rowState(list, defaultPadBinds[action.id]) || undefined },
      dom('td.ctl-label', null, action.label),
      Array.from({ length: BOXES }, (_, i) => dom('td', null, padBox(ctl, action, i, list[i], family)))));
  }
  return dom('div.lb-scroll', null, dom('table.ctl-table.ctl-pad-table', null, dom('tbody', null, rows)));
}

export function gamepadTab(ctl) {
  const pad = readGamepad();
  const family = padFamily(ctl.state.padId);
  const name = (button) => padButtonName(button, family);
  const reset = dom('button.danger', { type: 'button', id: 'ctl-pad-reset' }, P.reset);
  reset.addEventListener('click', async () => {
    if (ctl.suppressed()) return;
    if (!(await confirmAction(P.resetAsk, { primary: P.resetPrimary }))) return;
    if (!ctl.isOpen()) return;
    resetPadBinds();
    ctl.say(P.resetDone);
    ctl.render();
  });
  return [
    statusLine(pad),
    lookSection(ctl, pad),
    deadZoneSection(ctl),
    dom('p.muted.small', null, P.boxesHelp),
    padTable(ctl, family),
    dom('p.muted.small.ctl-pad-extra', null, P.extra),
    dom('p.muted.small.ctl-pad-fixed', null,
      P.fixed(name(PadButton.A), name(PadButton.B), name(PadButton.LB), name(PadButton.RB), name(PadButton.Y))),
    dom('div.row.ctl-reset-row', null, reset),
  ];
}

// ---- Live parts, every frame while the tab shows ----

const setText = (el, text) => {
  if (el && el.textContent !== text) el.textContent = text;
};

function colours(canvas) {
  const style = globalThis.getComputedStyle?.(canvas);
  const prop = (name, fallback) => style?.getPropertyValue(name)?.trim() || fallback;
  return {
    text: style?.color || PICTURE.colours.text,
    accent: prop('--ctl-dz-accent', PICTURE.colours.accent),
    zone: prop('--ctl-dz-zone', PICTURE.colours.zone),
  };
}

// A 96-unit square context on a canvas kept at the device pixel ratio.
function square(canvas) {
  const ratio = Math.min(PICTURE.maxRatio, Math.max(PICTURE.minRatio, globalThis.devicePixelRatio || 1));
  const side = Math.round(PICTURE.size * ratio);
  if (canvas.width !== side) canvas.width = side;
  if (canvas.height !== side) canvas.height = side;
  const g = canvas.getContext('2d');
  if (!g) return null;
  g.setTransform(side / PICTURE.size, 0, 0, side / PICTURE.size, 0, 0);
  g.clearRect(0, 0, PICTURE.size, PICTURE.size);
  return g;
}

const clamp1 = (v) => Math.min(1, Math.max(-1, Number.isFinite(v) ? v : 0));

function drawStick(canvas, picture, zone, c) {
  const g = square(canvas);
  if (!g) return;
  const { centre: m, radius: r } = PICTURE;
  g.globalAlpha = 0.5;
  g.strokeStyle = c.text;
  g.lineWidth = 1;
  g.beginPath();
  g.arc(m, m, r, 0, Math.PI * 2);
  g.moveTo(m - r, m);
  g.lineTo(m + r, m);
  g.moveTo(m, m - r);
  g.lineTo(m, m + r);
  g.stroke();
  g.globalAlpha = 1;
  g.fillStyle = c.zone;
  g.beginPath();
  g.arc(m, m, r * zone, 0, Math.PI * 2);
  g.fill();
  if (!picture.read) return;
  g.fillStyle = c.accent;
  g.beginPath();
  g.arc(m + r * picture.read.x, m + r * picture.read.y, PICTURE.dot, 0, Math.PI * 2);
  g.fill();
  g.strokeStyle = c.text;
  g.lineWidth = PICTURE.ringWidth;
  g.beginPath();
  g.arc(m + r * clamp1(picture.x), m + r * clamp1(picture.y), PICTURE.ring, 0, Math.PI * 2);
  g.stroke();
}

function drawTriggers(canvas, picture, zone, c) {
  const g = square(canvas);
  if (!g) return;
  const top = PICTURE.barTop;
  const foot = PICTURE.size - PICTURE.barFoot;
  const height = foot - top;
  PICTURE.bars.forEach((bar, i) => {
    const left = PICTURE.size * bar.at - PICTURE.barWidth / 2;
    g.globalAlpha = 1;
    g.fillStyle = c.zone;
    g.fillRect(left, foot - zone * height, PICTURE.barWidth, zone * height);
    const pull = picture.pulls?.[i] ?? 0;
    if (pull > 0) {
      g.globalAlpha = pull > zone ? 1 : PICTURE.belowZoneAlpha;
      g.fillStyle = c.accent;
      g.fillRect(left + PICTURE.barInset, foot - pull * height, PICTURE.barWidth - 2 * PICTURE.barInset, pull * height);
    }
    g.globalAlpha = 1;
    g.strokeStyle = c.text;
    g.lineWidth = 1;
    g.strokeRect(left, top, PICTURE.barWidth, height);
    g.fillStyle = c.text;
    g.font = PICTURE.labelFont;
    g.textAlign = 'center';
    g.fillText(bar.name, PICTURE.size * bar.at, PICTURE.size - PICTURE.labelRise);
  });
}

// The layout line, the live readout and the three pictures for this frame.
export function refreshPadLive(root, pad) {
  setText(root.querySelector('.ctl-pad-layout'), layoutDescription(pad));
  setText(root.querySelector('.ctl-pad-stick'), stickReadout(pad));
  const left = root.querySelector('.ctl-dz-left-pic');
  if (!left) return;
  const zones = padDeadZones();
  const c = colours(left);
  const canvases = {
    left,
    right: root.querySelector('.ctl-dz-right-pic'),
    trigger: root.querySelector('.ctl-dz-trig-pic'),
  };
  for (const side of ['left', 'right']) {
    const picture = stickPicture(pad, side, zones);
    if (canvases[side]) {
      drawStick(canvases[side], picture, zones[side], c);
      setText(canvases[side].parentNode?.querySelector('.ctl-dz-text'), picture.text);
    }
  }
  const triggers = triggerPicture(pad, zones);
  if (canvases.trigger) {
    drawTriggers(canvases.trigger, triggers, zones.trigger, c);
    setText(canvases.trigger.parentNode?.querySelector('.ctl-dz-text'), triggers.text);
  }
}
