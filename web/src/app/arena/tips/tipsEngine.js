// The tips engine: the account's tips record as the server keeps it
// (`TipsAccount`, one for the page) and, per arena, when a hint card may
// show and which (`TipScheduler`). No page here; storage is guarded.
import {
  DEFAULT_TIP_RULES, HINT_IDS, LEGACY_COUNTED, LEGACY_KEY, NOVICE_LEVEL, NOVICE_TIPS, TipAction, blockReasons, tipTiming,
} from './hintsTable.js';

// The older local record: {off, seen}. Its forms: a JSON object with `off`
// and `seen` (ids), a bare count n (the first n of the counted tips), or
// the text "off".
export function legacyHints(text) {
  if (text === null || text === undefined) return undefined;
  const raw = String(text).trim();
  if (raw === 'off') return { off: true, seen: [] };
  let doc;
  try {
    doc = JSON.parse(raw);
  } catch {
    return undefined;
  }
  if (typeof doc === 'number') return { off: false, seen: doc > 0 ? LEGACY_COUNTED.slice(0, Math.floor(doc)) : [] };
  if (!doc || typeof doc !== 'object') return undefined;
  const seen = Array.isArray(doc.seen) ? doc.seen.filter((id) => typeof id === 'string') : [];
  if (Number(doc.count) > 0) seen.push(...LEGACY_COUNTED.slice(0, Math.floor(doc.count)));
  return { off: doc.off === true, seen: [...new Set(seen)] };
}

export class TipsAccount {
  constructor({ storage } = {}) {
    this.storage = storage === undefined ? globalThis.localStorage : storage;
    this.client = undefined;
    this.known = false;
    this.rules = { ...DEFAULT_TIP_RULES };
    this.off = false;
    this.lastShownAt = -Infinity;
    this.seen = new Set();
    this.unconfirmed = new Set();
    this.listeners = new Set();
    this.unsubscribe = undefined;
  }

  bind(client) {
    this.unbindClient();
    this.client = client;
    this.unsubscribe = client?.onTips?.((tips) => this.apply(tips));
    if (client?.tips) this.apply(client.tips);
  }

  unbindClient() {
    this.unsubscribe?.();
    this.unsubscribe = undefined;
    this.client = undefined;
    this.known = false;
    this.seen = new Set();
    this.unconfirmed = new Set();
    this.changed();
  }

  send(action, ids = []) {
    this.client?.tipAction?.(action, ids);
  }

  apply(tips) {
    if (!tips) return;
    this.known = true;
    this.rules = { ...DEFAULT_TIP_RULES, ...(tips.rules ?? {}) };
    this.off = Boolean(tips.off);
    const server = new Set(tips.seen ?? []);
    for (const id of server) this.unconfirmed.delete(id);
    if (tips.fresh) this.carryOver();
    this.seen = new Set([...server, ...this.unconfirmed]);
    this.changed();
  }

  // A first answer for the account takes over the older local record.
  carryOver() {
    let text;
    try {
      text = this.storage?.getItem(LEGACY_KEY);
      if (text !== null && text !== undefined) this.storage.removeItem(LEGACY_KEY);
    } catch {
      return;
    }
    const legacy = legacyHints(text);
    if (!legacy) return;
    if (legacy.off && !this.off) {
      this.off = true;
      this.send(TipAction.Off);
    }
    const fresh = legacy.seen.filter((id) => !this.seen.has(id) && !this.unconfirmed.has(id));
    if (fresh.length) {
      for (const id of fresh) this.unconfirmed.add(id);
      this.send(TipAction.Seen, fresh);
    }
  }

  isSeen(id) {
    return this.seen.has(id);
  }

  isMarked(id) {
    return this.seen.has(id) || this.unconfirmed.has(id);
  }

  mark(ids) {
    const list = [...ids].filter(Boolean);
    for (const id of list) {
      this.seen.add(id);
      this.unconfirmed.add(id);
    }
    if (list.length) this.send(TipAction.Seen, list);
    this.changed();
  }

  shown(id, now) {
    this.lastShownAt = now;
    this.mark([id]);
  }

  setOff(off) {
    this.off = Boolean(off);
    this.send(this.off ? TipAction.Off : TipAction.On);
    this.changed();
  }

  reset() {
    this.seen = new Set();
    this.unconfirmed = new Set();
    this.off = false;
    this.lastShownAt = -Infinity;
    this.send(TipAction.Reset);
    this.changed();
  }

  get seenCount() {
    return HINT_IDS.filter((id) => this.seen.has(id)).length;
  }

  onChange(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  changed() {
    for (const l of [...this.listeners]) l(this);
  }
}

// The page's one account; the arena binds it to the signed-in client and
// the settings read and switch it.
let pageAccount;
export function pageTipsAccount() {
  pageAccount ??= new TipsAccount();
  return pageAccount;
}

// The account as the settings rows see it.
export function tipsSettingStore(account) {
  return {
    known: () => account.known,
    serverOn: () => account.rules.enabled !== false,
    on: () => !account.off,
    set: (on) => account.setOff(!on),
    reset: () => account.reset(),
    onChange: (fn) => account.onChange(fn),
  };
}

const TRIGGERED_WAIT = (id) => tipTiming.waitMs[id] ?? tipTiming.waitMs.other;

// facts: dead, inPool, shrinePower (the own shrine's, or nothing), matchOn,
// eventLive, monsters, wildHotbar, statPointsAtEntry, level, bigScreen.
export class TipScheduler {
  constructor(account, enteredAt) {
    this.account = account;
    this.enteredAt = enteredAt;
    this.level = 1;
    // id → {since, until (triggered) or condition true}
    this.queue = new Map();
  }

  novice(id) {
    return NOVICE_TIPS.includes(id) && this.level > NOVICE_LEVEL;
  }

  trigger(id, now) {
    if (this.account.isMarked(id) || this.novice(id)) return;
    this.queue.set(id, { since: now, until: now + TRIGGERED_WAIT(id), triggered: true });
  }

  holding(facts, now) {
    const alive = !facts.dead;
    const inArena = now - this.enteredAt;
    const holds = new Set();
    if (facts.dead) holds.add('death');
    holds.add('welcome');
    holds.add('controls');
    const power = Number(facts.shrinePower);
    if (alive && facts.matchOn && power > 0 && power < 50) holds.add('shrine');
    if (facts.monsters) holds.add('monsters');
    if (facts.wildHotbar) holds.add('wildhotbar');
    if (facts.eventLive) holds.add('event');
    if (facts.inPool && alive) holds.add('pool');
    if (facts.statPointsAtEntry > 0 && alive) holds.add('statpoints');
    if (alive && inArena >= tipTiming.chatAfterMs) holds.add('chat');
    if (alive && inArena >= tipTiming.stuckAfterMs) holds.add('stuck');
    if (facts.bigScreen && alive) holds.add('hudsize');
    for (const id of [...holds]) if (this.novice(id)) holds.delete(id);
    return holds;
  }

  observe(facts, now) {
    if (Number.isFinite(facts?.level)) this.level = facts.level;
    const holds = this.holding(facts ?? {}, now);
    for (const [id, entry] of [...this.queue]) {
      if (entry.triggered ? now > entry.until : !holds.has(id)) this.queue.delete(id);
      else if (this.novice(id)) this.queue.delete(id);
    }
    for (const id of holds) {
      if (!this.queue.has(id) && !this.account.isMarked(id)) this.queue.set(id, { since: now, triggered: false });
    }
  }

  get waitingIds() {
    return HINT_IDS.filter((id) => this.queue.has(id));
  }

  blocked(now) {
    const a = this.account;
    if (!a.known) return blockReasons.unknown;
    if (!a.rules.enabled) return blockReasons.disabled;
    if (a.off) return blockReasons.off;
    if (now - this.enteredAt < tipTiming.settleMs) return blockReasons.settling;
    if (now - a.lastShownAt < (Number(a.rules.gapSec) || 0) * 1000) return blockReasons.gap;
    return undefined;
  }

  next(now, busy = {}) {
    if (this.blocked(now) || busy.ui || busy.fighting || busy.windup) return undefined;
    for (const id of HINT_IDS) {
      const entry = this.queue.get(id);
      if (!entry || this.account.isMarked(id)) continue;
      if (entry.triggered ? now > entry.until : now - entry.since < tipTiming.conditionDelayMs) continue;
      this.queue.delete(id);
      this.account.shown(id, now);
      return id;
    }
    return undefined;
  }
}
