// The skin-tone choices every appearance picker offers: the mage's own tone
// ("Default") and the eight tones, each filled with its colour and named by
// it. The plain pickers take the buttons; the painted screens draw the same
// choices on their own plates.
import { dom } from '../../ui/dom.js';
import { tones, toneColours, toneNames } from '../../../../engine/src/game/classes/magesTable.js';

// [{tone, id, name, colour}]: the mage's own (no tone, id "default", no name
// or colour) first, or last with `ownLast`.
export function toneChoices({ ownLast = false } = {}) {
  const own = { tone: undefined, id: 'default', name: undefined, colour: undefined };
  const list = tones.map((tone) => ({ tone, id: tone, name: toneNames[tone], colour: toneColours[tone] }));
  return ownLast ? [...list, own] : [own, ...list];
}

const SVG_NS = 'http://www.w3.org/2000/svg';

// A tone's colour drawn as the face of its button (inside a button, whose
// content is presentational): a square, or a disc on the round painted
// plates.
export function toneSwatch(colour, shape = 'square') {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('viewBox', '0 0 10 10');
  // A button's content is presentational: its name is its label.
  svg.setAttribute('focusable', 'false');
  svg.setAttribute('class', 'mw-tone-swatch');
  svg.setAttribute('preserveAspectRatio', 'none');
  const mark = document.createElementNS(SVG_NS, shape === 'disc' ? 'circle' : 'rect');
  if (shape === 'disc') {
    for (const [k, v] of [['cx', '5'], ['cy', '5'], ['r', '5']]) mark.setAttribute(k, v);
  } else {
    for (const [k, v] of [['width', '10'], ['height', '10']]) mark.setAttribute(k, v);
  }
  mark.setAttribute('fill', colour);
  svg.appendChild(mark);
  return svg;
}

// A plain button for one choice. `texts`: `own` (the title of the mage's
// own), `default` (its label and accessible name); `onPick` (tone) hears a
// click, with no tone for the mage's own.
export function toneButton(choice, texts, onPick, className = 'mw-tone') {
  const button = dom(`button.${className}`, {
    type: 'button', 'data-tone': choice.id, title: choice.name ?? texts.own, 'aria-label': choice.name ?? texts.default,
  }, choice.tone ? '' : texts.default);
  if (choice.colour) {
    button.classList.add('swatched');
    button.appendChild(toneSwatch(choice.colour));
  }
  button.addEventListener('click', () => onPick(choice.tone));
  return button;
}

// Marks the `picked` tone's button pressed (none while `on` is false).
export function markTones(buttons, picked, on = true) {
  for (const { tone, button } of buttons) button.setAttribute('aria-pressed', String(on && tone === picked));
}

// The row of plain tone buttons, the mage's own first, as a group named
// `texts.group`: {el, buttons: [{tone, button}], mark (picked, on)}.
export function toneButtonRow(texts, onPick) {
  const buttons = toneChoices().map((choice) => ({ tone: choice.tone, button: toneButton(choice, texts, onPick) }));
  const el = dom('div.mw-tones', { role: 'group', 'aria-label': texts.group }, buttons.map((b) => b.button));
  return { el, buttons, mark: (picked, on = true) => markTones(buttons, picked, on) };
}
