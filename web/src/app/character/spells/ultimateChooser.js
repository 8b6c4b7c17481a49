// Choosing the readied ultimate: the cards of the character screens, the
// compact row of the arena's character sheet and, for an Arch Magus, the
// select of every ultimate. They only present the choice; the caller sends
// it.
//
// context: cls, level, choice (the stored choice value), locked (why the
// choice cannot change now, or nothing), onChoose (choice value).
import { dom } from '../../ui/dom.js';
import { ultimateIconElement } from '../../ui/ultimateIcons.js';
import { ARCH_MAGUS } from '../../../../engine/src/game/classes/classesTable.js';
import {
  choiceOf, classUltimates, effectiveUltimate, knownFromText, ultimateLabel, ultimatesInOrder,
} from '../../../../engine/src/game/spells/ultimates.js';

export const chooserTexts = Object.freeze({
  head: 'Ultimate - one readied at a time; it charges in the arena and fires on its own key.',
  anyLabel: 'Ready any ultimate (Arch Magus)',
  anyTitle: "An Arch Magus may ready any ultimate, another class's too",
  anyPrompt: 'Ready any ultimate: ',
  archMay: 'an Arch Magus may ready any',
  readied: ' · readied',
  locked: ' · locked',
  tip: (tip) => `Tip: ${tip}`,
  swapTitle: (u) => `${u.name}: ${u.short}`,
  swapReadied: ' (readied)',
  swapHint: ' - click to ready it (the charge is kept)',
  nextLocked: (u) => `${u.name}: ${knownFromText(u).toLowerCase()}`,
  keepsCharge: 'Swapping keeps your charge.',
});

const isArch = (context) => context.cls === ARCH_MAGUS;

// The readied ultimate of a context.
export function readiedUltimate(context) {
  return effectiveUltimate(context.cls, context.level ?? 1, context.choice);
}

// The select of every ultimate of every class (Arch Magus only).
export function anyUltimateSelect(context, readied = readiedUltimate(context)) {
  const select = dom('select.ult-god-select', {
    'aria-label': chooserTexts.anyLabel,
    title: chooserTexts.anyTitle,
    disabled: Boolean(context.locked),
  }, ultimatesInOrder.map((u) => dom('option', { value: String(u.id), selected: u.id === readied?.id }, ultimateLabel(u, true))));
  if (readied) select.value = String(readied.id);
  // Typing in the select must not reach the game's keys.
  select.addEventListener('keydown', (e) => e.stopPropagation());
  select.addEventListener('change', () => {
    const chosen = ultimatesInOrder.find((u) => String(u.id) === select.value);
    if (!chosen || context.locked || chosen.id === readied?.id) return;
    context.onChoose?.(choiceOf(context.cls, chosen));
  });
  return select;
}

function card(context, ultimate, readied) {
  const arch = isArch(context);
  const unlocked = arch || (context.level ?? 1) >= ultimate.level;
  const on = unlocked && ultimate.id === readied?.id;
  const choosable = unlocked && !on && !context.locked;
  const name = arch ? ultimateLabel(ultimate, true) : ultimate.name;
  const known = knownFromText(ultimate);
  const title = [`${name} - ${known}`, ultimate.text, chooserTexts.tip(ultimate.tip), context.locked || null]
    .filter(Boolean).join('\n');
  const button = dom('button.ult-card', {
    type: 'button',
    class: [on ? 'on' : '', unlocked ? '' : 'locked'].join(' '),
    disabled: !(choosable || on),
    'aria-pressed': String(on),
    'data-ult': String(ultimate.id),
    title,
  },
  ultimateIconElement(ultimate, unlocked ? undefined : 'mono', 48, 'uc-glyph'),
  dom('span.uc-body', null,
    dom('span.uc-title', null,
      dom('b', null, name),
      dom('small.muted', null, ` · ${arch ? chooserTexts.archMay : known}${on ? chooserTexts.readied : ''}${unlocked ? '' : chooserTexts.locked}`)),
    dom('span.uc-short', null, ultimate.short),
    dom('span.uc-tip', null, chooserTexts.tip(ultimate.tip))));
  button.addEventListener('click', () => {
    if (choosable) context.onChoose?.(choiceOf(context.cls, ultimate));
  });
  return button;
}

// The full chooser: the class's ultimates as cards (for an Arch Magus only
// the readied one, with the select of every ultimate).
export function ultimateCards(context) {
  const readied = readiedUltimate(context);
  const list = isArch(context) ? (readied ? [readied] : []) : classUltimates(context.cls);
  return dom('div.ult-picker', null,
    dom('p.muted', null, chooserTexts.head, context.locked ? ` ${context.locked}` : null),
    isArch(context) ? dom('label.ult-god', null, chooserTexts.anyPrompt, anyUltimateSelect(context, readied)) : null,
    dom('div.ult-cards', null, list.map((u) => card(context, u, readied))));
}

function swapButton(context, ultimate, readied) {
  const on = ultimate.id === readied?.id;
  let title = chooserTexts.swapTitle(ultimate);
  if (on) title += chooserTexts.swapReadied;
  else if (context.locked) title += `\n${context.locked}`;
  else title += chooserTexts.swapHint;
  const button = dom('button.ult-swap', {
    type: 'button',
    class: on ? 'on' : '',
    disabled: Boolean(context.locked) && !on,
    'aria-pressed': String(on),
    'data-ult': String(ultimate.id),
    title,
  },
  ultimateIconElement(ultimate, undefined, 32, 'us-glyph'),
  ultimate.name,
  on ? chooserTexts.readied : null);
  button.addEventListener('click', () => {
    if (!on && !context.locked) context.onChoose?.(choiceOf(context.cls, ultimate));
  });
  return button;
}

// The compact row: the class's unlocked ultimates as small buttons and the
// next one still locked; an Arch Magus gets the readied glyph and the select.
export function ultimateRow(context) {
  const readied = readiedUltimate(context);
  const level = context.level ?? 1;
  const items = [];
  if (isArch(context)) {
    if (readied) items.push(ultimateIconElement(readied, undefined, 32, 'us-glyph'));
    items.push(anyUltimateSelect(context, readied));
  } else {
    const own = classUltimates(context.cls);
    for (const u of own) if (level >= u.level) items.push(swapButton(context, u, readied));
    const next = own.find((u) => level < u.level);
    if (next) items.push(dom('span.ult-next.muted', null, chooserTexts.nextLocked(next)));
  }
  return dom('div.ult-row', null,
    dom('div.ult-row-items', null, items),
    dom('p.muted.small', null, context.locked || chooserTexts.keepsCharge));
}
