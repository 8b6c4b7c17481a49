// A character's feats as the feats screens show them: the items of an
// answer, the three views and their orders, the counts, the texts and the
// chosen view kept in local storage. No DOM.
import { thousands } from '../../../engine/src/game/matches/arenaEvents.js';
import { featCategory, tierName } from '../../../engine/src/feats/featIcon.js';
import { registerFeat } from '../../../engine/src/feats/featRegistry.js';
import { featCategories } from '../../../engine/src/feats/featsTable.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { guildStatsLine } from '../display/guildTexts.js';
import {
  DEFAULT_VIEW, FeatFlag, FeatsFlag, LEGACY_VIEW_KEY, NO_CLASS, VIEW_KEY, featFilters, featSizes, featTexts as T,
  legacyFilters, months,
} from './featViewsTable.js';

const byName = (a, b) => String(a.name).localeCompare(String(b.name));

// The items of a feats answer, in its order; each row's name, icon and
// tier are remembered for the chat badges.
export function featItems(answer) {
  return (answer?.rows ?? []).map((row) => {
    registerFeat(row.name, row.icon, row.tier);
    const flags = Number(row.flags) || 0;
    const earned = Boolean(flags & FeatFlag.Earned);
    const hidden = Boolean(flags & FeatFlag.Hidden);
    const value = Number(row.value) || 0;
    const target = Number(row.target) || 0;
    const category = featCategory(row.category);
    return {
      id: row.id,
      name: row.name,
      description: row.description,
      icon: row.icon,
      tier: row.tier,
      category: category.id,
      categoryLabel: category.label,
      tierName: tierName(row.tier),
      earned,
      at: (Number(row.at) || 0) * 1000,
      backfilled: Boolean(flags & FeatFlag.Backfilled),
      hidden,
      secret: hidden && !earned,
      account: Boolean(flags & FeatFlag.Account),
      manual: Boolean(flags & FeatFlag.Manual),
      off: Boolean(flags & FeatFlag.Off),
      cls: row.class === NO_CLASS || row.class === undefined ? -1 : row.class,
      value,
      target,
      progress: earned ? 1 : target > 0 ? Math.min(1, Math.max(0, value / target)) : 0,
    };
  });
}

// "Kill 5 players." and "Kill 10 players." are one family.
const familyOf = (item) => [item.category, item.icon, item.cls, String(item.description ?? '').replace(/\d[\d,]*/g, '#')].join('\u0000');

function going(items) {
  const best = new Map();
  for (const item of items) {
    if (item.earned || item.off || item.secret) continue;
    const key = familyOf(item);
    const kept = best.get(key);
    if (!kept || item.target < kept.target) best.set(key, item);
  }
  return [...best.values()]
    .sort((a, b) => b.progress - a.progress || a.target - b.target || byName(a, b))
    .filter((item) => item.value > 0);
}

function done(items) {
  return items.filter((i) => i.earned)
    .sort((a, b) => Number(a.backfilled) - Number(b.backfilled) || b.at - a.at || b.tier - a.tier || byName(a, b));
}

const allGroup = (i) => (i.earned ? 0 : i.secret ? 3 : i.value > 0 ? 1 : 2);

// The items of a filter in its order; "all" is the Grimoire's order (the
// panel groups "all" by category: `featGroups`).
export function featView(items, filter) {
  if (filter === 'going') return going(items);
  if (filter === 'done') return done(items);
  return [...items].sort((a, b) => {
    const ga = allGroup(a);
    const gb = allGroup(b);
    if (ga !== gb) return ga - gb;
    if (ga === 1 && a.progress !== b.progress) return b.progress - a.progress;
    return b.at - a.at;
  });
}

// The panel's "all": one group per category in the category order, each
// earned first, then by target, tier and name.
export function featGroups(items) {
  return featCategories
    .map((c) => {
      const list = items.filter((i) => i.category === c.id)
        .sort((a, b) => Number(b.earned) - Number(a.earned) || a.target - b.target || a.tier - b.tier || byName(a, b));
      return { id: c.id, label: c.label, items: list, earned: list.filter((i) => i.earned).length, total: list.length };
    })
    .filter((g) => g.items.length > 0);
}

export function featCounts(items) {
  return { all: items.length, going: going(items).length, done: items.filter((i) => i.earned).length };
}

// "5 Mar 2026"; nothing for an invalid time.
export function featDate(ms) {
  const d = new Date(ms);
  if (!Number.isFinite(ms) || ms <= 0 || Number.isNaN(d.getTime())) return '';
  return `${d.getDate()} ${months[d.getMonth()]} ${d.getFullYear()}`;
}

// The date an earned item shows ("earned before …" for a backfilled one).
export function featEarnedText(item) {
  if (!item.earned) return '';
  const date = featDate(item.at);
  if (!date) return '';
  return item.backfilled ? T.earnedBefore(date) : date;
}

export function featProgressText(item) {
  if (item.secret) return '';
  return `${thousands(Math.min(item.value, item.target))} / ${thousands(item.target)}`;
}

export function featState(item) {
  if (item.earned) return T.earned;
  if (item.secret) return T.hidden;
  return item.value > 0 ? T.going : T.locked;
}

export function characterSummary(items) {
  const total = items.filter((i) => !i.account && !i.off).length;
  const earned = items.filter((i) => i.earned && !i.account).length;
  return T.summary(earned, total);
}

export function accountSummary(answer) {
  if (!answer || !(answer.flags & FeatsFlag.AccountTotals) || !answer.accountTotal) return '';
  return T.account(answer.accountEarned, answer.accountTotal);
}

export const isArchMagusAnswer = (answer) => Boolean(answer && answer.flags & FeatsFlag.ArchMagus);

// The guild card of a shown player: {guild, mate} texts (mate empty unless
// the player is in the viewer's own guild), or nothing when no guild is
// known for that name. `guildInfo` and `guildOf` are the client's.
export function featsGuildCard(name, guildInfo, guildOf) {
  const key = String(name ?? '').toLowerCase();
  const mine = guildInfo?.mine;
  const member = mine && !mine.archived ? (mine.members ?? []).find((m) => String(m.name).toLowerCase() === key) : undefined;
  if (member) {
    return {
      guild: `${T.guild(mine.name, mine.tag ? `[${mine.tag}]` : '')}${member.leader ? ` · ${T.leader}` : ''}`,
      mate: T.guildMate(member.level, classById(member.class)?.name ?? '', guildStatsLine(member)),
    };
  }
  const known = guildOf?.(name);
  if (!known?.name && !known?.tag) return undefined;
  return { guild: T.guild(known.name || known.tag, known.name && known.tag ? `[${known.tag}]` : ''), mate: '' };
}

export function emptyFeatsText(filter) {
  return T.empty[filter] ?? T.empty.all;
}

const FILTERS = new Set(featFilters.map((f) => f.id));
const SIZES = new Set(featSizes.map((s) => s.id));

function readKey(storage, key) {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

// The chosen view {filter, size}: each part falls back to its default on
// its own. Without a stored view the older tab key is read, once: the view
// it gives is stored under the new key.
export function loadFeatView(storage = globalThis.localStorage) {
  const raw = readKey(storage, VIEW_KEY);
  if (raw === null) {
    const legacy = legacyFilters[readKey(storage, LEGACY_VIEW_KEY)];
    if (legacy) {
      const view = { filter: legacy, size: DEFAULT_VIEW.size };
      saveFeatView(view, storage);
      return view;
    }
    return { ...DEFAULT_VIEW };
  }
  let stored;
  try {
    stored = JSON.parse(raw);
  } catch {
    stored = null;
  }
  return {
    filter: FILTERS.has(stored?.filter) ? stored.filter : DEFAULT_VIEW.filter,
    size: SIZES.has(stored?.size) ? stored.size : DEFAULT_VIEW.size,
  };
}

export function saveFeatView(view, storage = globalThis.localStorage) {
  try {
    storage?.setItem(VIEW_KEY, JSON.stringify({ filter: view.filter, size: view.size }));
  } catch {
    // a full or refused storage keeps the view for this page only
  }
}
