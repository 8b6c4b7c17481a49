// What the fake game server says about the arena's objectives, each a
// message to send on cue: the shrines' and pools' states, the orbs of the
// capture-the-orb rule, and the arena's rules with that rule on. The Escort
// and Warfront states are events.mjs's `escortState` and `epicState`.
// `objectiveArenaHandlers` greets an arena entry with vitals, progress,
// the rules, the shrine and pool state and, under the capture-the-orb rule,
// the orbs; the fixture arena's shrine 1 belongs to Cinder Vow.
import { arenaRules, hudArenaHandlers, progress, vitals } from './hud.mjs';

const CTF_FLAG = 2;

// Sites: {id, team, bias, power}; ids of 255 fill the unused slots.
const site = ({ id = 255, team = 0, bias = 0, power = 0 } = {}) => ({ id, team, bias, power });
const filled = (list, count) => Array.from({ length: count }, (_, i) => site(list[i]));

export const shrinePoolState = ({ shrines = [], pools = [] } = {}) =>
  ({ type: 'shrinePoolState', shrines: filled(shrines, 3), pools: filled(pools, 20) });

// An orb: `state` Home 0, Carried 1 (by `carrier`), Ground 2 (returning in
// `returnS` seconds), None 255.
export const orb = ({ team = 1, state = 0, carrier = 0, returnS = 0, x = 0, y = 0, z = 0, captures = 0 } = {}) =>
  ({ team, state, carrier, returnS, x, y, z, captures });

// The orbs (three slots; flags On 1) with an `event` PickedUp 1, Dropped 2,
// Returned 3, ReturnedAlone 4, Captured 5 of the orb of `eventTeam` by
// `eventPlayer`.
export const orbState = ({ on = true, event = 0, eventTeam = 0, eventPlayer = 0, orbs = [] } = {}) => ({
  type: 'orbState', flags: on ? 1 : 0, event, eventTeam, eventPlayer,
  orbs: Array.from({ length: 3 }, (_, i) => orb(orbs[i] ?? { team: 0, state: 255 })),
});

// The arena's rules with the capture-the-orb rule on or off.
export const objectiveRules = ({ ctf = false, rules = 0, shrineRange = 0 } = {}) =>
  ({ ...arenaRules(rules), flags: ctf ? CTF_FLAG : 0, shrineRange });

export const FIXTURE_SHRINE = Object.freeze({ id: 1, team: 1, bias: 60, power: 5 });

export function objectiveArenaHandlers({ tavern, ctf = false, orbs = [], shrines = [FIXTURE_SHRINE], pools = [], others = [], greetVitals = {} } = {}) {
  return hudArenaHandlers({
    tavern,
    others,
    greet: () => {
      const out = [vitals(greetVitals), progress(), objectiveRules({ ctf }), shrinePoolState({ shrines, pools })];
      if (ctf) out.push(orbState({ orbs }));
      return out;
    },
  });
}
