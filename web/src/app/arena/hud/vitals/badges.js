// The short badge beside a player's name (a developer, a community manager
// or a season rank), the order colour of a team line and the link to the
// Hall of Honours. The choosing is plain; the elements are built only when
// asked for, every text set as text.

import { dom } from '../../../ui/dom.js';
import { titleWithSeason } from '../../../character/seasonTexts.js';
import { laurelArt } from '../../../character/honours.js';
import { BOT_SUFFIX, badgeTexts as t } from './badgesTable.js';

const EMPTY = Object.freeze({ badge: '', dev: false, cm: false, title: '', rank: 0, season: 0 });

export const emptyBadge = () => ({ ...EMPTY });

export function badgeOf(info, { bot = false } = {}) {
  if (!info || bot) return emptyBadge();
  const rank = Number(info.rank) > 0 ? Number(info.rank) : 0;
  const season = Number(info.seasonNow) > 0 ? Number(info.seasonNow) : 0;
  const title = titleWithSeason(info.title, info.season);
  if (info.dev) return { badge: t.dev, dev: true, cm: false, title: '', rank, season };
  if (info.cm) return { badge: t.cm, dev: false, cm: true, title, rank, season };
  return { badge: rank > 0 ? t.rank(rank) : '', dev: false, cm: false, title, rank, season };
}

const hasMarks = (info) => Boolean(info && (Number(info.rank) > 0 || info.dev || info.cm || info.title));

// A chat line's badge: none for system lines, direct messages and bots;
// else the looked-up player's, when it has anything, or the line's own.
export function badgeOfLine(line, lookUp = () => undefined) {
  if (!line || line.system || line.dm || String(line.name ?? '').endsWith(BOT_SUFFIX)) return emptyBadge();
  const info = lookUp(line.name);
  if (hasMarks(info)) return badgeOf(info);
  return badgeOf({ rank: line.rank, dev: line.dev, cm: line.cm });
}

export function badgeTitle(badge) {
  if (badge?.dev) return t.devTitle;
  if (badge?.cm) return t.cmTitle;
  if (badge?.rank > 0) return t.withTitle(t.seasonRank(badge.season, badge.rank), badge.title);
  return '';
}

export function badgeElement(badge) {
  if (!badge?.badge) return null;
  const cls = badge.dev ? 'span.chat-badge.dev' : badge.cm ? 'span.chat-badge.cm' : 'span.chat-badge';
  return dom(cls, { title: badgeTitle(badge) || undefined, 'data-badge': badge.badge }, badge.badge);
}

export const badgeNameClass = (badge) => (badge?.dev ? 'dev-name' : '');

// The order whose colour a line takes: only team chat, not system lines or
// direct messages, and not the player's own when `own` asks so; 0 for none.
export function lineOrder(line, order, own = false) {
  if (!line || line.system || line.dm || line.chatType !== 2 || own) return 0;
  return order >= 1 && order <= 3 ? order : 0;
}

export const lineOrderClass = (order) => (order >= 1 && order <= 3 ? `tc${order}` : '');

// The Hall of Honours link; in the tavern it opens in a new tab.
export function hallLink(place) {
  const tavern = place === 'tavern';
  return dom('a.hall-link', {
    href: t.hallPath,
    title: tavern ? `${t.hallTitle}${t.newTab}` : t.hallTitle,
    target: tavern ? '_blank' : undefined,
    rel: tavern ? 'noopener' : undefined,
  }, laurelArt(undefined, 'laurel'), tavern ? t.hallShort : t.hall);
}
