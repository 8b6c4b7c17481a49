// The two clock formats. `clockText` is the one of the HUD, the rotation
// texts and the event lines: whole seconds (rounded, never below 0) as
// "m:ss", or "h:mm:ss" from an hour on. `hhmmssText` is the top bar's match
// clock: whole seconds (cut down, never below 0) always as "hh:mm:ss".

const two = (n) => String(n).padStart(2, '0');

export function clockText(seconds) {
  const total = Math.max(0, Math.round(Number.isFinite(seconds) ? seconds : 0));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${m}:${two(s)}`;
}

export function hhmmssText(seconds) {
  const s = Math.max(0, Math.floor(seconds));
  return `${two(Math.floor(s / 3600))}:${two(Math.floor((s % 3600) / 60))}:${two(s % 60)}`;
}
