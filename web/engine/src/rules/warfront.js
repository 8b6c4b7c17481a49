// The Warfront's rising points and waystones: where a player of an order may
// rise, which point a choice resolves to, a waystone's letter and status.

import {
  PRESENCE_MASK, StoneState, autoChoice, spawnBlocked, stoneOwnerNames, stoneStatusTexts,
} from './warfrontTable.js';

export {
  BaseState, EpicEvent, EpicFlag, StoneState, autoChoice, baseChoice, stoneOwnerNames,
} from './warfrontTable.js';

// The rising options of `team`: entry 0 the base, entry i the i-th waystone;
// an empty text where the player may rise, else why not. `baseStands` is true
// while the order's base is Standing.
export function spawnOptions(team, { baseStands, stones }) {
  const options = [baseStands ? '' : spawnBlocked.fallen];
  const own = 1 << team;
  for (const stone of stones) {
    if (stone.owner !== team) {
      options.push(spawnBlocked.notHeld);
      continue;
    }
    const enemies = stone.presence & ~own & PRESENCE_MASK;
    if (!enemies) options.push('');
    else options.push(stone.presence & own ? spawnBlocked.contested : spawnBlocked.enemyNear);
  }
  return options;
}

// The open stone nearest to `position` in the horizontal plane; the earlier
// one on equal distances.
function nearest(open, stones, position) {
  let best = open[0];
  let bestD = Infinity;
  for (const choice of open) {
    const s = stones[choice - 1];
    const d = Math.hypot(s.x - position.x, s.y - position.y);
    if (d < bestD) {
      best = choice;
      bestD = d;
    }
  }
  return best;
}

// The choice to rise at, or -1 when the player can rise nowhere. A chosen
// point that is open is kept; the automatic choice prefers the nearest open
// stone when the position is known; otherwise the standing base, then a stone.
export function resolveSpawnChoice(choice, options, stones, position) {
  if (choice !== autoChoice && Number.isInteger(choice) && choice >= 0 && choice < options.length && options[choice] === '') {
    return choice;
  }
  const open = [];
  for (let i = 0; i < stones.length; i++) if (options[i + 1] === '') open.push(i + 1);
  if (choice === autoChoice && position && open.length) return nearest(open, stones, position);
  if (options[0] === '') return 0;
  if (open.length) return position ? nearest(open, stones, position) : open[0];
  return -1;
}

// The capital letter a waystone goes by: its name's first letter after a
// leading "the"; "?" for a name with nothing in it.
export function stoneLetter(name) {
  const rest = String(name ?? '').replace(/^the\s+/i, '').trim();
  const first = rest.codePointAt(0);
  return first === undefined ? '?' : String.fromCodePoint(first).toUpperCase();
}

// A waystone's status line as the player of `team` (1 to 3) sees it.
export function stoneStatus(stone, team) {
  const { owner, capturer, state } = stone;
  const m = Math.round(stone.meter);
  const ownerName = stoneOwnerNames[owner] ?? '';
  const capturerName = stoneOwnerNames[capturer] ?? '';
  const held = owner !== 0;
  const claimed = capturer !== 0;
  if (state === StoneState.Contested) return stoneStatusTexts.contested;
  if (held && owner !== team && state === StoneState.Draining) return stoneStatusTexts.draining(ownerName, m);
  if (!held && capturer === team && state === StoneState.Capturing) return stoneStatusTexts.capturing(m);
  if (!held && claimed && capturer !== team && state === StoneState.Draining) return stoneStatusTexts.breaking(capturerName, m);
  if (held && owner === team) return stone.meter < 100 ? stoneStatusTexts.restoring(m) : stoneStatusTexts.held;
  if (held) return stoneStatusTexts.owned(ownerName);
  if (claimed) return stoneStatusTexts.claim(capturerName, m);
  return stoneStatusTexts.neutral;
}
