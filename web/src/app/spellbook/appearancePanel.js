// The appearance panel: the mage and skin tone a character wears in the
// arena, or a reward look instead. The server keeps what is owned and worn;
// the panel lists, sends the choice and shows the server's notes.
import { dom } from '../ui/dom.js';
import { padNavWhileShown } from '../input/gamepad.js';
import { mageFigures } from '../services/screenArt.js';
import { mageLabel } from '../../../engine/src/game/classes/mages.js';
import { Refused } from '../client/gameClient.js';
import { toneNames } from '../../../engine/src/game/classes/magesTable.js';
import { toneButtonRow } from '../character/looks/toneButtons.js';
import { WalkingFigure, figureImage, figureView, showFigure } from '../character/looks/figures.js';
import { VIEW_NAMES } from '../character/sanctumTable.js';
import { AppearanceChoice, lookLabel, wornLookLabel } from '../character/looks/appearanceRules.js';
import { isAdminRow } from '../character/spells/rowRules.js';
import { lookTexts as T } from '../character/spells/spellbookTable.js';

const FALLBACK_READY = ['male', 'female'];

// options: client, slot, character () (the live record), touch (the device
// is touch-first), figures () (a promise of the mage figures; the page's by
// default), lookFigure (look row, big) (a look's body preview element, or
// nothing when looks cannot be drawn).
export function appearancePanel(options) {
  const { client, slot } = options;
  const record = () => options.character?.() ?? client.characters?.get(slot);
  const name = () => record()?.name ?? '';
  const choice = new AppearanceChoice({ character: record(), admin: client.isAdmin, unlockedMages: client.unlockedMages ?? [] });
  let found;
  let view = 0;
  let status = { text: T.loading, bad: false };
  let live = true;

  const statusEl = dom('p.mw-look-status', { role: 'status' });
  const mageCards = new Map();
  for (const { mage } of choice.cards) {
    const img = figureImage(undefined, 'mw-mage-card-figure');
    const tag = dom('span.mw-mage-tag');
    const label = dom('span.mw-mage-card-name');
    const button = dom('button.mw-mage-card', { type: 'button', 'data-mage': mage.id }, img, label, tag);
    button.addEventListener('click', () => {
      if (choice.pickMage(mage.id)) redraw();
    });
    button.addEventListener('dblclick', () => {
      if (choice.pickMage(mage.id) && choice.canSave) save();
    });
    mageCards.set(mage.id, { mage, button, img, tag, label });
  }
  const toneRow = toneButtonRow({ own: T.ownTone, default: T.defaultTone, group: T.toneHeading }, (tone) => {
    if (choice.pickTone(tone)) redraw();
  });
  const turn = (step) => {
    view = (view + step + VIEW_NAMES.length) % VIEW_NAMES.length;
    redraw();
  };
  const big = figureImage(undefined, 'mw-look-big-figure');
  const bigWalk = new WalkingFigure(big);
  // A picked look shows its body instead of the mage's figure; each look's
  // preview is made once and kept while the panel lives.
  const lookStage = dom('div.mw-look-body', { hidden: true });
  const lookFigures = new Map();
  const lookFigureOf = (row, large) => {
    const key = `${row?.id}:${large}`;
    if (!lookFigures.has(key)) lookFigures.set(key, row ? options.lookFigure?.(row, large) : undefined);
    return lookFigures.get(key);
  };
  const bigButton = dom('button.mw-look-big', { type: 'button', title: options.touch ? T.tapToTurn : T.clickToTurn, onclick: () => turn(1) }, big);
  const left = dom('button.mw-turn', { type: 'button', title: T.turnLeft, 'aria-label': T.turnLeft, onclick: () => turn(-1) }, '‹');
  const right = dom('button.mw-turn', { type: 'button', title: T.turnRight, 'aria-label': T.turnRight, onclick: () => turn(1) }, '›');
  const nameLine = dom('p.mw-look-name');
  const tagLine = dom('p.mw-look-tag');
  const saveButton = dom('button.primary.mw-look-save', { type: 'button', onclick: () => save() }, T.saveAppearance);
  const wearButton = dom('button.primary.mw-look-wear', { type: 'button', hidden: true, onclick: () => wear() }, T.wearLook);
  const rewardList = dom('div.mw-look-cards');
  const adminList = dom('div.mw-look-cards');
  const rewardSection = dom('section.mw-look-rewards', { hidden: true }, dom('h3', null, T.rewardLooks), rewardList);
  const adminSection = dom('section.mw-look-admin', { hidden: true },
    dom('h3', null, T.adminLooks), dom('p.muted', null, T.adminNote), adminList);

  const el = dom('div.mw-appearance', null,
    dom('div.mw-look-choices', null,
      dom('h3', null, T.mageHeading),
      dom('div.mw-mage-cards', { role: 'group', 'aria-label': T.mageHeading }, [...mageCards.values()].map((c) => c.button)),
      dom('h3', null, T.toneHeading),
      toneRow.el,
      statusEl),
    dom('div.mw-look-side', null,
      dom('div.mw-look-stage', null, left, bigButton, lookStage, right),
      nameLine, tagLine, saveButton, wearButton),
    rewardSection,
    adminSection);

  const lookCard = (row) => {
    const worn = row.id === choice.view?.current;
    const label = worn ? `✓ ${wornLookLabel(row)}` : lookLabel(row, false);
    const button = dom('button.mw-look-card', {
      type: 'button',
      'data-look': row.id,
      'aria-pressed': String(choice.pickedLook === row.id),
      title: `${row.name}: ${label}`,
    }, ...[lookFigureOf(row, false)].filter(Boolean), dom('span.mw-look-card-name', null, row.name), dom('span.mw-look-card-label', null, label));
    button.addEventListener('click', () => {
      if (choice.pickLook(row.id)) redraw();
    });
    button.addEventListener('dblclick', () => {
      if (choice.pickLook(row.id) && choice.canWear) wear();
      else redraw();
    });
    return button;
  };

  let drawn = 0;
  function drawFigures() {
    const round = ++drawn;
    for (const c of mageCards.values()) {
      figureView(found, c.mage.id, 0, choice.pickedTone).then((v) => {
        if (round === drawn) showFigure(c.img, v);
      });
    }
    // The picked mage walks when its art has steps.
    const { mage, tone } = choice.preview;
    if (mage) {
      bigWalk.show((step) => figureView(found, mage.id, view, tone, { step }));
    } else {
      bigWalk.stop();
      showFigure(big, undefined);
    }
  }

  function redraw() {
    if (!live) return;
    for (const c of mageCards.values()) {
      const tag = choice.tag(c.mage);
      c.label.textContent = choice.isLocked(c.mage) ? c.mage.name : mageLabel(c.mage);
      c.tag.textContent = tag === T.tagWearing ? T.wearingTag : tag;
      c.tag.hidden = !tag;
      c.button.title = choice.title(c.mage);
      c.button.classList.toggle('locked', choice.isReady(c.mage) && choice.isLocked(c.mage));
      c.button.setAttribute('aria-pressed', String(choice.pickedLook === undefined && c.mage.id === choice.pickedMage));
    }
    toneRow.mark(choice.pickedTone, choice.pickedLook === undefined);
    const preview = choice.preview;
    if (preview.look !== undefined) {
      const row = preview.look;
      nameLine.textContent = T.front(row?.name ?? '');
      tagLine.textContent = isAdminRow(row) ? T.adminLookTag : (lookLabel(row) || T.drawnInstead);
      left.hidden = true;
      right.hidden = true;
      bigButton.hidden = true;
      const body = lookFigureOf(row, true);
      if (body) body.setAttribute('aria-label', nameLine.textContent);
      lookStage.replaceChildren(...(body ? [body] : []));
      lookStage.hidden = !body;
    } else {
      lookStage.hidden = true;
      nameLine.textContent = preview.mage?.name ?? '';
      tagLine.textContent = preview.replaces
        ? T.replaces(preview.replaces.name)
        : T.skinLine(preview.tone ? toneNames[preview.tone] : T.defaultTone);
      left.hidden = false;
      right.hidden = false;
      bigButton.hidden = false;
      bigButton.setAttribute('aria-label', `${nameLine.textContent}, ${VIEW_NAMES[view]}: ${bigButton.title}`);
    }
    saveButton.hidden = preview.look !== undefined;
    saveButton.disabled = !choice.canSave;
    saveButton.textContent = choice.saveLabel;
    wearButton.hidden = preview.look === undefined;
    const row = preview.look;
    const worn = row && row.id === choice.view?.current;
    wearButton.disabled = choice.busy || choice.inPlay || !row || !(row.flags & 1) || Boolean(worn);
    wearButton.textContent = worn ? T.wearingLook : T.wearLook;
    const rows = choice.view?.rows ?? [];
    rewardList.replaceChildren(...rows.filter((r) => !isAdminRow(r)).map(lookCard));
    adminList.replaceChildren(...rows.filter((r) => isAdminRow(r)).map(lookCard));
    rewardSection.hidden = !rewardList.firstChild;
    adminSection.hidden = !adminList.firstChild;
    statusEl.textContent = status.text;
    statusEl.classList.toggle('error', status.bad);
    statusEl.classList.toggle('good', !status.bad && status.good === true);
    drawFigures();
  }

  const steady = () => (choice.inPlay ? T.inPlay(name()) : T.howOthersSee(name()));

  async function save() {
    if (!choice.canSave) return;
    choice.busy = true;
    redraw();
    const notes = [];
    try {
      let answer;
      for (const [kind, id] of choice.saveSteps) {
        answer = await client.chooseBody(slot, kind, id);
        choice.setView(answer, false);
        if (answer?.note) notes.push(answer.note);
      }
      choice.savedMage = choice.pickedMage;
      choice.savedTone = choice.pickedTone;
      choice.setView(answer ?? choice.view, true);
      status = { text: notes.join(' ') || T.saved, bad: false, good: true };
    } catch (error) {
      status = { text: error?.message ?? String(error), bad: true };
    } finally {
      choice.busy = false;
      redraw();
    }
  }

  async function wear() {
    if (!choice.canWear) return;
    const id = choice.pickedLook;
    choice.busy = true;
    redraw();
    try {
      const answer = await client.appearances(slot, id);
      choice.setView(answer, true);
      status = { text: answer?.note || T.saved, bad: false, good: true };
    } catch (error) {
      status = { text: error?.message ?? String(error), bad: true };
    } finally {
      choice.busy = false;
      redraw();
    }
  }

  const figures = options.figures?.() ?? mageFigures();
  Promise.resolve(figures).catch(() => undefined).then((f) => {
    found = f;
    choice.setReady(f?.size ? [...f.keys()] : FALLBACK_READY);
    redraw();
  });
  client.appearances(slot).then((answer) => {
    choice.setView(answer, true);
    status = { text: steady(), bad: false };
    redraw();
  }, (error) => {
    const text = error instanceof Refused ? error.message : T.unavailable(error?.message ?? String(error));
    status = { text, bad: true };
    redraw();
  });
  redraw();
  const stopPad = padNavWhileShown(el, () => mageCards.get(choice.pickedMage)?.button);
  return {
    el,
    choice,
    dispose() {
      live = false;
      bigWalk.stop();
      stopPad();
    },
  };
}
