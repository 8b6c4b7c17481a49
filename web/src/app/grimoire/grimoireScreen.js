// The painted Grimoire: one stage per tab from the "grimoire-<tab>" art,
// drawn from the editor's plain view records. Every control goes through
// the editor's `press`; this module opens the stages and forwards, the
// tabs draw themselves (grimoireTabDrawing.js).
import { dom } from '../ui/dom.js';
import { Plate, openPaintedScreen, stageTitle } from '../ui/stage.js';
import { LIGHT, control } from '../ui/layout.js';
import { stageKeys } from '../ui/stageKeys.js';
import { mageFigures, preloadScreenArt, runeTable } from '../services/screenArt.js';
import { figureView } from '../character/looks/figures.js';
import { GrimoireEditor } from './grimoireEditor.js';
import { joinStrip } from '../feats/joinStrip.js';
import { heldRedraws } from '../ui/heldRedraws.js';
import { SHELL } from './grimoireLayout.js';
import { TABS, grimoireTexts as T } from './grimoireTable.js';
import { FigureShelf, grimoireKey } from './grimoireScreenRules.js';
import { GrimoireLayer } from './grimoireDrawing.js';
import { TAB_DRAWERS } from './grimoireTabDrawing.js';

// Layers the screen draws itself, or not at all.
const SKIPPED_FILES = /^layers\/(mage|large-preview|locked-model-tag|model-picker|spell-visuals|model-image-[a-z]+)\.png$/;
export const skipGrimoireLayer = (layer) => layer?.kind === 'bar' || SKIPPED_FILES.test(String(layer?.file ?? ''));

const isField = (el) => Boolean(el?.closest?.('input, textarea, select'));

// host: see grimoireHost; extras: tabs, overlay, lookFigure (row, big),
// readyMages () → the mages whose figures are ready (or its promise),
// onChanged (listener) → unsubscribe, storage, join, account.
export async function GrimoireScreen(host, tab, extras = {}) {
  const model = new GrimoireEditor(host, tab, extras);
  const el = dom('div.mw-grimoire-screen');
  const offs = [];
  let opened;
  let shell;
  let offKeys;
  let seq = 0;
  let closed = false;
  // Another player's join strip: made once, so that its open choices and a
  // running join outlive the redraws.
  const strip = extras.join ? joinStrip(extras.join, { painted: true }) : undefined;
  if (strip) offs.push(() => strip.stop());

  // Art or news that arrives late waits while a button is held or a row is
  // dragged; the player's own actions draw at once.
  const redraws = heldRedraws(el, () => draw(), { drags: true });
  const drawWhenFree = () => redraws.request();
  offs.push(() => redraws.dispose());

  const act = (action, arg) => {
    const answer = model.press(action, arg);
    if (answer === 'tab') build(model.tab);
    else if (answer === 'draw') draw();
    return answer;
  };
  const layer = new GrimoireLayer({ model, host, extras, act, strip, shelf: new FigureShelf(drawWhenFree) });

  function shellPlate(art, stage, name, spec, options) {
    const p = new Plate(art, stage.canvas, { spec, kind: spec.states ? 'art' : 'blank', ...options, label: spec.states ? '' : options.label });
    p.el.dataset.control = name;
    return p;
  }

  async function build(name) {
    const mine = ++seq;
    const classes = `mw-grimoire mw-grimoire-${name}${model.overlay ? ' mw-overlay-stage mw-grimoire-over' : ''}`;
    const next = await openPaintedScreen(`grimoire-${name}`, classes, { skipLayer: skipGrimoireLayer });
    if (!next) return false;
    if (mine !== seq || closed) {
      next.stage.dispose();
      return true;
    }
    offKeys?.();
    opened?.stage.dispose();
    opened = next;
    const { stage, layout, art } = opened;
    stage.root.dataset.tab = name;
    stage.root.setAttribute('aria-label', T.title);
    el.replaceChildren(stage.root);
    stageTitle(stage, layout, T.title);
    shell = { tabs: {} };
    shell.back = shellPlate(art, stage, 'back', control(layout, 'back') ?? { id: 'plate', hitRect: SHELL.back }, {
      label: T.leave, title: model.overlay ? T.backOverlay : T.back, onClick: () => act('back'),
    });
    TABS.forEach((t, i) => {
      shell.tabs[t] = shellPlate(art, stage, `tab-${t}`, control(layout, `tab-${t}`) ?? { id: 'plate', hitRect: SHELL.tab(i) }, {
        label: t, className: 'mw-gr-tab', onClick: () => act(`tab-${t}`),
      });
    });
    const dyn = dom('div.mw-gr-layer');
    Object.assign(dyn.style, { position: 'absolute', left: '0', top: '0', width: '640px', height: '480px' });
    stage.put(dyn, null, 30);
    shell.status = stage.text(SHELL.status, '', { size: 11, colour: LIGHT, maxWidth: SHELL.statusWidth, className: 'mw-gr-status' });
    shell.status.setAttribute('role', 'status');
    offKeys = stageKeys(stage, { keys, back: () => act('back') });
    Object.assign(layer, { opened, dyn, persist: {} });
    draw();
    return true;
  }

  function showStatus(status) {
    shell.status.textContent = status?.text ?? '';
    shell.status.classList.toggle('error', Boolean(status?.bad));
    if (status?.short) {
      shell.status.dataset.short = status.short;
      requestAnimationFrame(() => {
        if (shell.status.scrollWidth > shell.status.clientWidth + 1) shell.status.textContent = status.short;
      });
    }
  }

  function draw() {
    if (closed || !opened || opened.stage.root.dataset.tab !== model.tab) return;
    redraws.drawn();
    const focused = document.activeElement?.dataset?.control;
    for (const [t, p] of Object.entries(shell.tabs)) {
      const tv = model.tabsView().find((x) => x.tab === t);
      p.title = tv.title;
      p.disabled = tv.disabled;
      p.selected = tv.on;
      p.el.setAttribute('aria-current', tv.on ? 'page' : 'false');
    }
    layer.dyn.replaceChildren();
    const shown = { preview: false };
    const status = TAB_DRAWERS[model.tab](layer, shown);
    if (!shown.preview) layer.stopPreview();
    showStatus(status);
    if (focused && focused !== 'search') opened.stage.root.querySelector(`[data-control="${CSS.escape(focused)}"]`)?.focus();
  }

  function keys(e) {
    const does = grimoireKey({ key: e.key, ctrlKey: e.ctrlKey, altKey: e.altKey, metaKey: e.metaKey, field: isField(e.target), control: e.target?.dataset?.control ?? '' }, model.tab);
    if (!does) return false;
    if (does.step) {
      e.preventDefault();
      if (model.stepTab(does.step) === 'tab') build(model.tab);
    } else if (does.action) {
      e.preventDefault();
      act(does.action);
    }
    return true;
  }

  // Lets go of everything the screen runs: its strip, listeners and stage.
  function release() {
    if (closed) return;
    closed = true;
    seq += 1;
    layer.stopPreview();
    for (const off of offs.splice(0)) off();
    offKeys?.();
    opened?.stage.dispose();
    el.remove();
  }

  model.onChange = () => drawWhenFree();
  let built;
  try {
    built = await build(model.tab);
  } catch (error) {
    // Nothing of a screen that never showed may go on running.
    release();
    throw error;
  }
  if (!built) {
    release();
    return undefined;
  }
  for (const t of TABS) if (t !== model.tab) preloadScreenArt(`grimoire-${t}`);
  Promise.all([
    runeTable().catch(() => undefined),
    mageFigures().catch(() => undefined),
    Promise.resolve(extras.readyMages()).catch(() => []),
  ]).then(([table, found, ready]) => {
    if (closed) return;
    layer.runes = Array.isArray(table) ? table : [];
    layer.figures = found;
    if (found) layer.shelf.make = (mage, view, tone, palette) => figureView(found, mage, view, tone, { palette });
    if (Array.isArray(ready)) model.setReady(ready);
    drawWhenFree();
  });
  offs.push(
    extras.onChanged((update) => {
      if (model.outsideChange(update)) drawWhenFree();
    }),
    host.onQuests((state) => {
      if (model.questsChanged(state)) drawWhenFree();
    }),
  );

  return {
    el,
    model,
    get stage() { return opened?.stage; },
    setTab(name) {
      if (model.setTab(name) === 'tab') return build(model.tab);
      return Promise.resolve(true);
    },
    redraw: draw,
    dispose: release,
  };
}
