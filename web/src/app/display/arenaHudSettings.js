// The arena HUD's stored settings, each read and saved here by the arena
// and by the settings screens alike: the arena feed, the fight's feedback,
// the ultimate call-outs, and the match status box with the match info's
// layout and place. A save tells the setting's listeners what was kept.

import { prefs } from '../services/prefs.js';
import { Listeners } from '../client/listeners.js';
import {
  DEFAULT_FEED_MODE, DEFAULT_FEED_SIZE, DEFAULT_HIT_TEXT_SIZE, FEED_CHAT_KEY, FEED_MODE_KEY, FEED_SIZE_KEY, HIT_TEXT_SIZES,
  HIT_TEXT_SIZE_KEY, MATCH_INFO_LAYOUTS, MATCH_INFO_POSITIONS, ULT_CALLOUTS_KEY, feedModes, feedSizes, feedbackKeys,
  ultCalloutModes,
} from './arenaHudSettingsTable.js';

// ---- The arena feed ----

const feedHeard = new Listeners();

export const feedSettings = {
  modes: feedModes,
  sizes: feedSizes,
  read() {
    const mode = prefs.get(FEED_MODE_KEY);
    const size = prefs.get(FEED_SIZE_KEY);
    return {
      mode: feedModes.some((m) => m.value === mode) ? mode : DEFAULT_FEED_MODE,
      size: Object.hasOwn(feedSizes, size) ? size : DEFAULT_FEED_SIZE,
      keepInChat: prefs.get(FEED_CHAT_KEY) !== '0',
    };
  },
  save(changes) {
    if (changes.mode !== undefined) prefs.set(FEED_MODE_KEY, feedModes.some((m) => m.value === changes.mode) ? changes.mode : DEFAULT_FEED_MODE);
    if (changes.size !== undefined) prefs.set(FEED_SIZE_KEY, Object.hasOwn(feedSizes, changes.size) ? changes.size : DEFAULT_FEED_SIZE);
    if (changes.keepInChat !== undefined) prefs.set(FEED_CHAT_KEY, changes.keepInChat ? '1' : '0');
    const record = this.read();
    feedHeard.call(record);
    return record;
  },
  onChange(listener) {
    return feedHeard.add(listener);
  },
};

// ---- The fight's feedback ----

const feedbackHeard = new Listeners();

function readFlag({ key, on }) {
  const v = prefs.get(key);
  return on ? v !== '0' : v === '1';
}

// The feedback settings as one record; a change is stored and every
// listener is told the new record.
export const feedbackSettings = {
  read() {
    const out = {};
    for (const [name, def] of Object.entries(feedbackKeys)) out[name] = readFlag(def);
    const size = prefs.get(HIT_TEXT_SIZE_KEY);
    out.hitTextSize = HIT_TEXT_SIZES.includes(size) ? size : DEFAULT_HIT_TEXT_SIZE;
    return out;
  },
  set(name, value) {
    if (name === 'hitTextSize') prefs.set(HIT_TEXT_SIZE_KEY, HIT_TEXT_SIZES.includes(value) ? value : DEFAULT_HIT_TEXT_SIZE);
    else if (feedbackKeys[name]) prefs.set(feedbackKeys[name].key, value ? '1' : '0');
    else return undefined;
    const record = this.read();
    feedbackHeard.call(record);
    return record;
  },
  onChange(listener) {
    return feedbackHeard.add(listener);
  },
};

// ---- The ultimate call-outs ----

const calloutsHeard = new Listeners();

export const ultCalloutSetting = {
  modes: ultCalloutModes,
  read() {
    const v = prefs.get(ULT_CALLOUTS_KEY);
    return ultCalloutModes.some((m) => m.value === v) ? v : 'all';
  },
  save(value) {
    prefs.set(ULT_CALLOUTS_KEY, ultCalloutModes.some((m) => m.value === value) ? value : 'all');
    const kept = this.read();
    calloutsHeard.call(kept);
    return kept;
  },
  // listener (value) on every save → unsubscribe.
  subscribe(listener) {
    return calloutsHeard.add(listener);
  },
};

// ---- The match status and the match info ----

// A stored choice that outlives an unwritable storage for the page's life.
function storedChoice(key, valid, fallback) {
  const heard = new Listeners();
  let memory;
  const read = () => {
    const stored = prefs.get(key);
    if (valid(stored)) return stored;
    return memory ?? fallback();
  };
  return {
    key: `vq.${key}`,
    read,
    save(value) {
      const kept = valid(String(value)) ? String(value) : fallback();
      memory = kept;
      prefs.set(key, kept);
      heard.call(kept);
      return kept;
    },
    clear() {
      memory = undefined;
      prefs.remove(key);
      heard.call(read());
    },
    subscribe: (l) => heard.add(l),
  };
}

const isTouch = () => Boolean(globalThis.matchMedia?.('(pointer: coarse)')?.matches);
const layoutIds = MATCH_INFO_LAYOUTS.map((l) => l.id);
const positionIds = MATCH_INFO_POSITIONS.map((p) => p.id);

export const matchStatusSetting = storedChoice('hud.matchStatus', (v) => v === '1' || v === '0', () => '1');
export const matchStatusOn = () => matchStatusSetting.read() !== '0';
export const matchInfoSetting = storedChoice('hud.matchInfo', (v) => layoutIds.includes(v), () => (isTouch() ? 'compact' : 'full'));
export const matchInfoPosSetting = storedChoice('hud.matchInfoPos', (v) => positionIds.includes(v), () => 'top');

// full → compact → minimal → full; returns the new layout.
export function cycleMatchInfo() {
  const i = layoutIds.indexOf(matchInfoSetting.read());
  return matchInfoSetting.save(layoutIds[(i + 1) % layoutIds.length]);
}

// "<layout>:<position>" for the settings screens.
export const matchInfoValue = () => `${matchInfoSetting.read()}:${matchInfoPosSetting.read()}`;
