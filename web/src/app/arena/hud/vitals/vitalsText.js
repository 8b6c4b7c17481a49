// What the vitals layer shows, as plain values: the bars' widths, texts and
// titles, the experience row, the fun-experience pops and results, the spell
// bar's signature and slot titles, the effect list's time forms and whether
// a point of the arena lies in Elysium. No page object is touched here.

import { ELYSIUM_CODE } from '../../../../../engine/src/world/worldInfo.js';
import {
  FUN_POPS, FUN_RESULT_ROWS, LEY_FULL_S, LEY_MAX, LOW_HEALTH, RANK_NAME, kindLabels, matchExpTexts, vitalsTexts as t,
} from './vitalsHudTable.js';

const num = (v) => (Number.isFinite(Number(v)) ? Number(v) : 0);
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const enUS = (n) => Math.max(0, Math.round(num(n))).toLocaleString('en-US');
const local = (n) => num(n).toLocaleString();

// A bar's fill in percent: 0 for a maximum of 0 or less.
export function barPercent(value, max) {
  if (!(num(max) > 0)) return 0;
  return clamp((num(value) / num(max)) * 100, 0, 100);
}

// {hp, sp, fat, ley} each {width, text, title?, low?, pool?} of a vitals feed.
export function barValues(feed) {
  const f = feed ?? {};
  const ley = num(f.ley);
  const hpMax = num(f.maxHp);
  return {
    hp: { width: barPercent(f.hp, hpMax), text: `${num(f.hp)} / ${hpMax}`, low: hpMax > 0 && num(f.hp) / hpMax <= LOW_HEALTH },
    sp: { width: barPercent(f.sp, f.maxSp), text: `${(num(f.sp) / 100).toFixed(1)} / ${(num(f.maxSp) / 100).toFixed(0)}`, pool: Boolean(f.inPool) },
    fat: { width: barPercent(f.fatigue, f.maxFatigue), text: `${Math.floor(num(f.fatigue) / 100)}%${f.running ? t.running : ''}` },
    ley: { width: barPercent(ley, LEY_MAX), text: ley > 0 ? t.leySeconds(LEY_FULL_S - ley) : t.leySlow, title: t.leyTitle(ley) },
  };
}

// The experience row: {fill, level, number, title}.
export function progressView(level, experience, bandStart, bandEnd, atMax, realLevel = 0) {
  const span = Math.max(1, num(bandEnd) - num(bandStart));
  const fill = atMax ? 100 : clamp(((num(experience) - num(bandStart)) / span) * 100, 0, 100);
  const synced = num(realLevel) > num(level);
  const levelText = synced ? `Lv ${level} (${realLevel})` : `Lv ${level}`;
  const number = atMax
    ? `${local(experience)} exp (max level)`
    : `${local(num(experience) - num(bandStart))} / ${local(span)} exp  (${local(experience)} total)`;
  const title = synced
    ? `Level-synced: playing as level ${level}; real level ${realLevel}: ${number} (75% experience)`
    : `Level ${level}: ${number}`;
  return { fill, level: levelText, number, title };
}

export const matchExpText = (amount) => `+${local(amount)}`;
export const funExpText = (total) => enUS(total);

// The pops beside the fun-experience number.
export class FunExpPops {
  total = 0;
  pops = [];
  #next = 1;

  // Gives the pop changed ({pop, merged}) or nothing for no gain.
  gain(amount, total, now) {
    this.total = Math.max(0, num(total));
    this.pops = this.pops.filter((p) => now - p.at <= FUN_POPS.keepMs);
    if (!(num(amount) > 0)) return undefined;
    const newest = this.pops[this.pops.length - 1];
    if (newest && now - newest.at <= FUN_POPS.mergeMs) {
      newest.amount += num(amount);
      newest.text = `+${enUS(newest.amount)}`;
      return { pop: newest, merged: true };
    }
    const pop = { id: this.#next++, amount: num(amount), text: `+${enUS(amount)}`, at: now };
    this.pops.push(pop);
    while (this.pops.length > FUN_POPS.max) this.pops.shift();
    return { pop, merged: false };
  }

  clear() {
    this.pops = [];
  }
}

export const funPopOffset = (id) => FUN_POPS.offsets[((id % FUN_POPS.offsets.length) + FUN_POPS.offsets.length) % FUN_POPS.offsets.length];

// The fun-experience results: the line, the match and event lists as
// records and as text lines.
export function funResults(results, characterName, eventTitle = '') {
  const rows = Array.isArray(results?.rows) ? results.rows : [];
  const me = (r) => String(r.name ?? '') === String(characterName ?? '');
  const record = (r, i) => ({ place: r.place ?? i + 1, name: String(r.name ?? ''), exp: enUS(r.exp) });
  const kind0 = rows.filter((r) => r.kind === 0);
  const matchRows = kind0.slice(0, FUN_RESULT_ROWS);
  const own = kind0.find((r) => (num(r.flags) & 1) !== 0 || me(r));
  if (own && !matchRows.includes(own)) matchRows.push(own);
  const match = matchRows.map((r) => ({ ...record(r, kind0.indexOf(r)), me: (num(r.flags) & 1) !== 0 || me(r), team: r.team ?? 0 }));
  const kind1 = rows.filter((r) => r.kind === 1);
  const event = kind1.slice(0, FUN_RESULT_ROWS).map((r, i) => ({ ...record(r, i), me: me(r), matches: num(r.matches) }));
  return {
    line: t.funResultsLine(enUS(results?.mine)),
    match,
    event,
    eventTitle,
    matchLines: match.map((r) => `${r.place}. ${r.name} ${r.exp}`),
    eventLines: event.map((r) => `${r.place}. ${r.name} ${r.exp}${r.matches > 1 ? ` (${r.matches} matches)` : ''}`),
  };
}

// ---- The spell bar ----

const two = (n) => String(Math.round(num(n) * 100) / 100);

export function slotSignature(labels, slots, selected) {
  const parts = slots.map((s) => (s ? `${s.spellId}:${s.name}:${s.sp}:${s.fatigue}:${s.usable ? 1 : 0}` : '-'));
  return `${labels.join('')}|${selected}|${parts.join(',')}`;
}

export const kindLabel = (kind) => kindLabels[kind] ?? String(kind ?? '');

export function slotTitle(slot) {
  if (!slot) return t.emptySlot;
  const kind = kindLabel(slot.kind);
  if (slot.tip) return `${slot.name} (${kind})\n${slot.tip}`;
  const scope = slot.scope ? `: ${slot.scope}` : '';
  return `${slot.name} (${kind}${scope}) - ${two(num(slot.sp) / 100)} spell points, ${two(num(slot.fatigue) / 100)}% fatigue`;
}

export const slotCost = (slot) => two(num(slot?.sp) / 100);

// {base, rank} of a slot name; rank is " IV" or "".
export function splitRank(name) {
  const m = RANK_NAME.exec(String(name ?? ''));
  return m ? { base: m[1], rank: ` ${m[2]}` } : { base: String(name ?? ''), rank: '' };
}

export const slotRune = (spellId) => ((Math.trunc(num(spellId)) % 16) + 16) % 16;

// When a running cooldown sweep must start again: none running, another
// cast delay, or an end moved by more than the slack.
export function sweepRestarts(running, delay, end, slackMs) {
  return !running || running.delay !== delay || Math.abs(running.end - end) > slackMs;
}

// ---- Time forms of the effect list ----

export function shortLeft(ms) {
  const v = num(ms);
  if (v <= 0) return '';
  if (v < 2000) return `${(Math.ceil(v / 100) / 10).toFixed(1)}s`;
  return `${Math.ceil(v / 1000)}s`;
}

export function longLeft(ms) {
  const v = num(ms);
  if (v <= 0) return '';
  const s = Math.ceil(v / 1000);
  if (s < 60) return `${s}s`;
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  if (h > 0) return m > 0 ? `${h}h ${m}m` : `${h}h`;
  return `${m}m`;
}

export const secondsLeft = (ms) => (num(ms) > 0 ? `${Math.ceil(num(ms) / 1000)}s` : '');

// ---- Elysium ----

export function inElysiumAt(grid, x, y) {
  if (!grid || !Number.isFinite(x) || !Number.isFinite(y)) return false;
  const cx = Math.floor(x / 64);
  const cy = Math.floor(y / 64);
  if (cx < 0 || cy < 0 || cx >= grid.width || cy >= grid.height) return false;
  return ((grid.fields(cx, cy)[8] ?? 0) & 0xffff) === ELYSIUM_CODE;
}

// The ghost panel's two lines.
export function ghostLines(shrineFallen, respawnMs) {
  return shrineFallen ? t.ghostFallen : t.ghost(Math.ceil(Math.max(0, num(respawnMs)) / 1000));
}

export const wildStatusLine = (every, deaths) => (num(every) > 0 ? t.wildStatus(Math.max(1, num(every) - num(deaths))) : '');

// The experience row's title: the match's experience by kind.
export function matchExpTitle(exp) {
  if (!exp) return matchExpTexts.expTitle + matchExpTexts.expTitleEnd;
  const c = Math.max(0, exp.combat ?? 0);
  const o = Math.max(0, exp.objective ?? 0);
  const part = o > c ? matchExpTexts.expCounted(local(c), local(o)) : matchExpTexts.expObjective(local(o));
  return matchExpTexts.expTitle + matchExpTexts.expBreakdown(local(exp.combat ?? 0), part, local(exp.bonus ?? 0)) + matchExpTexts.expTitleEnd;
}
