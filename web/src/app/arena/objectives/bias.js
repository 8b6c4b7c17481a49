// Bias as the client simulates it for its estimates: one step on a pool or a
// shrine and how long biasing alone would take.

import { biasStep } from '../../../../engine/src/rules/shrines.js';
import { DESTROYED_AMOUNT } from '../../../../engine/src/rules/shrinesTable.js';
import { ESTIMATE, estimateTexts } from './objectivesTable.js';

const FULL = 100;
const isOrder = (team) => team >= 1 && team <= 3;

// The shrine's step is the shared rule's.
export const shrineStep = biasStep;

// One step of `amount` by order `team` on a pool {team, bias}: {team, bias,
// event, amount (the event's byte)}; event "none" when nothing moves.
export function poolStep(pool, team, amount) {
  const t = pool.team ?? 0;
  const b = pool.bias ?? 0;
  if (!(team > 0) || !(amount > 0)) return { team: t, bias: b, event: 'none', amount: 0 };
  if (t === team || !isOrder(t) || b <= 0) {
    const from = t === team ? Math.max(0, b) : 0;
    const bias = Math.min(FULL, from + amount);
    if (bias === FULL) return { team, bias, event: 'full', amount: FULL };
    return { team, bias, event: from === 0 ? 'claimed' : 'up', amount: bias - from };
  }
  const bias = Math.max(0, b - amount);
  if (bias === 0) return { team: 0, bias: 0, event: 'neutral', amount: DESTROYED_AMOUNT };
  return { team: t, bias, event: 'down', amount: (256 - (b - bias)) & 255 };
}

function done(kind, site, team) {
  if (kind === 'pool') return site.team === team && site.bias >= FULL;
  if (site.team === team) return site.bias >= FULL;
  return site.bias <= 0;
}

// How long `team` alone needs to bias a pool fully or restore / bring down a
// shrine. `site` {team, bias}; pace {step, tick (seconds), classPace,
// belowAverage, average}. {hint, seconds, title}, or undefined for no
// order or never.
export function biasEstimate(kind, site, team, pace = {}) {
  if (!(team > 0) || !site) return undefined;
  const own = (site.team ?? 0) === team;
  let seconds;
  if (done(kind, site, team)) seconds = 0;
  else {
    const step = Number(pace.step);
    const tick = Number(pace.tick);
    if (!(step > 0) || !(tick > 0)) return undefined;
    let state = { team: site.team ?? 0, bias: site.bias ?? 0 };
    let carry = 0;
    for (let ticks = 1; ticks <= ESTIMATE.maxTicks; ticks++) {
      const sum = carry + step;
      const whole = Math.floor(sum + ESTIMATE.epsilon);
      carry = Math.max(0, sum - whole);
      if (whole > 0) {
        const next = kind === 'pool' ? poolStep(state, team, whole) : shrineStep(state, team, whole);
        state = { team: next.team ?? state.team, bias: next.bias };
      }
      if (done(kind, state, team)) {
        seconds = ticks * tick;
        break;
      }
    }
    if (seconds === undefined) return undefined;
  }
  let hint;
  if (seconds > 0) {
    hint = seconds >= ESTIMATE.minutesFrom ? estimateTexts.minutes(Math.round(seconds / 60)) : estimateTexts.seconds(Math.round(seconds));
  }
  let what;
  if (kind === 'pool') what = own || !isOrder(site.team) || !(site.bias > 0) ? estimateTexts.poolOwn : estimateTexts.poolEnemy;
  else what = own ? estimateTexts.shrineOwn : estimateTexts.shrineEnemy;
  let title = estimateTexts.title(Math.round(seconds), what, pace.classPace ? estimateTexts.classPace : estimateTexts.arenaPace);
  if (pace.belowAverage) title += estimateTexts.below(pace.average);
  return { hint, seconds, title };
}
