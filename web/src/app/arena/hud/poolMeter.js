// Pools as the HUD tells them: the sentence of a pool's state.

import { orderNames } from '../../../../engine/src/game/ordersTable.js';
import { POOL_FULL, poolStateTexts } from './poolMeterTable.js';

// `pool` {team, bias}: neutral when it belongs to no order or holds no bias.
export function poolStateSentence(pool) {
  const team = pool?.team ?? 0;
  const bias = pool?.bias ?? 0;
  const order = orderNames[team];
  if (!(team > 0) || !order || !(bias > 0)) return poolStateTexts.neutral;
  return bias >= POOL_FULL ? poolStateTexts.full(order) : poolStateTexts.partial(order);
}
