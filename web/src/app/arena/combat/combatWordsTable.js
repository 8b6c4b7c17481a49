// The words of the arena's fight: kill-feed lines, heal lines and notes,
// raises, Lantern Calls, pools, runes and walls, control statuses, the
// Escort and Warfront toasts and the ultimates' feed lines.

import { EpicEvent } from '../../../../engine/src/rules/warfront.js';

// Kill causes sent with a kill.
export const KillCause = Object.freeze({ None: 0, Fall: 1, Fled: 2, Corpse: 3, Lava: 4 });
// Causes after which an own kill with the banners off still toasts.
export const TOASTED_CAUSES = Object.freeze([KillCause.None, KillCause.Fled, KillCause.Corpse, KillCause.Lava]);

export const killTexts = Object.freeze({
  died: ' died',
  fellOwn: ' fell to your death.',
  fell: ' fell to their death.',
  lava: ' burned in the lava',
  fledFight: ' fled the fight: ',
  corpseOwn: ' were caught in an exploding corpse.',
  corpse: ' was caught in an exploding corpse.',
  blownOwn: ' were blown up by an exploding corpse: ',
  blown: ' was blown up by an exploding corpse: ',
  getKill: ' get the kill',
  getsKill: ' gets the kill',
  again: ' again',
  with: (spell) => ` with ${spell}`,
  killed: ' killed ',
  teamKillOwn: 'You killed your teammate ',
  noKill: ' - no kill for it.',
  teammateKilledYou: 'Your teammate ',
  killedYou: ' killed you',
  killedTeammate: ' killed teammate ',
  toastSlew: (article) => `You slew ${article}`,
  toastKilled: 'You killed ',
  toastTeamKill: 'You killed your teammate ',
  raises: ' raises ',
});

export const HealFlag = Object.freeze({ Blast: 1, Full: 16, Missed: 64 });
export const LogKind = Object.freeze({ Hit: 0, Hurt: 1, Healed: 2, WasHealed: 3, Kill: 4, Raised: 6, WasRaised: 7 });
export const LAVA_FLAG = 32;

export const healTexts = Object.freeze({
  missed: 'Your heal missed - nobody under your crosshair.',
  youFull: 'You are already at full health.',
  full: ' is already at full health.',
  self: (amount) => `You heal yourself for ${amount}`,
  heal: 'You heal ',
  healFor: (amount) => ` for ${amount}`,
  exp: (exp) => ` (+${exp} exp)`,
  blast: ' (blast)',
  healsYou: (amount) => ` heals you for ${amount}`,
  healed: (amount) => `You are healed for ${amount}`,
  raised: 'You raised ',
  raisedBy: 'You are raised by ',
  noteMissed: 'Missed',
  noteFull: (name) => `${name}: full health`,
  noteHealed: (name, amount) => `Healed ${name} +${amount}`,
});
export const HEAL_NOTE_MS = 1600;
export const MISSED_LOG_EVERY_MS = 3000;

export const raiseTexts = Object.freeze({
  shrine: (order) => `You tap the power of ${order} and resurrect!`,
  ownShrine: 'your shrine',
  elysium: 'You are in Elysium, where nobody can be hurt. Walk into its teleporter to return to the arena.',
  raisesYou: ' raises you',
});
// The raiser ids that are not players: the shrine's power and the server.
export const SHRINE_RAISER = 254;
export const ECHO_RAISER = 255;

export const calledTexts = Object.freeze({
  teleport: ['You teleport to ', "'s ghost."],
  callTo: ['You call ', "'s ghost to you."],
  callsYou: ' calls your ghost!',
  toast: ' calls your ghost',
  others: [' calls ', "'s ghost."],
});

export const poolTexts = Object.freeze({
  failed: 'Your bias attempt failed.',
  fullOwn: (order) => `You fully bias the pool towards ${order}.`,
  full: (order) => ` fully biases a pool to ${order}!`,
  fullToast: (order) => `The pool is fully ${order}`,
  neutralOwn: (order) => `You eliminate the ${order} bias on the pool!`,
  neutral: (order) => ` eliminates the ${order} bias on a pool!`,
  neutralToast: 'The pool is neutral',
  firstOwn: (order) => `You bias the pool from Neutral to ${order}!`,
  first: (order) => ` biases the pool to ${order}.`,
  firstToast: (order) => `${order} is biasing the pool`,
});

export const objectTexts = Object.freeze({
  dispelled: (spell) => `You dispell the ${spell}.`,
  wallDestroyed: (spell) => `Your ${spell} is destroyed.`,
  ownRune: (spell) => `You set off your ${spell}.`,
  othersRune: "You set off ",
  runeOf: (spell) => `'s ${spell}`,
  aRune: (spell) => `You set off a ${spell}`,
  setsOffYours: (spell) => ` sets off your ${spell}.`,
});

export const statusTexts = Object.freeze({
  line: (name, help) => `${name} - ${help}`,
  fearGlyph: "'s glyph: ",
  pull: "'s Lantern Reach brings you to them.",
  swap: "'s Threadswap trades places with you.",
  cleansed: "'s Kindred Mend frees you.",
  feared: 'Feared!',
  youDid: (verb) => `You ${verb} `,
  seconds: (s) => ` (${s} s).`,
  verbs: Object.freeze({ 1: 'stun', 2: 'root', 3: 'fear', 4: 'knock up', 7: 'tether' }),
});
export const FEAR_SHIMMER_MS = 350;

export const escortTexts = Object.freeze({
  round: (r, max, first, a, other, b) => `Round ${r} of ${max} · ${first} ${a} - ${other} ${b}`,
  newRound: 'New round',
  swap: (label, attackers, defenders) => `[Escort] ${label} - ${attackers} attack, ${defenders} defend.`,
  attack: (defenders) => `Attack! Escort the Keystone Cradle to the ${defenders} shrine`,
  defend: (attackers) => `Defend! Hold the ${attackers} Cradle back`,
  watch: (attackers) => `${attackers} escort the Cradle`,
  checkpoint: (letter, attacker) => `Checkpoint ${letter} reached${attacker ? '!' : ''} - more time`,
  overtime: 'OVERTIME',
  beginAttack: 'Begin! Push the Cradle!',
  beginDefend: 'Begin! Hold them back!',
  begin: 'Begin!',
  arrived: (defenders) => `The Cradle reached the ${defenders} shrine!`,
});
export const EscortEvent = Object.freeze({ Start: 1, Checkpoint: 2, Arrived: 3, Overtime: 4, Swap: 5, Begin: 8, Countdown: 9 });

const wf = (own, ownTone, other, otherTone = '') => Object.freeze({ own, ownTone, other, otherTone });
// By event: the own order's text and tone, and the other orders'.
export const warfrontTexts = Object.freeze({
  [EpicEvent.Start]: wf(() => 'Take the waystones!', 'good', () => 'Take the waystones!', 'good'),
  [EpicEvent.Captured]: wf((o, s) => `Waystone taken: ${s}`, 'good', (o, s) => `${o} took ${s}`),
  [EpicEvent.Neutralised]: wf((o, s) => `We've lost a waystone: ${s}`, 'bad', (o, s) => `${o} lost ${s}`),
  [EpicEvent.UnderAttack]: wf((o, s) => `Our waystone is under attack: ${s}`, 'bad', undefined),
  [EpicEvent.AllStones]: wf(() => 'We hold every waystone.', 'good', (o) => `${o} holds every waystone!`, 'bad'),
  [EpicEvent.ShrineFallen]: wf(() => 'Our shrine has fallen!', 'bad', (o) => `An enemy shrine has fallen: ${o}`, 'good'),
  [EpicEvent.ShrineRelit]: wf(() => 'Our shrine burns again.', 'good', undefined),
  [EpicEvent.NoGround]: wf(() => 'We have no ground! Take back a stone!', 'bad', (o) => `${o} has no ground`),
  [EpicEvent.GroundRegained]: wf(() => 'We have ground again.', 'good', undefined),
  [EpicEvent.Eliminated]: wf((o) => `${o} is broken.`, 'bad', (o) => `${o} is broken.`),
  [EpicEvent.VictoryNear]: wf(() => 'Victory is near.', 'good', () => 'The enemy nears victory!', 'bad'),
});
export const warfrontLog = (text) => `[Warfront] ${text}`;
export const A_WAYSTONE = 'a waystone';
export const EPIC_TOASTS_KEPT = 30;

export const ultimateFeedTexts = Object.freeze({
  fired: '!',
  brought: (n) => ` (${n} brought back)!`,
  reached: (n) => ` (${n} reached)!`,
  interrupted: (name) => `'s ${name}`,
  wasInterrupted: ' was interrupted!',
  you: 'You',
});

export const characterTexts = Object.freeze({
  adminLevel: (n) => `An administrator set your level to ${n}.`,
  adminChanged: 'An administrator changed your character.',
  statPoints: (n) => `You have ${n} stat point${n === 1 ? '' : 's'} to spend - visit the Sanctum.`,
  adminSpells: (n) => `New spells available: ${n} known now - ready them with K.`,
  newSpells: (n) => `New spells await you in the Sanctum. (${n} new)`,
  spellsAvailable: 'New spells available - visit the Sanctum.',
  picks: (p) => ` ${p} spell list pick${p === 1 ? '' : 's'} to spend in the Sanctum.`,
  toastAdmin: 'New spells available',
  toastNew: 'New spells await you in the Sanctum.',
  toastAvailable: 'New spells available - visit the Sanctum',
});
export const CharacterReason = Object.freeze({ LevelUp: 0, Admin: 1, Saved: 2 });

export const joinTexts = Object.freeze({
  entered: (name, order, cls) => `${name} (${order} ${cls}) entered the arena.`,
  arch: '[ARCH]',
  left: (name) => `${name} left the arena.`,
  unknownOrder: '?',
  resist: ["You resist ", "'s ", '.'],
  levelUp: /^Level up! You are now level (\d+)/,
});
