// The painted Sanctum: the account's slots as alcoves of the "sanctum"
// screen art, paged, with the chosen mage's actions and the painted delete
// question. It only draws and reports: what the buttons do is the caller's,
// what a press or a key changes is SanctumChoice's.
import { dom } from '../ui/dom.js';
import { openPaintedScreen, Plate } from '../ui/stage.js';
import { LIGHT, control, pointOf, rectOf } from '../ui/layout.js';
import { stageKeys } from '../ui/stageKeys.js';
import { pagingOf } from '../character/spells/slotRules.js';
import {
  ACTION_BARS, EXTRA_BUTTONS, PAGE_NUMERALS, SLOT_COUNT, STATUS_ANCHOR, sanctumTexts as T,
} from '../character/sanctumTable.js';
import { SanctumChoice } from './sanctumChoice.js';
import { drawAlcove, makeAlcove } from './sanctumAlcoves.js';
import { sanctumQuestion } from './sanctumQuestion.js';

// The layer kinds drawn over the background; the hover labels and the
// question's backdrop are drawn by the screen itself.
const DRAWN = new Set(['lighting', 'name-panels', 'shadows', 'title', 'page-indicator', 'character-context']);
const FALLBACK_CONTEXT = [320, 312];
const NUMERAL = '#91A4AB';
const NUMERAL_CURRENT = '#DAF8EF';

const isTyping = (el) => Boolean(el?.closest?.('input, textarea, select, [role="listbox"], .panel, [role="dialog"]'));

// The character actions: painted where the art has the control, else in
// the bars. `plate` makes a painted one; gives [{ action, plate | button }].
function actionControls(stage, layout, actions, plate, run, interactive) {
  const out = [];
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
      out.push({ action, plate: plate(action.id, () => run(action), { label: action.label, title: action.title }) });
      continue;
    }
    let where;
    if (painted.length) where = action.right ? (bars.right ?? bar('right', ACTION_BARS.right, T.rightBarLabel)) : (bars.side ?? bar('side', ACTION_BARS.side, T.barLabel));
    else where = bars.single ?? bar('single', ACTION_BARS.single, T.barLabel);
    const button = dom('button.mw-sanctum-action', { type: 'button', 'data-action': action.id });
    button.addEventListener('click', () => run(action));
    where.appendChild(button);
    interactive.push(button);
    out.push({ action, button });
  }
  return out;
}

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

  const paging = pagingOf(layout.paging, specs.length);
  const choice = new SanctumChoice({ slots: options.slots ?? [], slotCount: options.slotCount ?? SLOT_COUNT, paging, selected: options.selected });
  const { slots } = choice;
  const actions = Array.isArray(options.actions) ? options.actions : [];
  let message = options.message ?? '';
  let seasonLine;
  let titleButton = false;
  const contextLead = document.createTextNode('');
  const titleChoice = options.chooseTitle
    ? dom('button.mw-sanctum-title', { type: 'button', title: T.titleButton, onclick: () => options.chooseTitle() })
    : undefined;
  const interactive = [];
  const disposers = [];

  const select = (slot) => {
    if (!choice.select(slot)) return;
    options.onSelect?.(slot);
    redraw();
  };
  const enter = () => {
    const slot = choice.entering();
    if (slot !== undefined) options.enter?.(slot);
  };

  // --- The alcoves.
  const alcoves = specs.slice(0, Math.min(specs.length, paging.visible)).map((spec, i) => {
    const a = makeAlcove(opened, spec, i, {
      hover(at, on) {
        if (on) choice.hover = at;
        else if (choice.hover === at) choice.hover = undefined;
        else return;
        redraw();
      },
      press(at) {
        const did = choice.pressAlcove(at);
        if (did?.create !== undefined) options.create?.(did.create);
        else if (did) {
          options.onSelect?.(did.selected);
          redraw();
        }
      },
      enter(at) {
        const slot = choice.enterable(at);
        if (slot !== undefined) options.enter?.(slot);
      },
    });
    interactive.push(a.hit);
    return a;
  });

  // --- Painted buttons.
  const plates = {};
  const plate = (id, run = () => {}, extra = {}) => {
    const spec = extra.spec ?? control(layout, id);
    if (!spec) return null;
    const p = new Plate(art, stage.canvas, {
      spec, kind: 'art', label: extra.label ?? spec.text ?? '', title: extra.title ?? spec.label, at: extra.at,
      className: `mw-sanctum-control mw-sanctum-${id}`, onClick: (e) => run(e),
    });
    p.el.dataset.control = id;
    if (extra.label) p.el.setAttribute('aria-label', extra.label);
    plates[id] = p;
    if (!extra.own) interactive.push(p.el);
    return p;
  };
  const turn = (step) => { if (choice.turn(step)) redraw(); };
  plate('prev', () => turn(-1));
  plate('next', () => turn(1));
  plate('create', () => {
    const slot = choice.createSlot();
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
  const actionButtons = actionControls(stage, layout, actions, plate, (action) => {
    if (choice.selected !== undefined) action.run?.(choice.selected);
  }, interactive);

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

  // --- The delete question.
  const question = sanctumQuestion(opened, (id) => plate(id, id === 'cancel' ? () => closeQuestion() : () => confirmDelete(), { own: true }));
  const syncQuestion = () => {
    if (question.confirm) question.confirm.disabled = !choice.confirms(question.field.value);
    if (question.cancel) question.cancel.disabled = choice.question.running;
  };
  function openQuestion() {
    const line = choice.ask();
    if (line === undefined) return;
    question.field.value = '';
    question.field.placeholder = choice.chosen().name;
    question.line.textContent = line;
    question.say('');
    redraw();
    question.field.focus();
  }
  function closeQuestion() {
    if (!choice.closeQuestion()) return;
    redraw();
    plates.delete?.el.focus();
  }
  async function confirmDelete() {
    if (!choice.question.open || !choice.confirms(question.field.value)) return;
    choice.question.running = true;
    question.say(T.deleting);
    syncQuestion();
    try {
      await options.remove?.(choice.selected, question.field.value);
      choice.question = { open: false, running: false };
      redraw();
    } catch (error) {
      choice.question.running = false;
      question.say(error?.message || String(error), true);
      syncQuestion();
    }
  }
  question.field.addEventListener('input', syncQuestion);
  question.field.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      confirmDelete();
    }
  });

  // --- Drawing.
  function drawActions() {
    for (const { action, button, plate: p } of actionButtons) {
      const words = choice.actionWords(action);
      if (button) {
        button.textContent = words.label;
        button.title = words.title ?? '';
        button.disabled = words.disabled;
      } else if (p) {
        p.label = words.label;
        p.title = words.title;
        p.disabled = words.disabled;
      }
      (button ?? p?.el)?.classList.toggle('lit', words.lit);
    }
    const line = choice.contextLine(seasonLine, Boolean(titleChoice && titleButton));
    context.hidden = !line;
    if (!line) {
      context.replaceChildren();
      return;
    }
    // The line's nodes are kept and only their texts change: a button made
    // anew under a press (late art redraws the Sanctum) would lose the click.
    contextLead.data = line.lead;
    const wanted = line.button === undefined ? [contextLead] : [contextLead, titleChoice];
    if (line.button !== undefined) titleChoice.textContent = line.button;
    if (context.childNodes.length !== wanted.length || wanted.some((node, i) => context.childNodes[i] !== node)) context.replaceChildren(...wanted);
  }

  function redraw() {
    alcoves.forEach((a, i) => drawAlcove(a, choice.alcove(i), { art, seasonLine }));
    for (const [id, state] of Object.entries(choice.buttons(options))) {
      const p = plates[id];
      if (!p) continue;
      p.disabled = state.disabled;
      if (state.title !== undefined) p.title = state.title;
    }
    numerals.forEach((el, p) => {
      el.classList.toggle('current', p === choice.page);
      el.style.color = p === choice.page ? NUMERAL_CURRENT : NUMERAL;
    });
    drawActions();
    status.textContent = message;
    status.hidden = !message;
    question.root.hidden = !choice.question.open;
    for (const el of interactive) el.inert = choice.question.open;
    syncQuestion();
  }

  disposers.push(stageKeys(stage, {
    keys(e) {
      const focused = Boolean(document.activeElement && document.activeElement !== document.body);
      const does = choice.key(e.key, { typing: isTyping(e.target), focused });
      if (!does) return false;
      if (does !== 'held') e.preventDefault();
      if (does === 'close') closeQuestion();
      else if (does === 'enter') enter();
      else if (does === 'ask') openQuestion();
      else if (does.turn) turn(does.turn);
      else if ('select' in does && does.select !== undefined) select(does.select);
      return true;
    },
  }));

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
