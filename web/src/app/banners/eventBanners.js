// The event banners of the tavern and the Sanctum: the Arch Magus Arena
// banner with its chip (folding one folds every one on the page, remembered
// per event), the season banner, and the plain tavern's experience-event
// banner.

import { dom, setAttr, setHidden, setText } from '../ui/dom.js';
import { heldRedraws } from '../ui/heldRedraws.js';
import { prefs } from '../services/prefs.js';
import { durationText, partsAt, clock12 } from '../client/records/eventTimes.js';
import { godEventAbout, godEventKey, godEventLine } from '../client/records/godEvent.js';
import { BANNER_REFRESH_MS, GOD_BANNER_KEY, GOD_PHASE, godTexts as T } from '../client/records/godEventTable.js';
import { xpLine, xpNextLine } from './xpEvents.js';
import { xpBannerTitles } from '../client/records/bannersTable.js';

const clockOf = (client) => () => client.now();

// --- Arch Magus folding, shared by every banner on the page ----------------------------------------

let foldedKey;
const foldListeners = new Set();

function folded(key) {
  if (!key) return false;
  return (foldedKey ?? prefs.get(GOD_BANNER_KEY)) === key;
}

function setFolded(key) {
  foldedKey = key ?? '';
  if (key) prefs.set(GOD_BANNER_KEY, key);
  else prefs.remove(GOD_BANNER_KEY);
  for (const listener of [...foldListeners]) listener();
}

export function GodEventBanner(client, extraClass, { timers = globalThis } = {}) {
  const now = clockOf(client);
  const text = dom('span.god-text');
  const fold = dom('button.god-close', { type: 'button', 'aria-label': T.foldLabel, title: T.foldTitle }, T.fold);
  const el = dom('div.panel.god-event-banner', { class: extraClass, role: 'note', hidden: true }, text, fold);
  const chip = dom('button.god-chip', { type: 'button', class: extraClass, 'aria-label': T.chipLabel, hidden: true }, T.chip);
  let key;
  const render = () => {
    const event = client.godEvent;
    const at = now();
    const line = godEventLine(event, at);
    key = godEventKey(event, at);
    const isFolded = folded(key);
    // Drawn every second: only what has changed is written.
    setHidden(el, !line || isFolded);
    setHidden(chip, !line || !isFolded);
    if (!line) return;
    const about = godEventAbout(event, at);
    setText(text, line);
    setAttr(el, 'title', about);
    setAttr(el, 'aria-label', `${line}. ${about}`);
    el.classList.toggle('closing', event.phase === GOD_PHASE.Closing);
    el.classList.toggle('upcoming', event.phase !== GOD_PHASE.Running && event.phase !== GOD_PHASE.Closing);
    setAttr(chip, 'title', T.chipTitle(line));
  };
  fold.addEventListener('click', () => setFolded(key));
  chip.addEventListener('click', () => setFolded(undefined));
  render();
  return {
    el,
    chip,
    render,
    // The clock's and the server's redraws wait while the fold or the chip
    // is held, so the press is not lost to a banner hidden under it.
    start() {
      render();
      const redraws = heldRedraws([el, chip], render);
      const request = () => redraws.request();
      foldListeners.add(request);
      const offEvent = client.onGodEvent(request);
      const tick = timers.setInterval(request, BANNER_REFRESH_MS);
      return () => {
        foldListeners.delete(request);
        offEvent?.();
        timers.clearInterval(tick);
        redraws.dispose();
      };
    },
  };
}

// --- The season -----------------------------------------------------------------------------------

export function seasonLeftText(endsAt, now) {
  const left = endsAt * 1000 - now;
  return left > 0 ? T.seasonLeft(durationText(left)) : '';
}

function seasonEndText(endsAt, timeZone) {
  const at = partsAt(endsAt * 1000, timeZone);
  return `${at.weekday}, ${at.month} ${at.day}, ${clock12(at)}`;
}

export function SeasonBanner(client, extraClass, { timers = globalThis, timeZone } = {}) {
  const now = clockOf(client);
  const name = dom('b.season-name');
  const text = dom('span.season-text');
  const left = dom('span.season-left');
  const el = dom('div.panel.season-banner', { class: extraClass, hidden: true }, name, ' ', text, ' ', left);
  const render = () => {
    const season = client.season;
    setHidden(el, !season?.id);
    if (el.hidden) return;
    setText(name, season.name);
    setText(text, season.banner ?? '');
    setText(left, seasonLeftText(season.endsAt, now()));
    setAttr(el, 'title', T.seasonTitle(season.name, seasonEndText(season.endsAt, timeZone)));
  };
  render();
  return {
    el,
    render,
    start() {
      render();
      const redraws = heldRedraws(el, render);
      const request = () => redraws.request();
      const off = client.onSeason(request);
      const tick = timers.setInterval(request, BANNER_REFRESH_MS);
      return () => {
        off?.();
        timers.clearInterval(tick);
        redraws.dispose();
      };
    },
  };
}

// --- The plain tavern's experience-event banner ------------------------------------------------------------

export function XpEventBanner(client) {
  const el = dom('div.panel.xp-event-banner', { role: 'note', hidden: true });
  const render = (at = clockOf(client)()) => {
    const line = xpLine(client.expEvent, at);
    const next = line ? undefined : xpNextLine(client.expEvent, at);
    el.hidden = !line && !next;
    el.classList.toggle('next', Boolean(next));
    el.textContent = line ?? next ?? '';
    el.title = line ? xpBannerTitles.running : next ? xpBannerTitles.next : '';
  };
  render();
  return { el, render };
}
