// Bias as the client simulates it for its estimates and as the pool meter
// tells it: one step on a pool or a shrine, the kind of a server pool change,
// how long biasing alone would take, and the meter's texts.

import { biasStep } from '../../../../engine/src/rules/shrines.js';
import { DESTROYED_AMOUNT } from '../../../../engine/src/rules/shrinesTable.js';
import { ESTIMATE, estimateTexts, fullName, poolMeterTexts as T } from './objectivesTable.js';

const FULL = 100;
const signed = (byte) => (byte << 24) >> 24;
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

// {kind, value} of a server pool change's amount byte.
export function poolChangeKind(amount) {
  const value = signed(amount & 255);
  let kind = 'down';
  if (value === 0) kind = 'failed';
  else if (value >= 100) kind = 'full';
  else if (value <= -100) kind = 'neutral';
  else if (value > 0) kind = 'up';
  return { kind, value };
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

// What the pool meter shows for a view: {cls, name, pct, fill, pace, title,
// note}.
export function poolMeterParts(v) {
  const shrine = v.kind === 'shrine';
  const biased = v.team > 0 && (v.bias > 0 || shrine);
  const mine = v.team === v.myTeam && v.myTeam > 0;
  const cls = ['pool-meter', `pm-t${biased ? v.team : 0}`];
  if (v.biasing) cls.push('biasing');
  if (biased && !mine) cls.push('enemy');
  if (shrine) cls.push('shrine');
  if (v.inert) cls.push('inert');
  const order = fullName(v.team);
  let name;
  if (v.inert) name = T.inert;
  else if (shrine) name = T.shrine(order);
  else if (biased) name = T.pool(order);
  else name = T.neutral;
  let pct = '';
  if (shrine) pct = v.bias > 0 ? T.pct(v.bias) : T.destroyed;
  else if (biased) pct = T.pct(v.bias);
  let title = '';
  if (!v.inert) title = T.power(v.power ?? 0) + (v.paceTitle ? `\n${v.paceTitle}` : '');
  return {
    cls: cls.join(' '), name, pct, fill: biased ? Math.max(0, Math.min(100, v.bias)) : 0, pace: v.pace ?? '', title,
    note: shrine ? shrineNote(v, mine) : poolNote(v, mine, biased),
  };
}

function poolNote(v, mine, biased) {
  if (v.inert) return T.inertNote;
  if (v.cannot) return v.cannot;
  if (v.inside) {
    if (mine && v.bias >= FULL) return T.fullyYours;
    if (v.biasing) return !biased || mine ? T.biasingToward(fullName(v.myTeam)) : T.draining(fullName(v.team));
    return T.standing;
  }
  if (mine && v.bias > 0) return T.teamPool;
  if (biased) return T.enemyPool;
  return T.neutralPool;
}

function shrineNote(v, mine) {
  if (v.cannot) return v.cannot;
  if (v.inside) {
    if (mine) {
      if (v.bias >= FULL) return T.ownFull;
      return v.biasing ? T.restoring : T.nearOwn;
    }
    if (v.bias <= 0) return T.destroyed;
    return v.biasing ? T.bringingDown(fullName(v.team)) : T.nearEnemy;
  }
  if (mine) return v.bias >= FULL ? T.ownFull : T.ownCloser;
  return v.bias > 0 ? T.enemyCloser : T.destroyed;
}
