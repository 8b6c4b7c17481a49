// The results host the arena controller is given (`mwResults`): in the
// painted interface styles it turns a match's end into the painted results'
// view and shows it in the controller's results panel; in the modern style
// it declines, and the controller shows its own results.

import { MatchMode } from '../../../engine/src/game/matches/matchModes.js';
import { orderNames } from '../../../engine/src/game/matches/ordersTable.js';
import { levelGapLine, victoryCutLine } from '../arena/hud/hudNotes.js';
import { byStanding } from '../arena/match/matchStatus.js';
import { FEATS_BEFORE_START_MS, OTHER_ENDING, RESULT_ENDINGS, resultsTexts as texts } from './arenaEntryTable.js';

const orderName = (team) => orderNames[team] ?? orderNames[0];
const grouped = (n) => (Number(n) || 0).toLocaleString();

export function endingText(reason) {
  return RESULT_ENDINGS[reason] ?? OTHER_ENDING;
}

function standing(row) {
  return texts.standing(row.place, row.name, grouped(row.exp));
}

// The painted results' view of a match end.
// end: the match end (`table.players`, `winner`, `team`, `reason`, `total`,
//   `levelGap`, `victoryCut`, `secondsPlayed`, `nextMatch`, `at`);
// view: {mode, labels (id → name), me (own id), arenaName};
// feats: [{name, text, at}] collected since the arena was entered;
// fun: the fun award {line, match, event, eventTitle} or nothing.
export function resultsView({ end, view = {}, feats = [], fun, hasStay = false, now = Date.now() }) {
  const ffa = view.mode === MatchMode.FreeForAll;
  const players = Array.isArray(end?.table?.players) ? end.table.players : [];
  const rows = players.map((p) => ({
    name: view.labels?.(p.id) ?? `#${p.id}`,
    team: p.team,
    order: ffa ? texts.noOrder : orderName(p.team),
    score: p.score,
    kills: p.kills,
    deaths: p.deaths,
    me: p.id === view.me,
    bot: ((p.flags ?? 0) & 1) !== 0,
  }));
  const winner = end?.winner ?? 0;
  let caption;
  if (ffa) {
    const top = [...rows].sort(byStanding)[0];
    if (!top) caption = texts.ffaOver;
    else caption = top.me ? texts.youTop : texts.topsFfa(top.name);
  } else {
    caption = winner >= 1 && winner <= 3 ? texts.prevails(orderName(winner)) : texts.draw;
  }
  let you;
  if (fun?.line) {
    you = fun.line;
  } else {
    let outcome = texts.over;
    if (!ffa && winner >= 1 && winner <= 3) outcome = winner === end.team ? texts.won : texts.lost;
    you = outcome + texts.experience(grouped(end?.total));
  }
  const startedAt = (end?.at ?? now) - (end?.secondsPlayed ?? 0) * 1000 - FEATS_BEFORE_START_MS;
  const result = {
    winner,
    caption,
    summary: texts.summary(view.arenaName ?? '', endingText(end?.reason)),
    you,
    gapNote: [levelGapLine(end?.levelGap ?? 0), victoryCutLine(end?.victoryCut ?? 0)].filter(Boolean).join(texts.notes),
    rows,
    feats: feats.filter((f) => f.at >= startedAt).map((f) => ({ name: f.name, text: f.text })),
    now,
    hasStay: Boolean(hasStay),
  };
  if (fun) {
    result.fun = {
      match: (fun.match ?? []).map(standing),
      event: (fun.event ?? []).map((row) => standing(row) + (row.matches > 1 ? texts.matches(row.matches) : '')),
      eventTitle: fun.eventTitle,
    };
  }
  if (end?.nextMatch > 0) result.nextAt = end.at + end.nextMatch * 1000;
  return result;
}

// The host function the controller calls. `style` gives the interface
// style; `feats` the feats collected in this arena; `show` (view) draws the
// painted results dialog and gives {el, dispose}, or nothing when its art is
// missing. Without `show` there is nothing to paint with, and the controller
// shows its own results.
export function resultsHost({ style, feats = () => [], show, now = () => Date.now() }) {
  let shown;
  return function mwResults(host, end, view, options = {}, hasStay = false, fun = undefined) {
    shown?.dispose?.();
    shown?.el?.remove();
    shown = undefined;
    // Called without a match end, it only takes the painted results away.
    if (!end) return false;
    if (style() === 'modern' || typeof show !== 'function') return false;
    const built = resultsView({ end, view, feats: feats(), fun, hasStay, now: now() });
    const painted = show(built, options);
    if (!painted) return false;
    shown = painted;
    host.classList.add(texts.hostClass);
    host.append(painted.el);
    return true;
  };
}
