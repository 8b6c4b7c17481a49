// The page's tips account: the account's tips record as the server keeps
// it (`TipsAccount`, one for the page), taking over the older local record
// once, and the account as the settings rows see it. No page here; storage
// is guarded.
import { DEFAULT_TIP_RULES, HINT_IDS, LEGACY_COUNTED, LEGACY_KEY, TipAction } from './tipsTable.js';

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
