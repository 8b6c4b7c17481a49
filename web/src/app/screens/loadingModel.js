// What the loading stage shows for a loading snapshot. Pure.
import { LOADING_TIPS } from './loadingTips.js';

export function tipText(index) {
  const n = LOADING_TIPS.length;
  const i = Number.isInteger(index) ? index : Math.floor(Math.random() * n);
  return LOADING_TIPS[((i % n) + n) % n];
}

export function loadingView(snapshot) {
  const fraction = snapshot.finished ? 1 : Math.min(1, Math.max(0, Number(snapshot.progress) || 0));
  const label = snapshot.finished ? 'Ready' : snapshot.label || 'Loading…';
  return { fraction, line: `${label} ${Math.round(fraction * 100)}%` };
}

// Stalled: during map or textures (or before a stage is known), when the
// snapshot says so or, without that flag, nothing moved for `stallMs`.
export function isStalled({ stage, stalled, changedAt, now, stallMs }) {
  if (stage && stage !== 'map' && stage !== 'textures') return false;
  if (typeof stalled === 'boolean') return stalled;
  return now - changedAt >= stallMs;
}
