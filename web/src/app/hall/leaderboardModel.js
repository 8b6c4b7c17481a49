// The leaderboard's rules as the views read them: the remembered choice,
// the number formats, status and empty texts, the name filter, the page
// holding the player's first row, the answer of the newest request only,
// and a card's statistics. No DOM.

import { classById } from '../../../engine/src/game/classes/classes.js';
import { prefs } from '../services/prefs.js';
import { CLASS_FILTERS, LEADERBOARD_SIZES as SIZES, MINE_TAB, leaderboardBoards, leaderboardTexts as T } from './leaderboardTable.js';

const KEY = 'leaderboard';

// {tab, cls}; the painted page does not take "mine".
export function readChoice({ allowMine = true } = {}) {
  let stored;
  try {
    stored = JSON.parse(prefs.get(KEY) ?? 'null');
  } catch {
    stored = undefined;
  }
  const tabs = leaderboardBoards.map((b) => b.id).concat(allowMine ? [MINE_TAB.id] : []);
  const tab = tabs.includes(stored?.tab) ? stored.tab : 'level';
  const cls = CLASS_FILTERS.some((c) => c.id === stored?.cls) ? stored.cls : 0;
  return { tab, cls };
}

export function saveChoice(choice) {
  try {
    prefs.set(KEY, JSON.stringify({ tab: choice.tab, cls: choice.cls }));
  } catch {
    // the choice still applies to this page
  }
}

export const sortOf = (tab) => leaderboardBoards.findIndex((b) => b.id === tab);

// A class's name: the game's classes, "?" for a number no class has.
export const className = (cls) => classById(cls)?.name ?? '?';
export const filterLabel = (id) => (id === 0 ? T.allClasses : className(CLASS_FILTERS.find((c) => c.id === id)?.classId));

export const grouped = (n, locale = 'en-US') => (Number(n) || 0).toLocaleString(locale);

export function kd(kills, deaths) {
  if (deaths > 0) return (kills / deaths).toFixed(2);
  return kills > 0 ? `${kills.toFixed(2)}*` : '-';
}

export const winRate = (wins, matches) => (matches > 0 ? `${Math.round((wins / matches) * 100)}%` : '-');
export const wld = (r) => `${r.wins ?? 0}-${r.losses ?? 0}-${r.draws ?? 0}`;

export function arenaTime(seconds) {
  const m = Math.floor((Number(seconds) || 0) / 60);
  return m >= 60 ? `${Math.floor(m / 60)}h ${String(m % 60).padStart(2, '0')}m` : `${m}m`;
}

export function statusText(board, cls, answer) {
  const b = leaderboardBoards.find((x) => x.id === board)?.label ?? '';
  const rows = answer?.rows?.length ?? 0;
  if (!rows) return T.statusEmpty(b, filterLabel(cls));
  return T.status(b, filterLabel(cls), rows, answer.total ?? rows) + (answer.age ? T.asOf(answer.age) : '');
}

export function emptyText(board, answer, filter, { panel = false } = {}) {
  if (filter && answer?.rows?.length) return panel ? T.noMatchPanel : T.noMatch;
  if (board === 'kd') return T.noFights(panel ? SIZES.defaultFights : answer?.minFights || SIZES.defaultFights);
  if (board === 'winrate') return T.noMatches(panel ? SIZES.defaultMatches : answer?.minMatches || SIZES.defaultMatches);
  return T.empty;
}

export const filterRows = (rows, text) => {
  const t = String(text ?? '').trim().toLowerCase();
  return t ? rows.filter((r) => String(r.name).toLowerCase().includes(t)) : rows;
};

// The page (from 1) holding the player's first row, else 1.
export function pageOfMine(rows, perPage = SIZES.rowsPage) {
  const i = rows.findIndex((r) => (r.flags ?? 0) & 1);
  return i < 0 ? 1 : Math.floor(i / perPage) + 1;
}

// Numbers its requests and hands on only the newest one's answer.
export class LatestOnly {
  #seq = 0;

  // Resolves with {ok, value} / {ok: false, error}, or never when a newer
  // request was made meanwhile.
  run(task) {
    const seq = ++this.#seq;
    return new Promise((resolve) => {
      Promise.resolve().then(task).then(
        (value) => { if (seq === this.#seq) resolve({ ok: true, value }); },
        (error) => { if (seq === this.#seq) resolve({ ok: false, error }); },
      );
    });
  }
}
