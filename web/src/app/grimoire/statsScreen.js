// The painted stats screen: ten stats with their plus and minus plates, the
// selected stat's panel and the level line, over the Grimoire's research
// art as a modal page. The model is `StatsEditor`.
import { dom } from '../ui/dom.js';
import { confirmAction } from '../ui/dialogs/dialog.js';
import { Plate, StageBar, openPaintedScreen, stageTitle } from '../ui/stage.js';
import { LIGHT, control } from '../ui/layout.js';
import { overlayStage } from '../ui/dialogs/overlay.js';
import { loadedScreenArt, screenArt } from '../services/screenArt.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { ARCH_MAGUS } from '../../../engine/src/game/classes/classesTable.js';
import { STAT_NAMES } from '../../../engine/src/rules/vitals.js';
import { statPointsOf, statsOf } from '../character/spells/spellbookRules.js';
import { StatsEditor } from './statsEditor.js';
import { STATS } from './grimoireLayout.js';
import { UpdateReason, statsTexts as T } from './grimoireTable.js';

// The host of one character's stats, read live from the client.
export function statsHost(client, character, slot, options = {}) {
  const record = () => client.characters?.get(slot) ?? character;
  return {
    get name() { return record()?.name ?? ''; },
    get discipline() { return classById(record()?.class)?.name ?? ''; },
    get classId() { return record()?.class; },
    get level() { return record()?.level ?? 1; },
    get experience() { return record()?.experience ?? 0; },
    get maxLevel() { return client.maxLevel; },
    get god() { return record()?.class === ARCH_MAGUS; },
    get stored() { return statsOf(record()); },
    get points() { return statPointsOf(record()); },
    get rules() { return client.statRules; },
    get castDelayMs() { return client.castDelayMs; },
    get resetsLeft() { return record()?.statResets; },
    async save(stats) {
      const c = record();
      const changes = {};
      STAT_NAMES.forEach((name, i) => { changes[name] = stats[i]; });
      const before = statsOf(c).reduce((n, v, i) => n + Math.max(0, stats[i] - v), 0);
      await client.saveCharacter(c, slot, changes);
      Object.assign(c, changes, { statPoints: Math.max(0, statPointsOf(c) - before) });
    },
    confirm: options.confirm ?? ((text, primary) => confirmAction(text, { primary })),
    resetStats: client.resetStats ? () => client.resetStats(slot) : undefined,
    onChanged: (listener) => client.onCharacterUpdate((update) => {
      if (update.slot === slot && update.reason !== UpdateReason.Save) listener(update);
    }),
  };
}

// Opens the painted stats screen; false (and a log line) without its art.
// options: onClose ({changed}), confirm.
export async function openStats(client, character, slot, options = {}) {
  const opened = await openPaintedScreen('grimoire-research', 'mw-stats', { skipLayer: (layer) => layer.kind === 'bar' });
  if (!opened) {
    console.warn(T.artMissing);
    return false;
  }
  const host = statsHost(client, character, slot, options);
  const model = new StatsEditor(host);
  const { stage, layout, art } = opened;
  // The plus and minus wear the spells art's socket plate when it is here.
  const spells = loadedScreenArt('grimoire-spells') ?? (await screenArt('grimoire-spells').catch(() => undefined));
  const small = spells?.blank?.('socket', 'rest') ? { art: spells, id: 'socket' } : { art, id: 'plate' };
  stageTitle(stage, layout, T.title);
  let changed = false;
  let page;
  const backSpec = control(layout, 'back') ?? { id: 'plate', hitRect: [536, 450, 94, 24] };
  const back = new Plate(art, stage.canvas, { spec: backSpec, kind: backSpec.states ? 'art' : 'blank', title: T.back, onClick: () => leave() });
  back.el.dataset.control = 'back';
  const layer = dom('div.mw-stats-layer');
  Object.assign(layer.style, { position: 'absolute', left: '0', top: '0', width: '640px', height: '480px' });
  stage.put(layer, null, 30);
  const status = stage.text([20, 462], '', { size: 11, colour: LIGHT, maxWidth: 500, className: 'mw-stats-status' });
  status.setAttribute('role', 'status');

  const text = (at, content, opts = {}) => {
    const t = stage.text(at, content, { size: 11, colour: LIGHT, ...opts });
    layer.appendChild(t);
    return t;
  };
  const plate = (control, rect, opts = {}) => {
    const look = opts.small ? small : { art, id: 'plate' };
    const p = new Plate(look.art, layer, {
      spec: { id: look.id, hitRect: rect }, kind: 'blank', label: opts.label ?? '', title: opts.title ?? '', className: opts.className,
      onClick: opts.onClick,
    });
    p.el.dataset.control = control;
    p.disabled = Boolean(opts.disabled);
    p.selected = Boolean(opts.selected);
    if (opts.hidden) p.el.hidden = true;
    return p;
  };

  const run = async (work) => {
    const done = await work();
    if (done) changed = true;
    draw();
  };

  function draw(focus) {
    const focused = focus ?? document.activeElement?.dataset?.control;
    layer.replaceChildren();
    text(STATS.head, model.head(), { size: 12, align: 'mm', className: 'mw-stats-head' });
    const ro = model.readOnly;
    model.rows().forEach((row, i) => {
      const y = STATS.row(i);
      const plateRect = [STATS.plate[0], y, STATS.plate[2], STATS.plate[3]];
      const name = T.plateName(row.label, row.value, row.added, row.effect);
      const p = plate(`stat-${i}`, plateRect, {
        label: row.label, title: row.tip, selected: model.sel === i, className: `mw-stats-plate${row.active ? '' : ' inactive'}`,
        onClick: () => { model.sel = i; draw(); },
      });
      p.el.setAttribute('aria-label', name);
      text([STATS.value[0], y + STATS.value[1]], T.value(row.value, row.added), { size: 12, className: `mw-stats-value${row.added > 0 ? ' added' : ''}${row.active ? '' : ' inactive'}` });
      const atCap = row.value >= 200;
      plate(`minus-${i}`, [STATS.minus[0], y, STATS.minus[2], STATS.minus[3]], {
        small: true, label: '−', title: T.minusTitle(row.label), disabled: !row.canTake, hidden: ro,
        onClick: () => { if (model.take(i)) draw(`minus-${i}`); },
      });
      plate(`plus-${i}`, [STATS.plus[0], y, STATS.plus[2], STATS.plus[3]], {
        small: true, label: '+', title: atCap ? T.capTitle(row.label) : T.plusTitle(row.label), disabled: !row.canAdd, hidden: ro,
        onClick: () => { if (model.add(i)) draw(`plus-${i}`); },
      });
    });
    const sel = model.rows()[model.sel];
    const lines = [
      T.selected(sel.label, sel.value, sel.added),
      sel.active ? sel.effect : T.inactiveEffect(sel.effect),
      sel.tip,
    ];
    let y = STATS.selected[1];
    lines.forEach((line, i) => {
      const t = text([STATS.selected[0], y], line, { size: i === 0 ? 13 : 10, maxWidth: 300, className: i === 2 ? 'mw-stats-tip' : undefined });
      y += i === 2 ? STATS.detailStep * 4 : STATS.detailStep;
      if (i === 2) Object.assign(t.style, { transform: 'none', top: `${y - STATS.detailStep * 4 - 6}px` });
    });
    for (const d of model.derived()) {
      text([STATS.selected[0], y], d.text, { size: 11, className: `mw-stats-derived${d.changed ? ' changed' : ''}` });
      y += STATS.detailStep;
    }
    const level = model.level();
    text([STATS.selected[0], STATS.levelBar[1] - 12], level.line, { size: 11 });
    const bar = new StageBar(art, layer, null, 22, STATS.levelBar, T.levelBarName);
    bar.set(level.fraction, level.detail);
    text([STATS.selected[0], STATS.levelBar[1] + 20], level.detail, { size: 10 });
    const blocked = model.resetBlocked();
    const dirty = model.dirty && !model.busy;
    plate('undo', STATS.undo, { label: T.undo, title: T.undoTitle, disabled: !dirty, hidden: ro, onClick: () => { model.undo(); draw('undo'); } });
    if (host.resetStats && !ro) {
      const left = model.resetsText();
      plate('reset', STATS.reset, {
        label: T.resetButton, title: blocked || T.resetTitle(left), disabled: Boolean(blocked), onClick: () => run(() => model.reset()),
      });
    }
    plate('save', STATS.save, {
      label: model.spent > 0 ? T.saveSpend(model.spent) : T.save, title: T.saveTitle, disabled: !dirty, hidden: ro, className: 'mw-stats-save',
      onClick: () => run(() => model.save()),
    });
    const s = model.status();
    status.textContent = s.text;
    status.classList.toggle('error', s.bad);
    if (focused) stage.root.querySelector(`[data-control="${CSS.escape(focused)}"]`)?.focus();
  }

  async function leave() {
    if (model.dirty && !(await host.confirm(T.leaveQuestion, T.leave))) return;
    page.close();
  }

  function keys(e) {
    if (e.key === 'Escape') {
      e.preventDefault();
      leave();
      return true;
    }
    if (e.key === '+' || e.key === '=') {
      e.preventDefault();
      if (model.add(model.sel)) draw();
      return true;
    }
    if (e.key === '-' || e.key === '_') {
      e.preventDefault();
      if (model.take(model.sel)) draw();
      return true;
    }
    return false;
  }

  const off = host.onChanged((update) => {
    if (update) {
      model.outsideChange();
      draw();
    }
  });
  page = overlayStage(stage, {
    className: 'mw-stats-overlay',
    keys,
    onClose: () => {
      off?.();
      options.onClose?.({ changed });
    },
  });
  document.body.appendChild(stage.root);
  draw('stat-0');
  return { close: () => page.close(), get closed() { return page.closed; }, model, stage };
}
