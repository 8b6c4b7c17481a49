// The appearance chosen on a creation screen: a mage and a skin tone, with
// which mages may be picked, a gender filter to cycle within, and the
// requests that give a new character that look. Pure apart from `apply`,
// which talks to the game client.

import { fallbackMage, isToneKey, mageById, mageRewardText, magesOffered, mageUnlocked } from '../../../engine/src/game/classes/mages.js';
import { mages, toneNames } from '../../../engine/src/game/classes/magesTable.js';

export class NewMageChoice {
  mage = mages[0].id;
  tone = undefined;
  ready = undefined;
  filter = undefined;

  // `admin`: the account is an administrator; `unlockedMages`: its unlocked
  // mage ids or reward keys.
  constructor({ admin = false, unlockedMages = [] } = {}) {
    this.admin = Boolean(admin);
    this.unlockedMages = [...unlockedMages];
  }

  get offered() {
    return magesOffered(this.admin);
  }

  isLocked(mage) {
    return !mageUnlocked(mage, { isAdmin: this.admin, unlockedMages: this.unlockedMages });
  }

  isReady(mage) {
    return this.ready === undefined || this.ready.has(mage.id);
  }

  choosable(mage) {
    return Boolean(mage) && !this.isLocked(mage) && this.offered.includes(mage) && this.isReady(mage);
  }

  inFilter(mage) {
    return this.filter === undefined || (this.filter === 'female') === Boolean(mage.female);
  }

  // The mages a cycle runs through: choosable and inside the filter.
  get cycleList() {
    return this.offered.filter((m) => this.choosable(m) && this.inFilter(m));
  }

  tag(mage) {
    if (!this.isReady(mage)) return 'SOON';
    if (this.isLocked(mage)) return 'Locked';
    if (mage.admin) return 'Admin';
    return '';
  }

  why(mage) {
    if (!this.isReady(mage)) return 'coming soon';
    if (this.isLocked(mage)) return `locked: ${mageRewardText(mage)}`;
    if (mage.admin) return 'admin';
    return '';
  }

  pickMage(id) {
    const mage = mageById(id);
    if (!this.choosable(mage)) return false;
    this.mage = mage.id;
    return true;
  }

  // A tone key, or nothing for the mage's own tone.
  pickTone(tone) {
    if (tone !== undefined && tone !== null && !isToneKey(tone)) return false;
    this.tone = tone ?? undefined;
    return true;
  }

  // The mage ids whose figures exist.
  setReady(ids) {
    this.ready = new Set(ids);
    if (this.isReady(mageById(this.mage))) return;
    const next = this.cycleList[0] ?? this.offered.find((m) => this.isReady(m));
    if (next) this.mage = next.id;
  }

  // The body model sent with the creation.
  get model() {
    return mageById(this.mage)?.female ? 3 : 0;
  }

  cycle(step) {
    const list = this.cycleList;
    if (list.length === 0) return false;
    const at = list.findIndex((m) => m.id === this.mage);
    let next;
    if (at < 0) next = step < 0 ? list[list.length - 1] : list[0];
    else next = list[(((at + Math.sign(step || 1)) % list.length) + list.length) % list.length];
    const changed = next.id !== this.mage;
    this.mage = next.id;
    return changed;
  }

  // Toggles the gender filter ("male" or "female"); a chosen mage outside
  // the new filter gives way to the first one inside.
  setFilter(gender) {
    this.filter = this.filter === gender ? undefined : gender;
    if (!this.inFilter(mageById(this.mage))) {
      const first = this.cycleList[0];
      if (first) this.mage = first.id;
    }
  }

  // {at, of}: where the chosen mage stands in the cycle (at 0 when outside).
  get position() {
    const list = this.cycleList;
    return { at: list.findIndex((m) => m.id === this.mage) + 1, of: list.length };
  }

  get markers() {
    return this.offered.map((m) => ({
      id: m.id,
      name: m.name,
      picked: m.id === this.mage,
      choosable: this.choosable(m),
      filtered: !this.inFilter(m),
      why: this.why(m),
    }));
  }

  get caption() {
    const name = mageById(this.mage)?.name ?? '';
    return this.tone ? `${name} · ${toneNames[this.tone].toLowerCase()}` : name;
  }

  // Gives a new character in `slot` the chosen look; resolves to the
  // answers' notes joined with a blank. A refusal rejects.
  async apply(client, slot) {
    const notes = [];
    if (this.mage !== fallbackMage(this.model)?.id) notes.push((await client.chooseBody(slot, 'mage', this.mage))?.note);
    if (this.tone) notes.push((await client.chooseBody(slot, 'tone', this.tone))?.note);
    return notes.filter(Boolean).join(' ');
  }
}
