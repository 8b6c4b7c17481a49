// Guild texts that other screens show too. No DOM.
import { thousands } from '../../../engine/src/game/matches/arenaEvents.js';

// Hours with one decimal below 10 and none from 10 on (9.96 is "10").
function hoursText(hours) {
  const h = Math.max(0, Number(hours) || 0);
  const tenths = Math.round(h * 10) / 10;
  return tenths < 10 ? tenths.toFixed(1) : thousands(Math.round(h));
}

// A member's statistics as guild-mates see them.
export function guildStatsLine(m) {
  const n = (v) => thousands(Number(v) || 0);
  return `${n(m.experience)} exp · ${n(m.kills)} kills (${n(m.botKills)} bots) · ${n(m.deaths)} deaths · ${n(m.raises)} raises`
    + ` · ${n(m.wins)} wins of ${n(m.matches)} matches · ${hoursText(m.hours)} h played`;
}
