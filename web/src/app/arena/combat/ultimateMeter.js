// The ultimate's charge meter, the large call-out of a fired ultimate, and
// the rules of who hears, sees and is told of an ultimate: its side, the
// call-out setting, the merging of call-outs that come close together and
// the stinger's pace.

import { dom } from '../../ui/dom.js';
import { renderUltimateIcon } from '../../ui/ultimateIcons.js';
import { ultimateById } from '../../../../engine/src/game/spells/ultimates.js';
import { UltimateState } from '../../../../engine/src/game/spells/ultimatesTable.js';
import {
  CALLOUT_SHOW_MS, COMBINED_NAMES, METER_GLYPH_PX, THREATENING, calloutTexts, meterTexts, ultHearing as H,
} from './ultimateMeterTable.js';

// ---- The meter ----

// The meter's view of an ultimate state {id, charge, flags, wait (seconds
// left), key}: nothing when hidden, else {name, label, fill, ready,
// waiting, title}.
export function meterView(state) {
  const u = state?.id ? ultimateById(state.id) : undefined;
  const flags = state?.flags ?? 0;
  if (!u || flags & UltimateState.Off) return undefined;
  const charge = Math.max(0, Number(state.charge) || 0);
  const ready = (flags & UltimateState.Ready) !== 0;
  const waiting = (flags & UltimateState.TeamWait) !== 0 && (state.wait ?? 0) > 0;
  let label;
  if (flags & UltimateState.WindingUp) label = meterTexts.windingUp;
  else if (ready && waiting) label = meterTexts.team(Math.ceil(state.wait));
  else if (ready) label = meterTexts.ready(state.key);
  else label = meterTexts.percent(Math.floor(charge / 10));
  return {
    id: u.id, name: u.name, label, ready, waiting: ready && (flags & UltimateState.TeamWait) !== 0,
    fill: Math.min(100, Math.max(0, charge / 10)), step: Math.floor(charge / 5), title: meterTexts.title(u.name, u.short, state.key),
  };
}

export class UltMeter {
  #sig;

  constructor() {
    this.glyph = dom('span.ult-glyph', { 'aria-hidden': 'true' });
    this.name = dom('span.ult-name');
    this.fill = dom('div.ult-fill');
    this.label = dom('span.ult-label');
    this.el = dom('div.ult-meter.hidden', { role: 'status', 'aria-live': 'polite' },
      this.glyph, dom('div.ult-text', null, this.name, dom('div.ult-bar', null, this.fill), this.label));
  }

  update(state) {
    const v = meterView(state);
    const sig = v ? [v.id, v.step, v.label, v.ready, v.waiting].join('|') : 'hidden';
    if (sig === this.#sig) return v;
    this.#sig = sig;
    this.el.classList.toggle('hidden', !v);
    if (!v) return v;
    renderUltimateIcon(this.glyph, v.id, undefined, METER_GLYPH_PX);
    this.glyph.classList.toggle('ready', v.ready);
    this.name.textContent = v.name;
    this.fill.style.width = `${v.fill}%`;
    this.label.textContent = v.label;
    this.el.classList.toggle('ready', v.ready);
    this.el.classList.toggle('waiting', v.waiting);
    this.el.title = v.title;
    return v;
  }
}

// ---- The call-out ----

export class UltCallout {
  #timer;

  constructor() {
    this.nameEl = dom('div.uc-name');
    this.whoEl = dom('div.uc-who');
    this.el = dom('div.ult-callout', { 'aria-hidden': 'true' }, this.nameEl, this.whoEl);
  }

  // `casterName` is the caster's name element (or text), nothing for the
  // own cast.
  show(ultimate, casterName, team, side) {
    const u = typeof ultimate === 'object' ? ultimate : ultimateById(ultimate);
    if (!u) return;
    this.el.classList.remove('combined');
    this.nameEl.textContent = u.name.toUpperCase();
    if (side === 'mine') this.whoEl.replaceChildren(`${calloutTexts.you} ${u.youVerb}`);
    else this.whoEl.replaceChildren(casterName ?? '', ` ${u.verb}`);
    this.#restart(team, side);
  }

  showCombined(count, names) {
    this.el.classList.add('combined');
    this.nameEl.textContent = calloutTexts.combined(count);
    this.whoEl.textContent = names.join(calloutTexts.join);
    this.#restart(0, 'many');
  }

  #restart(team, side) {
    this.el.dataset.team = String(team ?? 0);
    this.el.dataset.side = side;
    this.el.classList.remove('show');
    void this.el.offsetWidth;
    this.el.classList.add('show');
    clearTimeout(this.#timer);
    this.#timer = setTimeout(() => this.el.classList.remove('show'), CALLOUT_SHOW_MS);
  }

  dispose() {
    clearTimeout(this.#timer);
    this.el.remove();
  }
}

// ---- Who hears and sees ----

export function ultSide(ev, me, ownOrder) {
  if (ev.caster === me) return 'mine';
  if (ownOrder > 0 && ev.team === ownOrder) return 'ally';
  return 'enemy';
}

const dist = (a, b) => (a && b ? Math.hypot(a.x - b.x, a.y - b.y) : Infinity);

// {heard, near, distance}: `eye` {x, y, z}, `casterAt` and `point` {x, y,
// z} or nothing, `sees` (from, to) → a clear line.
export function ultHearing(ev, side, eye, casterAt, point, sees = () => true) {
  const distance = Math.min(dist(eye, casterAt), dist(eye, point));
  let heard = side !== 'enemy';
  if (!heard && [0, 2, 3].includes(ev.phase)) {
    const inReach = (p) => p && dist(eye, p) <= H.heardRange && sees(eye, { x: p.x, y: p.y, z: (p.z ?? 0) + H.eyeAbove });
    heard = Boolean(inReach(casterAt) || inReach(point));
  }
  const near = side !== 'enemy' || heard || Math.min(dist(eye, point), dist(eye, casterAt)) <= H.nearRange;
  return { heard, near, distance };
}

// Whether the call-out of a fired ultimate shows.
export function calloutShows(id, side, setting, heard, distance, warfront) {
  if (side === 'mine') return true;
  if (side === 'ally') return setting !== 'mine';
  if (setting !== 'all' || !THREATENING.includes(id) || !heard) return false;
  return distance <= (warfront ? H.warfrontCalloutRange : H.calloutRange);
}

// Whether an ultimate's feed line is written.
export function feedLineShows(id, side, setting) {
  if (side === 'mine') return true;
  if (side === 'ally') return setting !== 'mine';
  return setting === 'all' && THREATENING.includes(id);
}

// Merges call-outs that come close together: an own cast shows alone and
// holds the others off for the window; otherwise the second and later show
// combined. `show` gives {kind: 'single'} or {kind: 'combined', count,
// names} or {kind: 'held'}.
export class CalloutMerger {
  #windowAt = -Infinity;
  #ownAt = -Infinity;
  #count = 0;
  #names = [];

  show(name, own, now, warfront = false) {
    const span = warfront ? H.warfrontMergeMs : H.mergeMs;
    if (own) {
      this.#ownAt = now;
      this.#windowAt = now;
      this.#count = 1;
      this.#names = [name];
      return { kind: 'single' };
    }
    if (now - this.#ownAt < span) return { kind: 'held' };
    if (now - this.#windowAt >= span) {
      this.#windowAt = now;
      this.#count = 1;
      this.#names = [name];
      return { kind: 'single' };
    }
    this.#windowAt = now;
    this.#count += 1;
    this.#names = [...this.#names.filter((n) => n !== name), name].slice(-COMBINED_NAMES);
    return { kind: 'combined', count: this.#count, names: [...this.#names] };
  }
}

// The stinger's pace: at most one per window, own casts excepted.
export class StingerGate {
  #at = -Infinity;

  allow(own, now, warfront = false) {
    if (own) return true;
    if (now - this.#at < (warfront ? H.warfrontStingerMs : H.stingerMs)) return false;
    this.#at = now;
    return true;
  }
}

// The seconds a teammate's same ultimate still holds ours back.
export function teamWaitSeconds(state, now) {
  return Math.max(0, (state?.teamWaitDs ?? 0) / 10 - (now - (state?.at ?? now)) / 1000);
}
