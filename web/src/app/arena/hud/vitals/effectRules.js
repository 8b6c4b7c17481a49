// The effect list's rules: the Druid's marks and companions named as such,
// the pieces of their spells folded away, one row per Druid spell family,
// and the rows of the control statuses. Plain records in, plain records out.

import { druidCastable, druidFamily } from '../../../../../engine/src/game/classes/druid.js';
import { druidCompanionSpells, druidMarkSpells, regrowthPieces } from '../../../../../engine/src/game/classes/druidTable.js';
import { UltimateEffect } from '../../../../../engine/src/game/spells/ultimatesTable.js';
import { EFFECT_SUFFIX, HARD_CONTROLS, StatusKind, UNLISTED_STATUSES, effectTexts, statusKinds } from './effectsTable.js';

const isMark = (id) => Object.hasOwn(druidMarkSpells, id);
const isCompanion = (id) => Object.hasOwn(druidCompanionSpells, id);
const listed = (id) => isMark(id) || isCompanion(id);

// A spell's name as the list shows it.
export const effectName = (name) => String(name ?? '').replace(EFFECT_SUFFIX, '');

// Rows {spellId?, name, remainingMs, image?, step?} with the Druid's own
// marks and companions named; `marksKnown` when the caller has seen a mark,
// `companionHp` the companion's health in percent when known.
export function druidRows(rows, { marksKnown = false, companionHp } = {}) {
  const known = marksKnown || rows.some((r) => listed(r.spellId));
  const companion = rows.some((r) => isCompanion(r.spellId));
  const out = [];
  for (const row of rows) {
    const id = row.spellId;
    if (id === undefined || id === null) {
      out.push(row);
      continue;
    }
    if (!listed(id)) {
      if (known && regrowthPieces.includes(id)) continue;
      if (companion && druidFamily(id) === druidCompanionSpells[433]) continue;
      out.push(row);
      continue;
    }
    const named = { ...row, own: id };
    if (isMark(id)) {
      named.name = druidMarkSpells[id];
    } else {
      named.name = druidCompanionSpells[id];
      if (Number(companionHp) > 0) {
        const p = Math.min(100, Math.max(1, Math.round(Number(companionHp))));
        named.name += ` ${p}%`;
        named.hp = p;
      }
    }
    out.push(named);
  }
  return out;
}

function keeps(a, b) {
  if (Boolean(a.own) !== Boolean(b.own)) return a.own ? a : b;
  const aCast = druidCastable.has(a.spellId);
  if (aCast !== druidCastable.has(b.spellId)) return aCast ? b : a;
  const aLeft = Number(a.remainingMs) || 0;
  const bLeft = Number(b.remainingMs) || 0;
  if (aLeft !== bLeft) return aLeft > bLeft ? a : b;
  return (a.spellId ?? 0) >= (b.spellId ?? 0) ? a : b;
}

// One row per Druid spell family, at the place of the family's first row.
export function mergeFamilies(rows) {
  const out = [];
  const at = new Map();
  for (const row of rows) {
    const family = row.spellId === undefined ? undefined : druidFamily(row.spellId);
    if (family === undefined) {
      out.push(row);
      continue;
    }
    if (!at.has(family)) {
      at.set(family, out.length);
      out.push(row);
      continue;
    }
    const i = at.get(family);
    const other = out[i];
    let kept = keeps(other, row);
    const lost = kept === other ? row : other;
    if (kept.image === undefined && lost.image !== undefined) kept = { ...kept, image: lost.image, step: lost.step };
    out[i] = kept;
  }
  return out;
}

export const effectListRows = (rows, options) => mergeFamilies(druidRows(rows, options));

// The rows of the own player's statuses ({kind, until}): not Pull or Swap,
// no Steadfast while a hard control holds; Fear alerts. `iconSet` gives an
// icon key's image set, or nothing.
export function statusRows(statuses, now, iconSet = () => undefined) {
  const hard = statuses.some((s) => HARD_CONTROLS.includes(s.kind) && s.until > now);
  const rows = [];
  for (const s of statuses) {
    if (!(s.until > now) || UNLISTED_STATUSES.includes(s.kind)) continue;
    if (s.kind === StatusKind.Steadfast && hard) continue;
    const def = statusKinds[s.kind];
    if (!def) continue;
    rows.push({
      name: def.name,
      remainingMs: s.until - now,
      status: { srcset: def.icon ? iconSet(def.icon) : undefined, help: def.help ?? '', alert: s.kind === StatusKind.Fear },
    });
  }
  return rows;
}

// The names of the own ultimate effects, in the list's order; being slowed
// is felt in the legs and not listed.
const ULTIMATE_ROWS = [
  [UltimateEffect.Empowered, () => effectTexts.empowered],
  [UltimateEffect.Shield, (amount) => effectTexts.dawnWard(amount ?? 0)],
  [UltimateEffect.Aegis, (amount) => effectTexts.leyAegis(amount ?? 0)],
  [UltimateEffect.Silenced, () => effectTexts.silenced],
  [UltimateEffect.Confused, () => effectTexts.confused],
];

// Rows of the own ultimate effects ({kind, remainingMs, amount, since} as
// the client keeps them) that have time left at `now`, on the client's clock.
export function ultimateRows(effects, now) {
  const rows = [];
  for (const [kind, name] of ULTIMATE_ROWS) {
    const e = (effects ?? []).find((x) => x.kind === kind);
    const left = e ? (e.remainingMs ?? 0) - (now - (e.since ?? now)) : 0;
    if (left > 0) rows.push({ name: name(e.amount), remainingMs: left, image: undefined, step: 0 });
  }
  return rows;
}

// The change key of the effect list.
export function effectsKey(open, rows, timeText) {
  const parts = rows.map((r) => `${r.name}:${r.image ?? ''}:${r.status ? 1 : 0}:${r.own ?? ''}:${r.hp ?? ''}:${timeText(r)}`);
  return `${open ? 1 : 0}|${parts.join('|')}`;
}
