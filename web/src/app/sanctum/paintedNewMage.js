// The painted creation form, "Create your mage", on the "new-mage" screen
// art: a name, a class (the discipline) and a first look (a mage and a skin
// tone). Coordinates are of the 640 × 480 stage.
import { dom } from '../ui/dom.js';
import { openPaintedScreen, Plate, stageTitle, styledText } from '../ui/stage.js';
import { control, rectOf, textAt } from '../ui/layout.js';
import { stageKeys } from '../ui/stageKeys.js';
import { dialogOpen } from '../ui/dialogs/dialog.js';
import { mageFigures, runeTable } from '../services/screenArt.js';
import { toneButton, toneChoices, markTones } from '../character/looks/toneButtons.js';
import { mageById } from '../../../engine/src/game/classes/mages.js';
import { NewMageChoice } from './newMageChoice.js';
import { WalkingFigure, figureView } from '../character/looks/figures.js';
import { CLASS_CONTROLS, CLASS_RUNES, EXTRA_TAGS, VIEW_NAMES, creationTexts as T } from '../character/sanctumTable.js';

const FALLBACK_READY = ['male', 'female'];
const AT = {
  heading: [30, 70],
  appearance: [444, 73],
  name: [32, 94],
  discipline: [32, 140],
  order: [32, 322],
  field: [84, 80, 308, 27],
  status: [20, 457],
  figure: [466, 86, 124, 126],
  turnLeft: [450, 196, 16, 16],
  turnRight: [590, 196, 16, 16],
  previous: [446, 224, 18, 18],
  next: [592, 224, 18, 18],
  caption: [528, 233],
  className: [444, 337],
  side: [444, 346, 172, 76],
  defaultTone: [568, 246, 40, 13],
};
const DRAG_STEP = 16;
const SVG_NS = 'http://www.w3.org/2000/svg';

// A mage marker's face: a ring, filled when its mage is the one shown.
function markerDot() {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('viewBox', '0 0 8 8');
  svg.setAttribute('focusable', 'false');
  svg.setAttribute('class', 'mw-marker-dot');
  const ring = document.createElementNS(SVG_NS, 'circle');
  for (const [k, v] of [['cx', '4'], ['cy', '4'], ['r', '3.4'], ['stroke-width', '1.2']]) ring.setAttribute(k, v);
  svg.appendChild(ring);
  return svg;
}

// Where class button i of n stands; nothing for four (the layout's places).
export function classButtonAt(i, n, first) {
  if (n === 5) return [32 + 73 * i, first[1], 67, first[3]];
  if (n === 6) return [32 + 122 * (i % 3), 156 + 50 * Math.floor(i / 3), 116, 46];
  if (n >= 7) return [32 + 92 * (i % 4), 156 + 50 * Math.floor(i / 4), 86, 46];
  return undefined;
}

// The first x of the mage markers: centred on the figure for six mages.
export const markerStart = (count) => 493 - 6 * (count - 6);

// options: classes, checkName, create (name, class, choice) (a promise),
// back, isAdmin, unlockedMages, figures () (a promise of the mage figures).
// Nothing when the art is missing.
export async function paintedNewMage(options) {
  const opened = await openPaintedScreen('new-mage', 'mw-new-mage', {
    skipLayer: (layer) => String(layer.file ?? '').includes('preview'),
  });
  if (!opened) return undefined;
  const { art, stage, layout } = opened;
  stage.root.dataset.place = 'study';
  const [runes, figures] = await Promise.all([
    runeTable().catch(() => undefined),
    Promise.resolve(options.figures?.() ?? mageFigures()).catch(() => undefined),
  ]);
  const runeKeys = (runes ?? []).map((r) => String(r?.[0] ?? '').toLowerCase());
  const runeOf = (cls) => {
    const at = runeKeys.indexOf(CLASS_RUNES[cls]);
    return at < 0 ? undefined : at;
  };

  const choice = new NewMageChoice({ admin: options.isAdmin, unlockedMages: options.unlockedMages });
  choice.setReady(figures?.size ? [...figures.keys()] : FALLBACK_READY);
  const disposers = [];
  let view = 0;
  let busy = false;

  // Texts.
  const text = (at, words, extra = {}) => styledText(stage, at, textAt(layout, at[0], at[1]), words, extra);
  stageTitle(stage, layout, T.title);
  text(AT.heading, T.heading, { size: 15, className: 'mw-new-heading' });
  text(AT.appearance, T.appearance, { className: 'mw-new-label' });
  text(AT.name, T.name, { className: 'mw-new-label' });
  text(AT.discipline, T.discipline, { className: 'mw-new-label' });
  text(AT.order, T.orderNote, { maxWidth: 370, className: 'mw-new-order' });
  const status = text(AT.status, '', { className: 'mw-new-status' });
  status.setAttribute('role', 'status');
  const setStatus = (words, error = false) => {
    status.textContent = words;
    status.classList.toggle('error', error);
  };

  // The name.
  const nameSpec = control(layout, 'input-name');
  const field = dom('input.mw-input.mw-new-name', {
    type: 'text', name: 'name', maxlength: '11', autocomplete: 'off', spellcheck: 'false', placeholder: T.namePlaceholder, 'aria-label': T.name,
  });
  stage.put(field, rectOf(nameSpec?.hitRect) ?? AT.field, 45);
  field.addEventListener('input', () => {
    const name = field.value.trim();
    if (!name) setStatus('');
    else {
      const refusal = options.checkName(name);
      setStatus(refusal ?? T.nameAvailable, Boolean(refusal));
    }
  });
  field.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      create();
    }
  });

  // The classes: the four base ones on their controls, the others after.
  const offered = options.classes;
  const baseIds = CLASS_CONTROLS.map((c) => c.cls);
  const ordered = [
    ...CLASS_CONTROLS.map((c) => ({ offer: offered.find((o) => o.id === c.cls), spec: control(layout, c.id) })),
    ...offered.filter((o) => o.trial).map((offer) => ({ offer })),
    ...offered.filter((o) => !baseIds.includes(o.id) && !o.trial).map((offer) => ({ offer })),
  ].filter((b) => b.offer);
  const wardenSpec = control(layout, 'class-warden');
  const firstRect = rectOf(ordered[0]?.spec?.hitRect) ?? rectOf(wardenSpec?.hitRect) ?? [32, 156, 86, 46];
  let chosen = ordered.find((b) => baseIds.includes(b.offer.id))?.offer ?? ordered[0]?.offer;
  const classButtons = ordered.map((b, i) => {
    const spec = b.spec ?? wardenSpec;
    const at = classButtonAt(i, ordered.length, firstRect) ?? rectOf(spec?.hitRect) ?? firstRect;
    const tag = b.offer.trial ? T.trialTag : b.offer.extra ? EXTRA_TAGS[b.offer.extraTag] ?? '' : '';
    const plate = new Plate(art, stage.canvas, {
      spec, kind: 'art', at, label: b.offer.name, sub: tag, runes, rune: runeOf(b.offer.id),
      title: `${b.offer.name}: ${b.offer.blurb}`, className: 'mw-class-plate', onClick: () => chooseClass(b.offer),
    });
    plate.el.dataset.class = String(b.offer.id);
    plate.el.setAttribute('aria-label', b.offer.name);
    if (!b.spec) plate.el.dataset.control = `class-extra-${b.offer.id}`;
    return { offer: b.offer, plate };
  });
  const many = ordered.length >= 6;
  const description = text([32, many ? 259 : 251], '', { maxWidth: 372, className: 'mw-class-description', align: 'lt' });
  Object.assign(description.style, { width: '372px', height: `${many ? 44 : 38}px`, overflow: 'hidden', whiteSpace: 'normal' });
  const summary = text([32, many ? 305 : 296], '', { className: 'mw-class-summary' });
  const className = text(AT.className, '', { className: 'mw-class-chosen' });
  const side = text(AT.side.slice(0, 2), '', { size: 9.5, align: 'lt', maxWidth: AT.side[2], className: 'mw-class-side' });
  Object.assign(side.style, { width: `${AT.side[2]}px`, height: `${AT.side[3]}px`, overflow: 'hidden', whiteSpace: 'normal' });
  let listsRound = 0;
  function chooseClass(offer) {
    chosen = offer;
    for (const b of classButtons) b.plate.selected = b.offer === offer;
    description.textContent = `${offer.name}${offer.trial ? T.trial : ''} — ${offer.blurb}`;
    summary.textContent = offer.stats;
    className.textContent = offer.name;
    side.textContent = offer.blurb;
    const round = ++listsRound;
    Promise.resolve(offer.lists).then((line) => {
      if (round === listsRound && line) side.textContent = line;
    }).catch((error) => console.warn(`the class's spell lists were not read, the line keeps what it said: ${error?.message ?? error}`));
  }

  // The figure and its turning.
  // The figure is the turning pad's face.
  const figure = dom('img.mw-new-figure', { alt: '', draggable: 'false' });
  Object.assign(figure.style, { pointerEvents: 'none', position: 'absolute', left: '0', top: '0', width: '100%', height: '100%' });
  // The chosen mage walks when its art has steps.
  const walk = new WalkingFigure(figure);
  disposers.push(() => walk.stop());
  const pad = dom('button.mw-turn-pad', { type: 'button' }, figure);
  stage.put(pad, AT.figure, 40);
  const turn = (step) => {
    view = (view + step + VIEW_NAMES.length) % VIEW_NAMES.length;
    redraw();
  };
  let drag;
  pad.addEventListener('pointerdown', (e) => {
    drag = { x: e.clientX, turned: false };
    pad.setPointerCapture?.(e.pointerId);
  });
  pad.addEventListener('pointermove', (e) => {
    if (!drag) return;
    const steps = Math.trunc((e.clientX - drag.x) / (DRAG_STEP * stage.scale));
    if (steps !== 0) {
      drag.x += steps * DRAG_STEP * stage.scale;
      drag.turned = true;
      turn(steps);
    }
  });
  pad.addEventListener('pointerup', () => {
    if (drag && !drag.turned) turn(1);
    drag = undefined;
  });
  pad.addEventListener('pointercancel', () => { drag = undefined; });
  pad.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      turn(1);
    }
  });
  const small = (at, label, words, run, className) => {
    const b = dom(`button.mw-new-small.${className}`, { type: 'button', title: label, 'aria-label': label }, words);
    b.addEventListener('click', run);
    stage.put(b, at, 45);
    return b;
  };
  small(AT.turnLeft, `${T.turnLeft} ([ ])`, '↺', () => turn(-1), 'mw-turn-left');
  small(AT.turnRight, `${T.turnRight} ([ ])`, '↻', () => turn(1), 'mw-turn-right');
  const previous = small(AT.previous, `${T.previousMage} (, .)`, '‹', () => cycle(-1), 'mw-mage-previous');
  const next = small(AT.next, `${T.nextMage} (, .)`, '›', () => cycle(1), 'mw-mage-next');
  const caption = text(AT.caption, '', { align: 'mm', maxWidth: 130, className: 'mw-new-caption' });
  function cycle(step) {
    if (choice.cycle(step)) redraw();
  }

  // The mage markers.
  const markers = choice.markers.map((m, i) => {
    const b = dom('button.mw-mage-marker', { type: 'button', 'data-mage': m.id }, markerDot());
    b.addEventListener('click', () => {
      const mage = mageById(m.id);
      if (!choice.choosable(mage)) return;
      if (!choice.inFilter(mage)) choice.setFilter(choice.filter);
      choice.pickMage(m.id);
      redraw();
    });
    stage.put(b, [markerStart(choice.markers.length) + 12 * i, 218, 8, 8], 45);
    return b;
  });

  // The tones.
  const pickTone = (tone) => {
    choice.pickTone(tone);
    redraw();
  };
  const toneButtons = toneChoices({ ownLast: true }).map((c, i) => {
    const button = toneButton(c, { own: T.ownTone, default: T.defaultTone }, pickTone, 'mw-new-tone');
    stage.put(button, c.tone ? [447 + 15 * i, 246, 13, 13] : AT.defaultTone, 45);
    return { tone: c.tone, button };
  });

  // The gender filter, create and back.
  const filterPlates = ['male', 'female'].map((gender) => {
    const spec = control(layout, gender);
    if (!spec) return null;
    const p = new Plate(art, stage.canvas, {
      spec, kind: 'art', label: spec.text ?? '', title: spec.label, className: 'mw-gender-plate',
      onClick: () => {
        choice.setFilter(gender);
        redraw();
      },
    });
    return { gender, p };
  }).filter(Boolean);
  const createSpec = control(layout, 'create');
  const createPlate = createSpec ? new Plate(art, stage.canvas, {
    spec: createSpec, kind: 'art', label: createSpec.text ?? '', title: createSpec.label, className: 'mw-new-create', onClick: () => create(),
  }) : null;
  const backSpec = control(layout, 'back');
  if (backSpec) {
    new Plate(art, stage.canvas, {
      spec: backSpec, kind: 'art', label: backSpec.text ?? '', title: T.back, className: 'mw-new-back', onClick: () => options.back?.(),
    });
  }

  async function create() {
    if (busy) return;
    const refusal = options.checkName(field.value);
    if (refusal) {
      setStatus(refusal, true);
      field.focus();
      return;
    }
    busy = true;
    if (createPlate) createPlate.disabled = true;
    setStatus(T.creating);
    try {
      await options.create(field.value, chosen?.id, choice);
    } catch (error) {
      setStatus(error?.message || String(error), true);
    } finally {
      busy = false;
      if (createPlate) createPlate.disabled = false;
    }
  }

  function redraw() {
    const pos = choice.position;
    const words = `${choice.caption} · ${VIEW_NAMES[view]}${pos.of ? ` · ${pos.at} of ${pos.of}` : ''}`;
    caption.textContent = choice.caption;
    caption.title = words;
    pad.title = `${words} (${T.clickToTurn.toLowerCase()})`;
    pad.setAttribute('aria-label', words);
    previous.disabled = choice.cycleList.length < 2;
    next.disabled = choice.cycleList.length < 2;
    choice.markers.forEach((m, i) => {
      const b = markers[i];
      b.disabled = !m.choosable;
      b.classList.toggle('picked', m.picked);
      b.classList.toggle('filtered', m.filtered);
      b.title = m.why ? `${m.name}: ${m.why}` : m.name;
      b.setAttribute('aria-label', b.title);
      b.setAttribute('aria-pressed', m.picked ? 'true' : 'false');
    });
    markTones(toneButtons, choice.tone);
    for (const f of filterPlates) f.p.selected = choice.filter === f.gender;
    const { mage, tone } = choice;
    walk.show((step) => figureView(figures, mage, view, tone, { step }));
  }

  // Escape empties a filled name field first, then goes back.
  disposers.push(stageKeys(stage, {
    back: () => {
      if (!dialogOpen()) options.back?.();
    },
    keys: (e) => {
      if (e.target === field) return false;
      if (e.key === '[' || e.key === ']') turn(e.key === '[' ? -1 : 1);
      else if (e.key === ',' || e.key === '<') cycle(-1);
      else if (e.key === '.' || e.key === '>') cycle(1);
      else return false;
      e.preventDefault();
      return true;
    },
  }));

  if (chosen) chooseClass(chosen);
  redraw();
  return {
    el: stage.root,
    stage,
    choice,
    focus: () => field.focus(),
    dispose() {
      for (const d of disposers.splice(0)) d?.();
      stage.dispose();
    },
  };
}
