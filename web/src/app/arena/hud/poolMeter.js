// Pools as the HUD tells them: the sentence of a pool's state, the kind of a
// server pool change and what the pool meter shows.

import { fullName, orderNames } from '../../../../engine/src/game/matches/ordersTable.js';
import { POOL_FULL, poolMeterTexts as T, poolStateTexts } from './poolMeterTable.js';

const signed = (byte) => (byte << 24) >> 24;

// `pool` {team, bias}: neutral when it belongs to no order or holds no bias.
export function poolStateSentence(pool) {
  const team = pool?.team ?? 0;
  const bias = pool?.bias ?? 0;
  const order = orderNames[team];
  if (!(team > 0) || !order || !(bias > 0)) return poolStateTexts.neutral;
  return bias >= POOL_FULL ? poolStateTexts.full(order) : poolStateTexts.partial(order);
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
    if (mine && v.bias >= POOL_FULL) return T.fullyYours;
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
      if (v.bias >= POOL_FULL) return T.ownFull;
      return v.biasing ? T.restoring : T.nearOwn;
    }
    if (v.bias <= 0) return T.destroyed;
    return v.biasing ? T.bringingDown(fullName(v.team)) : T.nearEnemy;
  }
  if (mine) return v.bias >= POOL_FULL ? T.ownFull : T.ownCloser;
  return v.bias > 0 ? T.enemyCloser : T.destroyed;
}
