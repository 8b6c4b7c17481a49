// The plain appearance picker of character creation: the mages as cards,
// the skin tones, and a large figure that turns round.
import { dom } from '../ui/dom.js';
import { mageFigures } from '../services/screenArt.js';
import { mageById, mageRewardText } from '../../../engine/src/game/classes/mages.js';
import { toneNames } from '../../../engine/src/game/classes/magesTable.js';
import { toneButtonRow } from '../character/looks/toneButtons.js';
import { NewMageChoice } from './newMageChoice.js';
import { figureImage, figureView, showFigure } from '../character/looks/figures.js';
import { VIEW_NAMES, creationTexts as T } from '../character/sanctumTable.js';

const FALLBACK_READY = ['male', 'female'];

// The title of a mage card.
function cardTitle(choice, mage) {
  if (!choice.isReady(mage)) return `${mage.name}: coming soon`;
  if (choice.isLocked(mage)) return `${mage.name}: locked, ${mageRewardText(mage)}`;
  if (mage.admin) return `${mage.name}: administrators only`;
  return mage.name;
}

// touch: words for a touch screen; admin, unlockedMages: the account's.
// `figures` (optional): a promise of the mage figures.
export function newMagePicker(touch, admin, unlockedMages, figures = mageFigures()) {
  const choice = new NewMageChoice({ admin, unlockedMages });
  const verb = touch ? 'Tap' : 'Click';
  let loaded;
  let view = 0;

  const cards = choice.offered.map((mage) => {
    const img = figureImage(undefined, 'mw-mage-card-figure');
    const tag = dom('span.mw-mage-tag');
    const button = dom('button.mw-mage-card', { type: 'button', 'data-mage': mage.id },
      img, dom('span.mw-mage-card-name', null, mage.name), tag);
    button.addEventListener('click', () => {
      if (choice.pickMage(mage.id)) redraw();
    });
    return { mage, button, img, tag };
  });
  const toneRow = toneButtonRow({ own: T.ownTone, default: T.defaultTone, group: 'Skin tone' }, (tone) => {
    choice.pickTone(tone);
    redraw();
  });
  const turn = (step) => {
    view = (view + step + VIEW_NAMES.length) % VIEW_NAMES.length;
    redraw();
  };
  const big = figureImage(undefined, 'mw-mage-big-figure');
  const bigButton = dom('button.mw-mage-big', { type: 'button', title: touch ? T.tapToTurn : T.clickToTurn, onclick: () => turn(1) }, big);
  const name = dom('p.mw-mage-name');
  const skin = dom('p.mw-mage-skin');
  const el = dom('div.mw-mage-picker', null,
    dom('div.mw-mage-cards', { role: 'group', 'aria-label': 'Mages' }, cards.map((c) => c.button)),
    toneRow.el,
    dom('div.mw-mage-stage', null,
      dom('button.mw-turn', { type: 'button', title: T.turnLeft, 'aria-label': T.turnLeft, onclick: () => turn(-1) }, '‹'),
      bigButton,
      dom('button.mw-turn', { type: 'button', title: T.turnRight, 'aria-label': T.turnRight, onclick: () => turn(1) }, '›')),
    name,
    skin,
    dom('p.mw-mage-note', null, T.pickerNote(verb)));

  let drawn = 0;
  async function drawFigures() {
    const round = ++drawn;
    const found = await loaded;
    if (round !== drawn) return;
    for (const c of cards) {
      figureView(found, c.mage.id, 0, choice.tone).then((v) => { if (round === drawn) showFigure(c.img, v); });
    }
    const v = await figureView(found, choice.mage, view, choice.tone);
    if (round === drawn) showFigure(big, v);
  }

  function redraw() {
    for (const c of cards) {
      const choosable = choice.choosable(c.mage);
      c.button.disabled = !choosable;
      c.button.classList.toggle('locked', choice.isReady(c.mage) && choice.isLocked(c.mage));
      c.button.setAttribute('aria-pressed', c.mage.id === choice.mage ? 'true' : 'false');
      c.button.title = cardTitle(choice, c.mage);
      c.tag.textContent = choice.tag(c.mage);
      c.tag.hidden = !c.tag.textContent;
    }
    toneRow.mark(choice.tone);
    name.textContent = mageById(choice.mage)?.name ?? '';
    skin.textContent = T.skinLine(choice.tone ? toneNames[choice.tone] : T.defaultTone);
    bigButton.setAttribute('aria-label', `${name.textContent}, ${VIEW_NAMES[view]}: ${bigButton.title}`);
    drawFigures();
  }

  loaded = Promise.resolve(figures).catch(() => undefined).then((found) => {
    choice.setReady(found?.size ? [...found.keys()] : FALLBACK_READY);
    redraw();
    return found;
  });
  redraw();
  return { el, choice };
}
