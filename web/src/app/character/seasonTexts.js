// Seasons, ranks and titles as every screen names them, and what the quests
// state tells about them: the ladder, the past titles, the title rows of the
// chooser and the rank rows of Ranks & rewards. No DOM.
import { thousands } from '../../../engine/src/game/matches/arenaEvents.js';
import { relabel, durationText, dayText } from './questRules.js';
import { QuestsFlag } from './questsTable.js';
import { QUEST_TOAST_MS, RANKS_PER_PAGE, seasonTexts as T } from './seasonsTable.js';
import { TitleFlag, isPast, rankRewards, titlesOf } from '../client/records/seasonRecords.js';

const SEP = ' · ';

export function seasonName(id, name = '') {
  const base = `Season ${id}`;
  const text = String(name ?? '');
  if (text === '' || text === base || text === String(id)) return base;
  if (text.startsWith(base) && !/^\d/.test(text.slice(base.length))) return text;
  return `${base}: ${text}`;
}

export const seasonShort = (n) => `S${n}`;

export function titleWithSeason(title, season) {
  if (!title) return '';
  return season > 0 ? `${seasonShort(season)}${SEP}${title}` : title;
}

export function rankLine(rank, season) {
  if (!rank) return T.noRank;
  return season ? `Season ${season}${SEP}rank ${rank}` : `Season rank ${rank}`;
}

export function rankLong(rank, season) {
  if (!rank) return '';
  return season ? `Season ${season}, rank ${rank}` : `Season rank ${rank}`;
}

export const rankShort = (rank) => (rank ? `R${rank}` : '');

// The season the ladder belongs to: that of the first current title entry
// with a rank; 0 when there is none.
export function currentSeason(state) {
  return titlesOf(state).find((t) => t.rank > 0 && !isPast(t))?.season ?? 0;
}

export function seasonRunning(state) {
  return Boolean(state && state.flags & QuestsFlag.Season);
}

export function autoTitle(state) {
  return Boolean(state && state.flags & QuestsFlag.AutoTitle);
}

export function seasonLabel(state) {
  const n = currentSeason(state);
  return n ? seasonName(n, state?.season) : String(state?.season ?? '');
}

export function seasonText(state, now = Date.now(), locale = undefined) {
  const ends = Number(state?.seasonEnds) || 0;
  if (!seasonRunning(state) || ends <= 0) return T.noSeason;
  return `${seasonLabel(state)}${SEP}ends ${dayText(ends * 1000, locale)} (${durationText(ends * 1000 - now)} left)`;
}

// {now, next, progress} of the account's rank.
export function rankSummary(state) {
  const rank = Number(state?.rank) || 0;
  const points = Number(state?.points) || 0;
  const nextPoints = Number(state?.nextPoints) || 0;
  const rankPoints = Number(state?.rankPoints) || 0;
  const season = currentSeason(state);
  const now = rank
    ? `${rankLine(rank, season)} of ${thousands(state.ranks)} - ${thousands(points)} points`
    : `${T.noRank} - ${thousands(points)} points`;
  if (nextPoints === 0) return { now, next: state?.ranks ? T.highest : '', progress: 1 };
  const span = nextPoints - rankPoints;
  const next = `Next: rank ${rank + 1} "${titleWithSeason(state.nextTitle, season)}" at ${thousands(nextPoints)} (${thousands(nextPoints - points)} to go)`;
  const progress = span > 0 ? Math.min(1, Math.max(0, (points - rankPoints) / span)) : 0;
  return { now, next, progress };
}

// The title shown now, with the season that gave it.
export function shownTitle(state) {
  const title = state?.title;
  if (!title) return '';
  const entry = titlesOf(state).find((t) => t.flags & TitleFlag.Shown && t.title === title);
  return titleWithSeason(title, entry ? entry.season : currentSeason(state));
}

export function titleAndRank(state) {
  const rank = Number(state?.rank) || 0;
  const r = seasonRunning(state) && rank ? rankLine(rank, currentSeason(state)) : '';
  const shown = shownTitle(state);
  if (shown && r) return `${shown} (${r})`;
  return shown || r;
}

// The toast of a finished quest: {heading, name, detail, rewards, rankUp, ms}.
export function questDoneText(m) {
  const rankUp = Boolean(m.flags & 2);
  const heading = rankUp ? T.rankUp(m.rank) : m.flags & 1 ? T.weeklyDone : T.questDone;
  let detail = m.points ? `+${thousands(m.points)} points - ${thousands(m.total)} this season` : T.noSeasonPoints;
  if (rankUp && m.title) detail += ` - title unlocked: ${titleWithSeason(m.title, m.season)}`;
  const rewards = rankUp && m.rewards?.length ? `Unlocked: ${m.rewards.join(', ')}` : '';
  return { heading, name: relabel(m.label), detail, rewards, rankUp, ms: rankUp ? QUEST_TOAST_MS.rankUp : QUEST_TOAST_MS.other };
}

export function ladder(state) {
  const rank = Number(state?.rank) || 0;
  return titlesOf(state)
    .filter((t) => t.rank > 0 && !isPast(t))
    .map((t) => ({
      rank: t.rank, title: t.title, titleWithSeason: titleWithSeason(t.title, t.season), season: t.season, points: t.points,
      reached: t.rank <= rank, unlocked: Boolean(t.flags & TitleFlag.Unlocked),
    }))
    .sort((a, b) => a.rank - b.rank);
}

export function pastTitles(state) {
  return titlesOf(state)
    .filter(isPast)
    .map((t) => ({ season: t.season, rank: t.rank, title: t.title, titleWithSeason: titleWithSeason(t.title, t.season), shown: Boolean(t.flags & TitleFlag.Shown) }))
    .sort((a, b) => b.season - a.season || a.rank - b.rank);
}


// The chooser's rows in order: {kind: "none" | "auto" | "heading" |
// "title", label, tag, on, title, season, rank}. Choosing "none" sends the
// empty title, "auto" no title at all, a title row its title and season.
export function titleRows(state) {
  const auto = autoTitle(state);
  const shown = shownTitle(state);
  const rows = [
    { kind: 'none', label: T.noTitleRow, on: !auto && !shown, title: '', season: 0 },
    { kind: 'auto', label: auto && shown ? `${T.autoRow.slice(0, -1)}: ${shown})` : T.autoRow, on: auto },
  ];
  const unique = [];
  for (const t of titlesOf(state)) {
    if (!(t.flags & TitleFlag.Unlocked) || !t.title) continue;
    const same = unique.find((u) => u.season === t.season && u.title === t.title);
    if (same) {
      same.flags |= t.flags;
      if (!same.rank && t.rank) same.rank = t.rank;
    } else {
      unique.push({ ...t });
    }
  }
  unique.sort((a, b) => b.season - a.season || (a.rank || Infinity) - (b.rank || Infinity));
  const now = currentSeason(state);
  let heading;
  const titles = [];
  for (const t of unique) {
    const head = t.season === now && now > 0 ? T.thisSeason(seasonLabel(state)) : t.season > 0 ? `Season ${t.season}` : T.olderTitles;
    if (head !== heading) {
      heading = head;
      rows.push({ kind: 'heading', label: head });
    }
    const row = {
      kind: 'title', title: t.title, season: t.season, rank: t.rank, label: titleWithSeason(t.title, t.season),
      on: !auto && Boolean(t.flags & TitleFlag.Shown) && t.title === state.title,
    };
    rows.push(row);
    titles.push(row);
  }
  if (!auto && state?.title && !rows.some((r) => r.on)) {
    const first = titles.find((r) => r.title === state.title);
    if (first) first.on = true;
  }
  for (const r of titles) r.tag = `${r.rank ? `rank ${r.rank}` : 'an older title'}${r.on ? `${SEP}shown` : ''}`;
  return rows;
}

// The rows of Ranks & rewards, by rank.
export function rankRows(state) {
  const mine = Number(state?.rank) || 0;
  const points = Number(state?.points) || 0;
  return ladder(state).map((l) => {
    const { looks, skins, mages } = rankRewards(state, l.rank);
    const badge = `Title + ${l.season ? `${seasonShort(l.season)} ` : ''}${rankShort(l.rank)} badge`;
    const current = l.rank === mine;
    const next = l.rank === mine + 1;
    const toGo = Math.max(0, l.points - points);
    let suffix = '';
    if (current) suffix = `${SEP}your rank`;
    else if (next) suffix = `${SEP}${thousands(toGo)} to go`;
    else if (l.reached) suffix = `${SEP}reached`;
    const named = [
      ...looks.map((x) => `Look: ${x.name}`), ...mages.map((x) => `Mage: ${x.name}`), ...skins.map((x) => `Spell skin: ${x.name}`),
    ];
    const groups = [[looks, 'Look', 'Looks'], [skins, 'Spell skin', 'Spell skins'], [mages, 'Mage', 'Mages']]
      .filter(([list]) => list.length)
      .map(([list, one, many]) => `${list.length > 1 ? many : one}: ${list.map((x) => x.name).join(SEP)}`);
    return {
      rank: l.rank, title: l.titleWithSeason, points: l.points, rewards: [badge, ...named], looks, skins, mages,
      reached: l.reached, current, next, toGo,
      cell: `${named.length ? badge : [badge, ...named].join(SEP)}${suffix}`,
      second: groups.join(SEP),
      hasRewards: named.length > 0,
    };
  });
}

export function rankFilter(rows, filter) {
  switch (filter) {
    case 'reached': return rows.filter((r) => r.reached);
    case 'ahead': return rows.filter((r) => !r.reached);
    case 'looks': return rows.filter((r) => r.hasRewards);
    default: return rows;
  }
}

// The page (from 0) that holds the current rank, else the next one, else 0.
export function defaultRanksPage(rows, perPage = RANKS_PER_PAGE) {
  let at = rows.findIndex((r) => r.current);
  if (at < 0) at = rows.findIndex((r) => r.next);
  return at < 0 ? 0 : Math.floor(at / perPage);
}
