// What the Escort and Warfront HUDs share: the clock counting down from the
// last report and the match-info line above it.

import { dom, setAttr, setClass, setText } from '../../ui/dom.js';

// "<minutes>:<seconds>" of seconds rounded up, never below 0.
export function objectiveClock(seconds) {
  const s = Math.max(0, Math.ceil(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

// {text, urgent} of a record's `remainingS` (as of its `at`) at `now`, urgent
// from `urgentS` seconds left.
export function countdown(record, now, urgentS) {
  const left = (record.remainingS ?? 0) - (now - record.at) / 1000;
  return { text: objectiveClock(left), urgent: left <= urgentS };
}

// Shows `clock` {text, urgent} in the HUD's clock element and keeps it as the
// HUD's last one, which the match status line repeats.
export function showClock(hud, clock) {
  setText(hud.clock, clock.text);
  hud.clock.classList.toggle('urgent', clock.urgent);
  hud.lastClock = clock.text;
  hud.lastUrgent = clock.urgent;
}

// The match-info line both objective HUDs carry.
export function infoParts() {
  const match = dom('span.obj-match');
  const head = dom('div.obj-head.hidden');
  return { match, head };
}

export function applyInfo(root, parts, mode, info = {}) {
  setClass(root, 'oc', mode === 'compact');
  setClass(root, 'mi-off', mode === 'hidden');
  setText(parts.match, info.match ?? '');
  const head = String(info.head ?? '');
  setText(parts.head, head);
  setClass(parts.head, 'hidden', !head);
  setAttr(parts.head, 'data-team', info.team ?? 0);
  setClass(parts.head, 'urgent', Boolean(info.urgent));
}
