// The painted settings screen: four category tabs and eight rows of value
// plates over the "settings" art, run as a modal stage. A click moves a row
// to its next value, a right click to the previous one; Left and Right do
// the same on a focused plate, and 1 to 4 pick the category.
import { dom } from '../ui/dom.js';
import { Plate, layoutText, openPaintedScreen, stageTitle } from '../ui/stage.js';
import { control, numberedControls, rectOf, textAt } from '../ui/layout.js';
import { fitText } from '../ui/fitText.js';
import { overlayStage } from '../ui/dialogs/overlay.js';
import { cycleSetting, chooseSetting, isDisabled, resetCategory, settingText, shownRows } from './settingRows.js';
import { InterfaceSettings } from './interfaceSettings.js';
import { settingsContext } from './settingsContext.js';
import { previewCrosshair } from './configMenu.js';
import { ROWS_PER_CATEGORY, screenMeasures as S, screenTexts as T } from './settingsTable.js';
import { reportCaught } from '../services/errorReporter.js';

// The rectangles of a two-part slot: the first part 58 % of the room.
export function partRects(rect) {
  const [x, y, w, h] = rect;
  const first = Math.round((w - S.partGap) * S.firstPart);
  return [[x, y, first, h], [x + first + S.partGap, y, w - first - S.partGap, h]];
}

// The rectangles of a choice slot: widths in proportion to the labels'
// lengths (each counted as at least 8), the last reaching the right edge.
export function choiceRects(rect, labels) {
  const [x, y, w, h] = rect;
  const weights = labels.map((l) => Math.max(S.choiceMinChars, String(l).length));
  const total = weights.reduce((a, b) => a + b, 0);
  const room = w - S.choiceGap * (labels.length - 1);
  const out = [];
  let left = x;
  weights.forEach((weight, i) => {
    const width = i === labels.length - 1 ? x + w - left : Math.round((room * weight) / total);
    out.push([left, y, width, h]);
    left += width + S.choiceGap;
  });
  return out;
}

// The value plate specs of the eight slots: the layout's own, and below
// the last one further slots 30 units apart.
function slotSpecs(layout) {
  const specs = numberedControls(layout, 'value');
  const out = [];
  for (let slot = 0; slot < ROWS_PER_CATEGORY; slot++) {
    if (specs[slot]) {
      out.push(specs[slot]);
      continue;
    }
    const last = specs[specs.length - 1];
    const r = rectOf(last?.hitRect) ?? [370, S.labels.y - 12, 200, 24];
    const extra = slot - (specs.length - 1);
    out.push({ ...last, id: `value-${slot + 1}`, hitRect: [r[0], r[1] + S.plateStep * extra, r[2], r[3]] });
  }
  return out;
}

const tooltip = (row, value, hint) => `${row.label}: ${value}${row.title ? ` - ${row.title}` : ''}${hint}`;

export async function SettingsScreen(categories, options = {}) {
  const opened = await openPaintedScreen('settings', 'mw-settings');
  if (!opened) return undefined;
  const { art, stage, layout } = opened;
  stageTitle(stage, layout, T.title);
  const headingItem = textAt(layout, ...S.heading.at) ?? { anchor: S.heading.at };
  layoutText(stage, headingItem, T.heading, { maxWidth: S.heading.maxWidth, className: 'mw-settings-heading' });

  let current = categories.find((c) => c.id === options.tab) ?? categories[0];
  let overlay = null;
  let timer = null;

  // Labels.
  const labelStyle = textAt(layout, S.labels.x, S.labels.y);
  const labels = Array.from({ length: ROWS_PER_CATEGORY }, (_, slot) => stage.text([S.labels.x, S.labels.y + S.labels.step * slot], '', {
    align: 'lm', size: labelStyle?.size ?? S.labels.size, colour: labelStyle?.color ?? labelStyle?.colour ?? S.labels.colour,
    maxWidth: S.labels.maxWidth, z: S.labels.depth, className: 'mw-setting-label',
  }));

  // A change, then a refresh now and once more when it has finished.
  const changed = (result) => {
    refresh();
    result?.then?.(() => refresh(), () => refresh());
  };

  // Value plates, and per slot the part and choice plates made on demand.
  const specs = slotSpecs(layout);
  const slots = specs.map((spec, slot) => {
    const s = { spec, rect: rectOf(spec.hitRect), row: null, parts: null, preview: null, choices: null, choiceKey: '' };
    s.plate = new Plate(art, stage.canvas, {
      spec, kind: 'blank', label: '', size: S.valueSize, className: 'mw-setting-value',
      onClick: () => changed(cycleSetting(s.row, +1)),
    });
    s.plate.el.dataset.control = `value-${slot + 1}`;
    s.plate.el.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      if (!s.plate.disabled) changed(cycleSetting(s.row, -1));
    });
    return s;
  });

  const partPlates = (s, slot) => {
    if (s.parts) return s.parts;
    s.parts = partRects(s.rect).map((rect, part) => {
      const plate = new Plate(art, stage.canvas, {
        spec: { ...s.spec, hitRect: rect }, kind: 'blank', label: '', size: S.valueSize, slice: S.partSlice, className: 'mw-setting-value',
        onClick: () => changed(cycleSetting(s.row?.parts?.[part], +1)),
      });
      plate.el.dataset.control = `value-${slot + 1}-${part}`;
      plate.el.addEventListener('contextmenu', (e) => {
        e.preventDefault();
        if (!plate.disabled) changed(cycleSetting(s.row?.parts?.[part], -1));
      });
      return plate;
    });
    const sample = dom('span.xh-sample');
    s.preview = stage.put(dom('span.xh-preview.mw-setting-preview', { 'aria-hidden': 'true' }, sample),
      [s.rect[0] - S.preview.gap - S.preview.width, s.rect[1], S.preview.width, s.rect[3]], S.preview.depth);
    s.sample = sample;
    return s.parts;
  };

  const choicePlates = (s, slot, row) => {
    const key = row.options.map((o) => o.label).join('\n');
    if (s.choices && s.choiceKey === key) return s.choices;
    for (const c of s.choices ?? []) c.plate.el.remove();
    s.choiceKey = key;
    s.choices = choiceRects(s.rect, row.options.map((o) => o.label)).map((rect, i) => {
      const option = row.options[i];
      const choose = (e) => {
        e?.preventDefault?.();
        if (!plate.disabled) changed(chooseSetting(s.row, option.id));
      };
      const plate = new Plate(art, stage.canvas, {
        spec: { ...s.spec, hitRect: rect }, kind: 'blank', label: option.label, size: S.valueSize, slice: S.partSlice,
        className: 'mw-setting-choice', onClick: choose,
      });
      plate.el.dataset.control = `value-${slot + 1}-choice-${option.id}`;
      plate.el.addEventListener('contextmenu', choose);
      return { plate, option, fitted: '' };
    });
    return s.choices;
  };

  // Tabs and the art plates.
  const tabs = categories.map((category) => {
    const spec = control(layout, `tab-${category.id}`);
    if (!spec) return null;
    return {
      category,
      plate: new Plate(art, stage.canvas, {
        spec, kind: 'blank', label: category.label,
        onClick: () => {
          current = category;
          refresh();
        },
      }),
    };
  }).filter(Boolean);
  const artPlate = (id, run) => {
    const spec = control(layout, id);
    return spec ? new Plate(art, stage.canvas, { spec, kind: 'art', onClick: run }) : null;
  };
  artPlate('back', () => overlay?.close());
  artPlate('apply', () => overlay?.close());
  artPlate('restore', () => {
    resetCategory(current);
    refresh();
  });

  const setLabel = (el, text) => {
    if (el.textContent === text) return;
    el.textContent = text;
    fitText(el).catch(reportCaught);
  };

  const showPlate = (plate, row, value, hint) => {
    plate.el.hidden = false;
    plate.label = value;
    plate.disabled = isDisabled(row);
    plate.title = tooltip(row, value, hint);
    plate.el.setAttribute('aria-label', `${row.label}: ${value}`);
  };

  function refresh() {
    for (const t of tabs) t.plate.selected = t.category === current;
    const rows = shownRows(current);
    slots.forEach((s, slot) => {
      const row = rows[slot] ?? null;
      s.row = row;
      s.plate.el.hidden = !row || Boolean(row.parts) || Boolean(row.choices);
      for (const p of s.parts ?? []) p.el.hidden = !row?.parts;
      if (s.preview) s.preview.hidden = row?.preview !== 'crosshair';
      for (const c of s.choices ?? []) c.plate.el.hidden = !row?.choices;
      setLabel(labels[slot], row?.label ?? '');
      if (!row) return;
      if (row.choices) {
        const value = row.get();
        for (const c of choicePlates(s, slot, row)) {
          const on = c.option.id === value;
          c.plate.el.hidden = false;
          c.plate.label = c.option.label;
          c.plate.selected = on;
          c.plate.disabled = isDisabled(row);
          c.plate.title = `${row.label}: ${c.option.label}${c.option.title ? ` - ${c.option.title}` : ''}${on ? T.inUse : T.toSwitch}`;
          c.plate.el.setAttribute('aria-label', `${row.label}: ${c.option.label}${on ? T.inUseLabel : ''}`);
          if (c.fitted !== c.option.label) {
            c.fitted = c.option.label;
            fitText(c.plate.labelEl, S.choiceFit).catch(reportCaught);
          }
        }
      } else if (row.parts) {
        partPlates(s, slot).forEach((plate, i) => {
          const part = row.parts[i];
          showPlate(plate, part, settingText(part), T.hint);
          if (isDisabled(row)) plate.disabled = true;
        });
        s.preview.hidden = row.preview !== 'crosshair';
        if (row.preview === 'crosshair') {
          const [colour, size] = row.parts.map((p) => p.get());
          previewCrosshair(s.sample, { colour, size: Number(size) });
        }
      } else {
        showPlate(s.plate, row, settingText(row), row.action ? '' : T.hint);
      }
    });
  }

  const focusedSlot = () => {
    const el = document.activeElement;
    for (const s of slots) {
      if (!s.row) continue;
      if (s.plate.el === el) return { row: s.row };
      const part = (s.parts ?? []).findIndex((p) => p.el === el);
      if (part >= 0 && s.row.parts) return { row: s.row.parts[part] };
      if ((s.choices ?? []).some((c) => c.plate.el === el)) return { row: s.row };
    }
    return null;
  };

  const keys = (e) => {
    const n = Number(e.key);
    if (/^[1-4]$/.test(e.key) && categories[n - 1]) {
      current = categories[n - 1];
      refresh();
      return true;
    }
    if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      const at = focusedSlot();
      if (!at || at.row.action) return false;
      changed(cycleSetting(at.row, e.key === 'ArrowRight' ? +1 : -1));
      return true;
    }
    return false;
  };

  refresh();
  overlay = overlayStage(stage, {
    className: 'mw-settings-overlay',
    keys,
    onClose: () => options.onClose?.(),
  });
  document.body.appendChild(stage.root);
  timer = setInterval(() => {
    if (overlay.closed) {
      clearInterval(timer);
      return;
    }
    refresh();
  }, S.refreshMs);
  (tabs.find((t) => t.category === current)?.plate.el ?? slots[0].plate.el).focus();
  return { close: () => overlay.close(), get closed() { return overlay.closed; }, refresh };
}

let open = null; // the screen shown, or true while it is being made

// Resolves true when the screen is shown (or already was), false when it
// cannot be made; the caller then opens the Config menu instead.
export async function openSettings(audio, options = {}) {
  if (open) return true;
  open = true;
  try {
    const screen = await SettingsScreen(InterfaceSettings(settingsContext(audio)), {
      tab: options.tab,
      onClose: () => {
        open = null;
        options.onClose?.();
      },
    });
    if (!screen) {
      open = null;
      return false;
    }
    if (!screen.closed) open = screen;
    return true;
  } catch (error) {
    console.error(T.unavailable, error);
    open = null;
    return false;
  }
}
