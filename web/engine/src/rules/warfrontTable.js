// The Warfront vocabulary: the numbers of the server's Warfront state and the
// texts shown for rising points and waystones.

import { orderShortNames } from '../game/matches/ordersTable.js';

// A waystone's `state`; any other value is a stone at rest.
export const StoneState = Object.freeze({ Capturing: 1, Draining: 2, Contested: 3 });

// Each order's base shrine (the state's `bases` by team).
export const BaseState = Object.freeze({ Standing: 0, Fallen: 1, Relighting: 2, Closed: 3 });

// The state's `flags`.
export const EpicFlag = Object.freeze({ On: 1, Ended: 2 });

// The event that comes with a state, told from the event team's side.
export const EpicEvent = Object.freeze({
  Start: 1,
  Captured: 2,
  Neutralised: 3,
  UnderAttack: 4,
  AllStones: 5,
  ShrineFallen: 6,
  ShrineRelit: 7,
  NoGround: 8,
  Eliminated: 9,
  VictoryNear: 10,
  GroundRegained: 11,
});

// Rising choices: 0 the order's base, 1..n the n-th waystone, 255 the game's pick.
export const baseChoice = 0;
export const autoChoice = 255;

// Waystone owners and capturers by team; nobody for team 0.
export const stoneOwnerNames = Object.freeze(['', ...orderShortNames.slice(1)]);

// Why a player may not rise at a point (an empty text: they may).
export const spawnBlocked = Object.freeze({
  fallen: 'Fallen',
  notHeld: 'Not held',
  contested: 'Contested',
  enemyNear: 'Enemy near',
});

// The bits of a stone's `presence` that orders can set (1 << team, teams 1..3).
export const PRESENCE_MASK = 14;

export const stoneStatusTexts = Object.freeze({
  contested: 'Contested',
  draining: (owner, m) => `Draining ${owner}'s stone ${m}%`,
  capturing: (m) => `Capturing ${m}%`,
  breaking: (capturer, m) => `Breaking ${capturer}'s claim ${m}%`,
  restoring: (m) => `Restoring ${m}%`,
  held: 'Held',
  owned: (owner) => `${owner}'s stone`,
  claim: (capturer, m) => `${capturer} claim ${m}%`,
  neutral: 'Neutral',
});
