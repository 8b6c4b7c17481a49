// The painted Sanctum: the account's slots as alcoves of the "sanctum"
// screen art, paged, with the chosen mage's actions and the painted delete
// question. It only draws and reports: what the buttons do is the caller's.
import { dom } from '../ui/dom.js';
import { openPaintedScreen, Plate, artImage } from '../ui/stage.js';
import { LIGHT, control, pointOf, rectOf } from '../ui/layout.js';
import { stageKeys } from '../ui/stageKeys.js';
import { fitFirst } from '../ui/fitText.js';
import {
  alcoveWords, createTarget, enterTitle, nextFilled, pageOf, pagingOf, placeholderFile, placeholderKey, slotAt,
} from '../character/spells/slotRules.js';
import { confirmsName } from './deleteCharacterDialog.js';
import {
  ACTION_BARS, EXTRA_BUTTONS, PAGE_NUMERALS, SLOT_COUNT, STATUS_ANCHOR, sanctumTexts as T,
} from '../character/sanctumTable.js';
import { showPortrait } from '../../../engine/src/art/portraits.js';

// The layer kinds drawn over the background; the hover labels and the
// question's backdrop are drawn by the screen itself.
const DRAWN = new Set(['lighting', 'name-panels', 'shadows', 'title', 'page-indicator', 'character-context']);
const QUESTION_AT = [170, 140, 300, 200];
const FALLBACK_CONTEXT = [320, 312];
const NAME_FIELD_MAX = 20;
const NUMERAL = '#91A4AB';
const NUMERAL_CURRENT = '#DAF8EF';

const byName = (value, key) => (value && typeof value === 'object' ? value[key] : value);
const stateFile = (state) => (typeof state === 'string' ? state : state?.full);
const isTyping = (el) => Boolean(el?.closest?.('input, textarea, select, [role="listbox"], .panel, [role="dialog"]'));

// options: slots (descriptors, null for empty), slotCount, selected,
// message, enter (slot), create (slot), remove (slot, typed name) (a
// promise), settings (anchor), hall, calendar, account, guide, credits,
// signOut, onSelect (slot), chooseTitle, actions. Nothing when the art is
// missing or has no alcoves.
export async function paintedSanctum(options = {}) {
  const opened = await openPaintedScreen('sanctum', 'mw-sanctum', { skipLayer: (layer) => !DRAWN.has(layer.kind) });
  if (!opened) return undefined;
  const { art, stage, layout } = opened;
  const specs = Array.isArray(layout.slots) ? layout.slots.filter((s) => s && rectOf(s.hitRect)) : [];
  if (specs.length === 0) {
    stage.dispose();
    return undefined;
  }
  stage.root.dataset.place = 'study';
  stage.root.setAttribute('aria-label', 'Sanctum');

  const slots = [...(options.slots ?? [])];
  const slotCount = options.slotCount ?? SLOT_COUNT;
  const paging = pagingOf(layout.paging, specs.length);
  const alcoveCount = Math.min(specs.length, paging.visible);
  const actions = Array.isArray(options.actions) ? options.actions : [];
  let selected = Number.isInteger(options.selected) && slots[options.selected] ? options.selected : undefined;
  let page = Math.min(pageOf(paging, selected), paging.pages - 1);
  let hover;
  let message = options.message ?? '';
  let seasonLine;
  let titleButton = false;
  const contextLead = document.createTextNode('');
  const titleChoice = options.chooseTitle
    ? dom('button.mw-sanctum-title', { type: 'button', title: T.titleButton, onclick: () => options.chooseTitle() })
    : undefined;
  const question = { open: false, running: false };
  const interactive = [];
  const disposers = [];

  const selectedSlot = () => (selected !== undefined ? slots[selected] : null);
  const sealed = (slot) => slot >= slotCount;

  // --- The alcoves.
  const alcoves = specs.slice(0, alcoveCount).map((spec, i) => {
    const states = {};
    for (const name of ['empty', 'hover', 'selected']) {
      states[name] = stage.image(artImage(art, stateFile(spec.states?.[name])), 20, `mw-alcove-${name}`);
    }
    const hoverLayer = (layout.layers ?? []).find((l) => l?.kind === 'hover-label' && String(l.file ?? '').includes(`slot-${spec.id}-`));
    const hoverLabel = hoverLayer ? stage.image(artImage(art, hoverLayer.file), 55, 'mw-alcove-hover-label', rectOf(hoverLayer.rect)?.slice(0, 2)) : null;
    const cell = spec.characterCellLogical ?? [96, 128];
    const anchor = pointOf(spec.characterCellAnchorLogical) ?? { x: cell[0] / 2, y: cell[1] };
    const scale = Number(spec.characterScale) || 1;
    const stand = pointOf(spec.characterAnchor) ?? { x: 0, y: 0 };
    const figure = dom('img.mw-alcove-figure', { alt: '', draggable: 'false' });
    figure.style.pointerEvents = 'none';
    stage.put(figure, [stand.x - anchor.x * scale, stand.y - anchor.y * scale, cell[0] * scale, cell[1] * scale], 30);
    const text = (key, className) => {
      const el = stage.text(spec.labelAnchors?.[key] ?? [0, 0], '', {
        size: byName(spec.labelFontSize, key) ?? 11, colour: spec.textColour ?? undefined, align: 'mm', className,
      });
      const width = byName(spec.textMaxWidth, key);
      if (width) Object.assign(el.style, { width: `${width}px`, whiteSpace: 'nowrap', overflow: 'hidden' });
      return el;
    };
    const name = text('name', 'mw-alcove-name');
    const line = text('classLevel', 'mw-alcove-line');
    const hit = stage.hit(spec.hitRect, spec.hoverLabel || T.characterN(i + 1), 60, 'mw-alcove-hit');
    hit.dataset.alcove = String(i);
    const enterHover = () => { hover = i; redraw(); };
    const leaveHover = () => { if (hover === i) { hover = undefined; redraw(); } };
    hit.addEventListener('pointerenter', enterHover);
    hit.addEventListener('focus', enterHover);
    hit.addEventListener('pointerleave', leaveHover);
    hit.addEventListener('blur', leaveHover);
    hit.addEventListener('click', () => pressAlcove(i));
    hit.addEventListener('dblclick', () => {
      const slot = slotAt(paging, page, i);
      if (slots[slot] && !slots[slot].locked && !sealed(slot)) options.enter?.(slot);
    });
    interactive.push(hit);
    return { spec, states, hoverLabel, figure, name, line, hit, fontSizes: { name: byName(spec.labelFontSize, 'name') ?? 11, line: byName(spec.labelFontSize, 'classLevel') ?? 11 } };
  });

  function pressAlcove(i) {
    const slot = slotAt(paging, page, i);
    if (sealed(slot)) return;
    if (!slots[slot]) {
      options.create?.(slot);
      return;
    }
    select(slot);
  }

  function select(slot) {
    if (slot === undefined || !slots[slot]) return;
    selected = slot;
    page = pageOf(paging, slot);
    options.onSelect?.(slot);
    redraw();
  }

  const enter = () => {
    const d = selectedSlot();
    if (d && !d.locked) options.enter?.(selected);
  };

  // --- Painted buttons.
  const plates = {};
  const plate = (id, run, extra = {}) => {
    const spec = extra.spec ?? control(layout, id);
    if (!spec) return null;
    const p = new Plate(art, stage.canvas, {
      spec, kind: 'art', label: extra.label ?? spec.text ?? '', title: extra.title ?? spec.label, at: extra.at,
      className: `mw-sanctum-control mw-sanctum-${id}`, onClick: (e) => run(e),
    });
    p.el.dataset.control = id;
    if (extra.label) p.el.setAttribute('aria-label', extra.label);
    plates[id] = p;
    interactive.push(p.el);
    return p;
  };
  plate('prev', () => turn(-1));
  plate('next', () => turn(1));
  plate('create', () => {
    const slot = createTarget(slots, slotCount, paging.accountSlots);
    if (slot !== undefined) options.create?.(slot);
  });
  plate('delete', () => openQuestion());
  plate('enter', enter);
  plate('settings', (e) => options.settings?.(e.currentTarget));
  plate('hall', () => options.hall?.());
  plate('credits', () => options.credits?.());
  plate('sign-out', () => options.signOut?.());
  const hallSpec = control(layout, 'hall');
  for (const extra of EXTRA_BUTTONS) {
    if (!options[extra.id] || !hallSpec) continue;
    plate(extra.id, () => options[extra.id]?.(), { spec: hallSpec, at: extra.at, label: extra.label, title: extra.title });
  }

  // --- Character actions: painted where the art has the control, else in
  // the bars.
  const actionButtons = [];
  const painted = actions.filter((a) => control(layout, a.id)?.group === 'character');
  const bars = {};
  const bar = (key, rect, label) => {
    const el = dom('div.mw-sanctum-bar', { role: 'toolbar', 'aria-label': label, class: `mw-sanctum-bar-${key}` });
    stage.put(el, rect, 45);
    bars[key] = el;
    return el;
  };
  for (const action of actions) {
    if (painted.includes(action)) {
      const p = plate(action.id, () => selected !== undefined && action.run?.(selected), { label: action.label, title: action.title });
      actionButtons.push({ action, plate: p });
      continue;
    }
    let where;
    if (painted.length) where = action.right ? (bars.right ?? bar('right', ACTION_BARS.right, T.rightBarLabel)) : (bars.side ?? bar('side', ACTION_BARS.side, T.barLabel));
    else where = bars.single ?? bar('single', ACTION_BARS.single, T.barLabel);
    const button = dom('button.mw-sanctum-action', { type: 'button', 'data-action': action.id });
    button.addEventListener('click', () => {
      if (selected !== undefined) action.run?.(selected);
    });
    where.appendChild(button);
    interactive.push(button);
    actionButtons.push({ action, button });
  }

  // --- Texts: the status line, the page numerals, the context line.
  const status = stage.text(STATUS_ANCHOR, '', { align: 'mm', size: 12, colour: LIGHT, className: 'mw-sanctum-status', maxWidth: 420 });
  status.setAttribute('role', 'status');
  const numerals = (Array.isArray(layout.paging?.numeralAnchors) ? layout.paging.numeralAnchors : [])
    .slice(0, Math.min(paging.pages, PAGE_NUMERALS.length))
    .map((at, p) => stage.text(at, PAGE_NUMERALS[p], { align: 'mm', size: 12, colour: NUMERAL, className: 'mw-page-numeral' }));
  const context = dom('div.mw-sanctum-context');
  const contextAt = pointOf(layout.characterActionBar?.contextAnchor) ?? { x: FALLBACK_CONTEXT[0], y: FALLBACK_CONTEXT[1] };
  Object.assign(context.style, { position: 'absolute', left: `${contextAt.x}px`, top: `${contextAt.y}px`, transform: 'translate(-50%, -50%)', whiteSpace: 'nowrap' });
  stage.put(context, null, 45);

  // --- The delete question: its own layer over everything else.
  const modalLayer = (layout.layers ?? []).find((l) => l?.kind === 'modal');
  const box = rectOf(modalLayer?.rect) ?? QUESTION_AT;
  const centre = box[0] + box[2] / 2;
  const root = dom('div.mw-question-dialog', { role: 'alertdialog', 'aria-modal': 'true', 'aria-label': T.question });
  Object.assign(root.style, { position: 'absolute', left: '0', top: '0', width: '0', height: '0', zIndex: '800' });
  root.hidden = true;
  stage.canvas.appendChild(root);
  const q = (el) => {
    if (el) root.appendChild(el);
    return el;
  };
  if (modalLayer) q(stage.image(artImage(art, modalLayer.file), 1, 'mw-layer-modal', box.slice(0, 2)));
  q(stage.text([centre, box[1] + 26], T.question, { align: 'mm', size: 15, z: 5, className: 'mw-question-title' }));
  const qLine = q(stage.text([centre, box[1] + 52], '', { align: 'mm', size: 11, z: 5, maxWidth: box[2] - 30, className: 'mw-question-line' }));
  q(stage.text([centre, box[1] + 72], T.questionNote, { align: 'mm', size: 10, z: 5, maxWidth: box[2] - 30, className: 'mw-question-note' }));
  const field = q(stage.put(dom('input.mw-input.mw-question-field', {
    type: 'text', maxlength: String(NAME_FIELD_MAX), autocomplete: 'off', spellcheck: 'false', 'aria-label': T.questionField,
  }), [box[0] + 30, box[1] + 92, box[2] - 60, 24], 5));
  const qStatus = q(stage.text([centre, box[1] + 130], '', { align: 'mm', size: 10, z: 5, maxWidth: box[2] - 30, className: 'mw-question-status' }));
  qStatus.setAttribute('role', 'status');
  const confirmPlate = plate('confirm-delete', () => confirmDelete());
  const cancelPlate = plate('cancel', () => closeQuestion());
  for (const p of [confirmPlate, cancelPlate]) {
    if (!p) continue;
    interactive.splice(interactive.indexOf(p.el), 1);
    q(p.el);
  }

  const questionName = () => selectedSlot()?.name ?? '';
  const syncQuestion = () => {
    if (confirmPlate) confirmPlate.disabled = question.running || !confirmsName(field.value, questionName());
    if (cancelPlate) cancelPlate.disabled = question.running;
  };
  function openQuestion() {
    const d = selectedSlot();
    if (!d || question.open) return;
    question.open = true;
    question.running = false;
    field.value = '';
    field.placeholder = d.name;
    qLine.textContent = `${d.name} — ${d.discipline} · Lv ${Math.max(d.level, d.realLevel || 0)}`;
    qStatus.textContent = '';
    qStatus.classList.remove('error');
    redraw();
    field.focus();
  }
  function closeQuestion() {
    if (!question.open || question.running) return;
    question.open = false;
    redraw();
    plates.delete?.el.focus();
  }
  async function confirmDelete() {
    if (!question.open || question.running || !confirmsName(field.value, questionName())) return;
    question.running = true;
    qStatus.textContent = T.deleting;
    qStatus.classList.remove('error');
    syncQuestion();
    try {
      await options.remove?.(selected, field.value);
      question.running = false;
      question.open = false;
      redraw();
    } catch (error) {
      question.running = false;
      qStatus.textContent = error?.message || String(error);
      qStatus.classList.add('error');
      syncQuestion();
    }
  }
  field.addEventListener('input', syncQuestion);
  field.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      confirmDelete();
    }
  });

  function turn(step) {
    const next = Math.min(paging.pages - 1, Math.max(0, page + step));
    if (next === page) return;
    page = next;
    redraw();
  }

  // --- Drawing.
  function drawAlcove(a, i) {
    const slot = slotAt(paging, page, i);
    const isSealed = sealed(slot);
    const d = isSealed ? null : slots[slot];
    const hovered = hover === i && !isSealed;
    const isSelected = Boolean(d) && selected === slot;
    const show = (el, on) => { if (el) el.style.display = on ? '' : 'none'; };
    show(a.states.empty, !d);
    show(a.states.hover, hovered && !isSelected);
    show(a.states.selected, isSelected);
    show(a.hoverLabel, hovered);
    a.hit.classList.toggle('selected', isSelected);
    a.hit.setAttribute('aria-pressed', isSelected ? 'true' : 'false');

    let url;
    if (d && !d.figurePending) url = d.figureUrl ?? artImage(art, placeholderFile(placeholderKey(d, slot)))?.url;
    if (url) {
      // An HD portrait is marked as such.
      showPortrait(a.figure, { url, hd: url === d.figureUrl && d.figureHd });
      a.figure.hidden = false;
    } else {
      a.figure.removeAttribute('src');
      a.figure.hidden = true;
    }
    a.figure.classList.toggle('locked', Boolean(d?.locked));

    const words = alcoveWords(d, { slot, sealed: isSealed, seasonLine });
    fitFirst(a.name, [words.name], a.fontSizes.name, 0.75);
    fitFirst(a.line, words.lines, a.fontSizes.line, 0.8);
    a.hit.setAttribute('aria-label', words.label);
    if (words.title) a.hit.title = words.title;
    else a.hit.removeAttribute('title');
    a.hit.classList.toggle('sealed', isSealed);
  }

  function drawActions() {
    const d = selectedSlot();
    for (const { action, button, plate: p } of actionButtons) {
      const badge = selected !== undefined ? action.badge?.(selected) : '';
      const own = selected !== undefined ? action.text?.(selected) : undefined;
      const label = badge ? `${action.label} (${badge})` : own?.text ?? action.label;
      const title = own?.title ?? action.title;
      const el = button ?? p?.el;
      if (button) {
        button.textContent = label;
        button.title = title ?? '';
        button.disabled = !d;
      } else if (p) {
        p.label = label;
        p.title = title;
        p.disabled = !d;
      }
      el?.classList.toggle('lit', Boolean(own?.lit));
    }
    context.hidden = !d;
    if (!d) {
      context.replaceChildren();
      return;
    }
    // The line's nodes are kept and only their texts change: a button made
    // anew under a press (late art redraws the Sanctum) would lose the click.
    const withButton = Boolean(titleChoice && titleButton);
    contextLead.data = withButton ? `${d.name} — ` : `${d.name} — ${seasonLine || T.contextActions}`;
    const wanted = withButton ? [contextLead, titleChoice] : [contextLead];
    if (withButton) titleChoice.textContent = seasonLine || T.noTitle;
    if (context.childNodes.length !== wanted.length || wanted.some((node, i) => context.childNodes[i] !== node)) context.replaceChildren(...wanted);
  }

  function redraw() {
    alcoves.forEach(drawAlcove);
    const d = selectedSlot();
    const set = (id, disabled, title) => {
      const p = plates[id];
      if (!p) return;
      p.disabled = disabled;
      if (title !== undefined) p.title = title;
    };
    set('prev', page <= 0);
    set('next', page >= paging.pages - 1);
    set('create', createTarget(slots, slotCount, paging.accountSlots) === undefined);
    set('delete', !d);
    set('enter', !d || Boolean(d.locked), enterTitle(d));
    set('settings', !options.settings);
    set('hall', !options.hall);
    set('credits', !options.credits);
    set('sign-out', !options.signOut);
    numerals.forEach((el, p) => {
      el.classList.toggle('current', p === page);
      el.style.color = p === page ? NUMERAL_CURRENT : NUMERAL;
    });
    drawActions();
    status.textContent = message;
    status.hidden = !message;
    root.hidden = !question.open;
    for (const el of interactive) el.inert = question.open;
    syncQuestion();
  }

  disposers.push(stageKeys(stage, { keys }));
  function keys(e) {
    if (question.open) {
      if (e.key === 'Escape') {
        e.preventDefault();
        closeQuestion();
      }
      return true;
    }
    if (isTyping(e.target)) return false;
    switch (e.key) {
      case 'ArrowRight':
      case 'ArrowLeft': {
        const next = nextFilled(slots.slice(0, slotCount), selected, e.key === 'ArrowRight' ? 1 : -1);
        if (next !== undefined) select(next);
        e.preventDefault();
        return true;
      }
      case 'PageDown':
      case 'PageUp':
        turn(e.key === 'PageDown' ? 1 : -1);
        e.preventDefault();
        return true;
      case 'Enter':
        if (document.activeElement && document.activeElement !== document.body) return false;
        e.preventDefault();
        enter();
        return true;
      case 'Delete':
        e.preventDefault();
        openQuestion();
        return true;
      default:
        return false;
    }
  }

  redraw();
  return {
    el: stage.root,
    stage,
    dispose() {
      for (const d of disposers.splice(0)) d?.();
      stage.dispose();
    },
    setSeasonLine(text) {
      seasonLine = text ?? '';
      titleButton = true;
      redraw();
    },
    setLevel(slot, level, realLevel) {
      if (!slots[slot]) return;
      slots[slot] = { ...slots[slot], level, realLevel: realLevel ?? 0 };
      redraw();
    },
    setFigure(slot, url, name, hd = false) {
      if (!slots[slot]) return;
      slots[slot] = { ...slots[slot], figureUrl: url, figureName: name ?? slots[slot].figureName, figurePending: false, figureHd: Boolean(hd) };
      redraw();
    },
    setMessage(text) {
      message = text ?? '';
      redraw();
    },
  };
}

