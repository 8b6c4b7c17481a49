// The painted Sanctum's state, apart from its drawing: the slots, the chosen
// one, the page of alcoves shown, the hovered alcove and the delete
// question; what a press or a key changes, and what each alcove, button and
// action shows.
import { createTarget, enterTitle, nextFilled, pageOf, slotAt } from '../character/spells/slotRules.js';
import { SLOT_COUNT, sanctumTexts as T } from '../character/sanctumTable.js';
import { confirmsName } from './deleteCharacterDialog.js';

export class SanctumChoice {
  // slots: descriptors (null for empty); paging: see pagingOf.
  constructor({ slots = [], slotCount = SLOT_COUNT, paging, selected }) {
    this.slots = [...slots];
    this.slotCount = slotCount;
    this.paging = paging;
    this.selected = Number.isInteger(selected) && this.slots[selected] ? selected : undefined;
    this.page = Math.min(pageOf(paging, this.selected), paging.pages - 1);
    this.hover = undefined;
    this.question = { open: false, running: false };
  }

  sealed(slot) {
    return slot >= this.slotCount;
  }

  chosen() {
    return this.selected !== undefined ? this.slots[this.selected] : null;
  }

  // A press on alcove `i`: `{ create }` for an empty slot, `{ selected }`
  // when a character was chosen, else undefined (a sealed slot).
  pressAlcove(i) {
    const slot = slotAt(this.paging, this.page, i);
    if (this.sealed(slot)) return undefined;
    if (!this.slots[slot]) return { create: slot };
    return this.select(slot) ? { selected: slot } : undefined;
  }

  // The slot a double press on alcove `i` enters, or undefined.
  enterable(i) {
    const slot = slotAt(this.paging, this.page, i);
    return this.slots[slot] && !this.slots[slot].locked && !this.sealed(slot) ? slot : undefined;
  }

  // The chosen slot when it may be entered.
  entering() {
    const d = this.chosen();
    return d && !d.locked ? this.selected : undefined;
  }

  // Chooses a filled slot and turns to its page; false for an empty one.
  select(slot) {
    if (slot === undefined || !this.slots[slot]) return false;
    this.selected = slot;
    this.page = pageOf(this.paging, slot);
    return true;
  }

  // The next or previous page; false at either end.
  turn(step) {
    const next = Math.min(this.paging.pages - 1, Math.max(0, this.page + step));
    if (next === this.page) return false;
    this.page = next;
    return true;
  }

  // The slot the Create button makes a character in, or undefined.
  createSlot() {
    return createTarget(this.slots, this.slotCount, this.paging.accountSlots);
  }

  // What alcove `i` shows on this page.
  alcove(i) {
    const slot = slotAt(this.paging, this.page, i);
    const sealed = this.sealed(slot);
    const d = sealed ? null : this.slots[slot];
    const selected = Boolean(d) && this.selected === slot;
    return { slot, sealed, d, hovered: this.hover === i && !sealed, selected };
  }

  // The buttons' states: disabled, and the Enter button's title. `offered`
  // tells which of the page's own buttons have an action.
  buttons(offered = {}) {
    const d = this.chosen();
    return {
      prev: { disabled: this.page <= 0 },
      next: { disabled: this.page >= this.paging.pages - 1 },
      create: { disabled: this.createSlot() === undefined },
      delete: { disabled: !d },
      enter: { disabled: !d || Boolean(d.locked), title: enterTitle(d) },
      settings: { disabled: !offered.settings },
      hall: { disabled: !offered.hall },
      credits: { disabled: !offered.credits },
      'sign-out': { disabled: !offered.signOut },
    };
  }

  // A character action's words for the chosen slot: its badge in brackets,
  // else its own text, else its label.
  actionWords(action) {
    const at = this.selected;
    const badge = at !== undefined ? action.badge?.(at) : '';
    const own = at !== undefined ? action.text?.(at) : undefined;
    return {
      label: badge ? `${action.label} (${badge})` : own?.text ?? action.label,
      title: own?.title ?? action.title,
      lit: Boolean(own?.lit),
      disabled: !this.chosen(),
    };
  }

  // The context line under the alcoves: the chosen name and the season
  // title, or a button to choose one.
  contextLine(seasonLine, withButton) {
    const d = this.chosen();
    if (!d) return undefined;
    return withButton ? { lead: `${d.name} — `, button: seasonLine || T.noTitle } : { lead: `${d.name} — ${seasonLine || T.contextActions}` };
  }

  // Opens the delete question for the chosen character; its line, or
  // undefined when there is none or the question is already open.
  ask() {
    const d = this.chosen();
    if (!d || this.question.open) return undefined;
    this.question = { open: true, running: false };
    return `${d.name} — ${d.discipline} · Lv ${Math.max(d.level, d.realLevel || 0)}`;
  }

  // The question closes unless a delete is running.
  closeQuestion() {
    if (!this.question.open || this.question.running) return false;
    this.question.open = false;
    return true;
  }

  // Whether `typed` confirms the chosen character's name now.
  confirms(typed) {
    return !this.question.running && confirmsName(typed, this.chosen()?.name ?? '');
  }

  // What a key does: with the question open "close" (Esc) or "held" (kept
  // from the page); else `{ select }` (the next filled slot, undefined at
  // the end), `{ turn }`, "enter", "ask" or undefined. `focused` when a
  // control of the page has the focus.
  key(key, { typing = false, focused = false } = {}) {
    if (this.question.open) return key === 'Escape' ? 'close' : 'held';
    if (typing) return undefined;
    if (key === 'ArrowRight' || key === 'ArrowLeft') {
      return { select: nextFilled(this.slots.slice(0, this.slotCount), this.selected, key === 'ArrowRight' ? 1 : -1) };
    }
    if (key === 'PageDown' || key === 'PageUp') return { turn: key === 'PageDown' ? 1 : -1 };
    if (key === 'Enter') return focused ? undefined : 'enter';
    if (key === 'Delete') return 'ask';
    return undefined;
  }
}
