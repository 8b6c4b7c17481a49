// A plain progress bar: a track and its fill, read out as a percentage.
import { dom } from './dom.js';

export function progressBar(fraction, { label, title, className, earned = false } = {}) {
  const f = Math.min(1, Math.max(0, Number(fraction) || 0));
  const fill = dom('span.mw-progress-fill');
  fill.style.width = `${Math.round(f * 1000) / 10}%`;
  return dom('span.mw-progress', {
    class: [className, earned ? 'earned' : ''].filter(Boolean).join(' ') || undefined,
    role: 'progressbar', 'aria-valuemin': '0', 'aria-valuemax': '100', 'aria-valuenow': String(Math.round(f * 100)),
    'aria-label': label || undefined, title: title || undefined,
  }, fill);
}
