// The one clock format of the HUD, the rotation texts and the event lines:
// whole seconds (rounded, never below 0) as "m:ss", or "h:mm:ss" from an
// hour on.

const two = (n) => String(n).padStart(2, '0');

export function clockText(seconds) {
  const total = Math.max(0, Math.round(Number.isFinite(seconds) ? seconds : 0));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${m}:${two(s)}`;
}
