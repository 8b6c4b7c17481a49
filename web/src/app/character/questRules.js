// The quests as the page shows them: the legacy class-name rewrite, the
// time texts, the quest items and the reroll confirmation. No DOM here.
import { thousands } from '../../../engine/src/game/matches/arenaEvents.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import {
  ANY_CLASS, QuestFlag, QuestsFlag, legacyClassNames, questKinds, questTexts as T, rerollTiming,
} from './questsTable.js';

const LEGACY = Object.keys(legacyClassNames).join('|');
const WITH_ARTICLE = new RegExp(`\\b([Aa]n?) (${LEGACY})\\b`, 'g');
const BARE = new RegExp(`\\b(${LEGACY})(s?)\\b`, 'g');
const HAS_LEGACY = new RegExp(`\\b(${LEGACY})s?\\b`);

const articleFor = (name, capital) => {
  const a = /^[AEIOU]/i.test(name) ? 'an' : 'a';
  return capital ? a[0].toUpperCase() + a.slice(1) : a;
};

// Server texts that still say Thaumaturge, Glyphist, Seer or Votary say the
// class names of today, articles mended ("a Thaumaturge" → "an Elementalist").
export function relabel(text) {
  const s = typeof text === 'string' ? text : String(text ?? '');
  if (!HAS_LEGACY.test(s)) return s;
  return s
    .replace(WITH_ARTICLE, (_, article, name) => {
      const now = legacyClassNames[name];
      return `${articleFor(now, article[0] === 'A')} ${now}`;
    })
    .replace(BARE, (_, name, plural) => `${legacyClassNames[name]}${plural}`);
}

// "1d 1h", "1h 0m", "1m": a duration in milliseconds, minutes rounded up.
export function durationText(ms) {
  const m = Math.max(0, Math.ceil((Number(ms) || 0) / 60000));
  const days = Math.floor(m / 1440);
  const hours = Math.floor((m % 1440) / 60);
  const minutes = m % 60;
  if (days > 0) return `${days}d ${hours}h`;
  if (hours > 0) return `${hours}h ${minutes}m`;
  return `${minutes}m`;
}

const clockOf = (d) => `${d.getHours()}:${String(d.getMinutes()).padStart(2, '0')}`;

// The local day of a moment: "Mon, 5 Jan" in the page's locale.
export function dayText(ms, locale = undefined) {
  return new Intl.DateTimeFormat(locale, { weekday: 'short', day: 'numeric', month: 'short' }).format(new Date(ms));
}

// A moment: its local time ("9:05") when it falls today, else the day and
// the time ("Mon, 5 Jan, 9:05").
export function momentText(ms, now, locale = undefined) {
  const d = new Date(ms);
  const today = new Date(now);
  const same = d.getFullYear() === today.getFullYear() && d.getMonth() === today.getMonth() && d.getDate() === today.getDate();
  return same ? clockOf(d) : `${dayText(ms, locale)}, ${clockOf(d)}`;
}

// The reset line of the dailies or the weeklies ('' without a known time);
// `withMoment` false leaves the bracketed moment out.
export function resetText(state, weekly, now, { withMoment = true, locale } = {}) {
  const at = Number(weekly ? state?.weeklyResetAt : state?.resetAt) || 0;
  if (at <= 0) return '';
  const ms = at * 1000;
  const moment = withMoment ? momentText(ms, now, locale) : '';
  return (weekly ? T.weeklies : T.dailies)(durationText(ms - now), moment);
}

export function progressText(value, target) {
  return `${thousands(Math.min(value, target))} / ${thousands(target)}`;
}

export function questKind(kind) {
  return questKinds[kind] ?? questKinds[0];
}

export function questsOn(state) {
  return Boolean(state && state.flags & QuestsFlag.On);
}

// The quests of a state as items, in the state's order; dailies and
// weeklies are numbered apart, as the reroll request names them.
export function questItems(state) {
  const on = questsOn(state);
  const rerolls = Number(state?.rerolls) || 0;
  const counts = [0, 0];
  return (state?.quests ?? []).filter((q) => q && q.label !== '').map((q) => {
    const weekly = Boolean(q.flags & QuestFlag.Weekly);
    const done = Boolean(q.flags & QuestFlag.Done);
    const free = !weekly && !done && Boolean(q.flags & QuestFlag.Free);
    const target = Number(q.target) || 0;
    const value = Number(q.progress) || 0;
    const index = counts[weekly ? 1 : 0]++;
    return {
      index,
      label: relabel(q.label),
      kind: questKind(q.kind),
      weekly,
      done,
      manual: Boolean(q.flags & QuestFlag.Manual),
      free,
      value,
      target,
      progress: target > 0 ? Math.min(1, value / target) : 0,
      points: Number(q.points) || 0,
      className: q.class !== ANY_CLASS && q.class !== undefined ? classById(q.class)?.name ?? '' : '',
      canReroll: on && !weekly && !done && (rerolls > 0 || free),
    };
  });
}

// The title of a quest's reroll control.
export function rerollTitle(item) {
  if (item.done) return T.doneTitle;
  if (item.canReroll) return item.free ? T.rerollFreeTitle : T.rerollTitle;
  return T.countsTitle;
}

// The reroll confirmation. `arm` takes a rerollable daily and remembers it
// with the time; `confirm` gives the armed index (and disarms) when pressed
// at least `ignoreMs` after arming and before the arming lapses, else
// nothing. `clock` gives milliseconds.
export class RerollArming {
  #clock;
  #armed = null;

  constructor(clock = () => Date.now()) {
    this.#clock = clock;
  }

  arm(item) {
    if (!item || item.weekly || !item.canReroll) return false;
    this.#armed = { index: item.index, label: item.label, free: item.free, at: this.#clock() };
    return true;
  }

  // The armed quest {index, label, free, at}, or nothing once lapsed.
  get armed() {
    if (this.#armed && this.#clock() - this.#armed.at >= rerollTiming.lapseMs) this.#armed = null;
    return this.#armed;
  }

  confirm() {
    const armed = this.armed;
    if (!armed) return undefined;
    if (this.#clock() - armed.at < rerollTiming.ignoreMs) return undefined;
    this.#armed = null;
    return armed.index;
  }

  cancel() {
    this.#armed = null;
  }
}
