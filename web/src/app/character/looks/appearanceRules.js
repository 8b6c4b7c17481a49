// What a character may wear and why: the appearance choice of one panel
// (mage, tone or reward look) and the labels of look rows. Pure; the panels
// draw from it.
import { mageById, magesOffered, mageUnlocked, mageRewardText, isToneKey } from '../../../../engine/src/game/classes/mages.js';
import { lookAccessText, lookRegistry } from '../../../../engine/src/game/lookRegistry.js';
import { mageOf, toneOf } from '../spells/slotRules.js';
import { RowFlag, lookTexts as T } from '../spells/spellbookTable.js';
import { hasFlag, inPlayOf, isUsable, seasonLabel } from '../spells/rowRules.js';

const lookSeason = (row) => lookRegistry.byId(row?.id)?.season;

// The label of a look row; `worn` whether it is worn now.
export function lookLabel(row, worn = hasFlag(row?.flags, RowFlag.current)) {
  if (worn) return T.wearing;
  const usable = hasFlag(row?.flags, RowFlag.usable);
  const season = seasonLabel(row, lookSeason(row), usable);
  if (!usable) {
    if (season) return season;
    const look = lookRegistry.byId(row?.id);
    if (look) return lookAccessText(look, row.rank);
    return row?.rank ? T.rankUnlock(row.rank) : T.locked;
  }
  if (hasFlag(row?.flags, RowFlag.admin)) return T.admin;
  return season;
}

// What a worn look's card says: the worn mark, and for a past season's look
// that it was that season's reward.
export function wornLookLabel(row) {
  const season = lookSeason(row);
  return `${T.wearing}${hasFlag(row?.flags, RowFlag.past) && season ? T.wornReward(season) : ''}`;
}

// The appearance chosen on one panel for one character.
export class AppearanceChoice {
  view = undefined;
  ready = undefined;
  busy = false;
  pickedLook = undefined;

  // character: the record; admin, unlockedMages: the account's.
  constructor({ character, admin = false, unlockedMages = [] } = {}) {
    this.admin = Boolean(admin);
    this.unlockedMages = [...(unlockedMages ?? [])];
    this.setSaved(character);
    this.pickedMage = this.savedMage;
    this.pickedTone = this.savedTone;
  }

  // The saved mage and tone, from a record.
  setSaved(character) {
    this.savedMage = mageOf(character)?.id;
    this.savedTone = toneOf(character);
  }

  get offered() {
    return magesOffered(this.admin);
  }

  get wornLook() {
    const current = this.view?.current;
    return current ? this.view.rows?.find((r) => r.id === current) : undefined;
  }

  get inPlay() {
    return inPlayOf(this.view);
  }

  isReady(mage) {
    return this.ready === undefined || this.ready.has(mage.id);
  }

  isLocked(mage) {
    if (mageUnlocked(mage, { isAdmin: this.admin, unlockedMages: this.unlockedMages })) return false;
    return !(this.view?.rows ?? []).some((r) => isUsable(r) && r.id === mage.unlock);
  }

  setReady(ids) {
    this.ready = new Set(ids);
  }

  setView(view, reset = true) {
    this.view = view;
    if (reset) {
      this.pickedMage = this.savedMage;
      this.pickedTone = this.savedTone;
      this.pickedLook = this.wornLook?.id;
    }
  }

  // {look} for a picked look; else {mage, tone, replaces (the worn look it
  // would replace), current (it is what is worn now)}.
  get preview() {
    if (this.pickedLook !== undefined) return { look: this.view?.rows?.find((r) => r.id === this.pickedLook) };
    const worn = this.wornLook;
    return {
      mage: mageById(this.pickedMage),
      tone: this.pickedTone,
      replaces: worn,
      current: !worn && this.pickedMage === this.savedMage && this.pickedTone === this.savedTone,
    };
  }

  tag(mage) {
    if (this.isReady(mage) && this.isLocked(mage)) return T.tagLocked;
    if (mage.id === this.savedMage && !this.wornLook) return T.tagWearing;
    if (mage.admin) return T.tagAdmin;
    if (!this.isReady(mage)) return T.tagSoon;
    return '';
  }

  // The title of a mage card.
  title(mage) {
    let text = mage.name;
    if (!this.isReady(mage)) text += T.soon;
    else if (this.isLocked(mage)) text += T.lockedBecause(mageRewardText(mage));
    else if (this.tag(mage)) text += `: ${this.tag(mage)}`;
    return mage.admin ? `${text}${T.adminOnly}` : text;
  }

  get cards() {
    return this.offered.map((mage) => ({ mage, tag: this.tag(mage) }));
  }

  pickMage(id) {
    const mage = mageById(id);
    if (!mage || !this.offered.includes(mage) || !this.isReady(mage) || this.isLocked(mage)) return false;
    this.pickedMage = mage.id;
    this.pickedLook = undefined;
    return true;
  }

  // A tone key, or nothing for the mage's own tone.
  pickTone(tone) {
    if (tone !== undefined && tone !== null && tone !== '' && !isToneKey(tone)) return false;
    this.pickedTone = tone || undefined;
    this.pickedLook = undefined;
    return true;
  }

  pickLook(id) {
    if (!(this.view?.rows ?? []).some((r) => r.id === id)) return false;
    this.pickedLook = id;
    return true;
  }

  get bodyChanged() {
    return this.pickedMage !== this.savedMage || this.pickedTone !== this.savedTone || Boolean(this.wornLook);
  }

  get canSave() {
    return !this.busy && !this.inPlay && this.pickedLook === undefined && this.bodyChanged;
  }

  get saveLabel() {
    const preview = this.preview;
    if (preview.replaces) return T.wearMageInstead(preview.replaces.name);
    if (!this.view || this.bodyChanged) return T.saveAppearance;
    return T.wearingMage;
  }

  // The requests a save sends, in order: [kind, id] for `chooseBody`.
  get saveSteps() {
    const steps = [];
    if (this.pickedMage !== this.savedMage || this.wornLook) steps.push(['mage', this.pickedMage]);
    if (this.pickedTone !== this.savedTone) steps.push(['tone', this.pickedTone ?? '']);
    return steps;
  }

  // Whether the picked look may be worn now.
  get canWear() {
    const row = this.preview.look;
    return Boolean(row) && !this.busy && !this.inPlay && isUsable(row) && row.id !== this.view?.current;
  }
}
