// What the player is told about the fight as it happens: the red flash at
// the screen's edges, the crosshair's hit marker, the short lines under the
// crosshair, the combat log's decisions (hit lines, kill banners, markers),
// the kill banner, the event banners, the quest toasts and the lava keeper.
// Each view builds its elements when it is made; loading this module
// touches no page, so node tests import the logic directly.

import { dom } from '../../ui/dom.js';
import { toHudPixels } from '../../display/hudScale.js';
import { visibleBox } from '../hud/panelPlacement.js';
import { orderNames } from '../../../../engine/src/game/matches/ordersTable.js';
import { SpellType } from '../../../../engine/src/game/spells/spellBookTable.js';
import { signedByte } from './combatWords.js';
import { LogKind, HealFlag } from './combatWordsTable.js';
import { questDoneText } from '../../character/seasonTexts.js';
import {
  BANNER_CENTRE_REACH, BANNER_OBSTACLES, BANNER_TOP_REACH, BIG_STREAK, CONFIRM_MS, KILL_LIFE_MS, MARKER_TAIL_MS, ORB_CAPTURED,
  SLAIN_LIFE_MS, bannerTexts, bannerTimes, hitFeed, hitFeedTexts, killBannerTexts, lava, markerMs, questToastTexts,
  questToastTimes, vignette as V,
} from './hitFeedbackTable.js';
import { feedbackSettings } from '../../display/arenaHudSettings.js';
import { HIT_TEXT_SIZES } from '../../display/arenaHudSettingsTable.js';

const round3 = (v) => Math.round(v * 1000) / 1000;

// ---- Settings ----

// The page body's hit-text classes for a settings record.
export function applyFeedbackClasses(body, record) {
  if (!body) return;
  body.classList.toggle('hit-text-on', Boolean(record.hitText));
  for (const size of HIT_TEXT_SIZES) body.classList.toggle(`ht-${size}`, Boolean(record.hitText) && record.hitTextSize === size);
}

// ---- The damage vignette ----

// The pulse of a hit: {peak, rise, fade} or nothing for no damage.
export function vignettePulse(amount, maximum, reduced) {
  if (!(amount > 0)) return undefined;
  const n = Math.min(1, amount / Math.max(1, maximum || 0));
  const a = Math.min(1, n / V.share);
  const base = V.base + V.span * a;
  if (reduced) return { peak: round3(Math.min(V.reducedPeak, base)), rise: V.reducedRise, fade: V.reducedFade };
  return { peak: round3(base), rise: 0, fade: Math.round(V.fadeBase + V.fadeSpan * a) };
}

// The level a pulse shows `t` milliseconds after it began.
export function pulseLevel(pulse, t) {
  if (!pulse || t < 0) return 0;
  if (pulse.rise > 0 && t < pulse.rise) return (pulse.peak * t) / pulse.rise;
  const s = (t - pulse.rise) / pulse.fade;
  return s >= 1 ? 0 : pulse.peak * (1 - s) ** 2;
}

export class DamageVignette {
  #pulse;
  #timer;

  constructor(el = dom('div.damage-vignette'), { reduced = () => false } = {}) {
    this.el = el;
    this.reduced = reduced;
  }

  // A hit of `amount` against `maximum` at `now`; `kind` "lava" tints it.
  hit(amount, maximum, now, kind = '') {
    const reduced = Boolean(this.reduced());
    const pulse = vignettePulse(amount, maximum, reduced);
    if (!pulse) return undefined;
    const running = this.#pulse ? pulseLevel(this.#pulse, now - this.#pulse.at) : 0;
    pulse.peak = round3(Math.max(pulse.peak, Math.min(reduced ? V.reducedCarryCap : V.carryCap, running)));
    pulse.at = now;
    pulse.kind = kind;
    this.#pulse = pulse;
    clearTimeout(this.#timer);
    const el = this.el;
    el.classList.remove('hidden');
    el.classList.toggle('lava', kind === 'lava');
    const ease = reduced ? V.reducedEase : V.ease;
    if (pulse.rise > 0) {
      el.style.transition = `opacity ${pulse.rise}ms ease-out`;
      el.style.opacity = String(pulse.peak);
      this.#timer = setTimeout(() => {
        el.style.transition = `opacity ${pulse.fade}ms ${ease}`;
        el.style.opacity = '0';
      }, pulse.rise);
    } else {
      el.style.transition = 'none';
      el.style.opacity = String(pulse.peak);
      void el.offsetWidth;
      el.style.transition = `opacity ${pulse.fade}ms ${ease}`;
      el.style.opacity = '0';
    }
    return pulse;
  }

  // The level shown now (for the HUD's checks).
  level(now) {
    return this.#pulse ? pulseLevel(this.#pulse, now - this.#pulse.at) : 0;
  }

  clear() {
    clearTimeout(this.#timer);
    this.#pulse = undefined;
    this.el.style.transition = 'none';
    this.el.style.opacity = '0';
  }
}

// ---- The hit marker ----

// Restarts the marker's animation for `kind`; `later` (fn, ms) schedules
// the reset.
export function flashMarker(el, kind, ms = markerMs[kind] ?? markerMs.hit, later = setTimeout) {
  el.className = 'hit-marker';
  el.style.setProperty('--hm-life', `${ms}ms`);
  void el.offsetWidth;
  el.className = `hit-marker hm-${kind} hm-on`;
  return later(() => {
    el.className = 'hit-marker hidden';
  }, ms + MARKER_TAIL_MS);
}

// ---- The hit text ----

// The recent hit lines under the crosshair.
export class HitFeed {
  lines = [];

  push(line, now) {
    this.lines = this.lines.filter((l) => now - l.at <= hitFeed.lifeMs);
    const same = this.lines.find((l) => l.kind === line.kind && l.id === line.id);
    const amount = line.amount > 0 ? line.amount : -1;
    if (same) {
      same.count += 1;
      same.amount = same.amount >= 0 && amount >= 0 ? same.amount + amount : -1;
      Object.assign(same, { at: now, name: line.name, team: line.team, ffa: line.ffa, article: line.article });
      return same;
    }
    const fresh = { kind: line.kind, id: line.id, name: line.name, team: line.team ?? 0, ffa: Boolean(line.ffa), article: line.article, amount, count: 1, at: now };
    this.lines.push(fresh);
    if (this.lines.length > hitFeed.keep) this.lines.splice(0, this.lines.length - hitFeed.keep);
    return fresh;
  }

  // The lines still showing at `now`, each with its opacity.
  shown(now) {
    this.lines = this.lines.filter((l) => now - l.at <= hitFeed.lifeMs);
    return this.lines.map((l) => ({ line: l, opacity: lineOpacity(now - l.at) }));
  }

  clear() {
    this.lines = [];
  }
}

export function lineOpacity(age) {
  if (age <= hitFeed.solidMs) return 1;
  return Math.max(0, 1 - (age - hitFeed.solidMs) / (hitFeed.lifeMs - hitFeed.solidMs));
}

export function shortName(name) {
  const text = String(name ?? '');
  if (text.length <= hitFeed.nameMax) return text;
  return `${text.slice(0, hitFeed.nameMax - 1).trimEnd()}${hitFeedTexts.ellipsis}`;
}

// {lead, name, trail} of a hit line.
export function hitFeedText(line) {
  const suffix = line.count > 1 ? hitFeedTexts.times(line.count) : line.amount >= 0 ? hitFeedTexts.for(line.amount) : '';
  if (line.kind === 'hurt') {
    const who = line.article ? line.article[0].toUpperCase() + line.article.slice(1) : line.name;
    return { lead: '', name: shortName(who), trail: `${hitFeedTexts.hurt}${suffix}` };
  }
  const lead = line.kind === 'heal' ? hitFeedTexts.heal : hitFeedTexts.hit;
  return { lead, name: shortName(line.article ?? line.name), trail: suffix };
}

// The view of the hit feed in the HUD's `div.hit-text`.
export class HitTextView {
  #rows = new Map();
  #raf = 0;

  constructor(el, feed = new HitFeed(), now = () => performance.now()) {
    this.el = el;
    this.feed = feed;
    this.now = now;
    el.setAttribute('aria-hidden', 'true');
  }

  push(line, now = this.now()) {
    this.feed.push(line, now);
    this.draw(now);
  }

  draw(now = this.now()) {
    const shown = this.feed.shown(now);
    this.el.classList.toggle('hidden', shown.length === 0);
    const keep = new Set();
    const order = [];
    for (const { line, opacity } of shown) {
      const key = `${line.kind}:${line.id}`;
      keep.add(key);
      const t = hitFeedText(line);
      const sig = [t.lead, t.name, t.trail, line.team, line.ffa].join('\u0000');
      let row = this.#rows.get(key);
      if (!row || row.sig !== sig) {
        const cls = ['span', 'ht-name', `t${line.team ?? 0}`];
        if (line.ffa) cls.push('tffa');
        const el = dom(`div.ht-line.ht-${line.kind}`, null, t.lead, dom(cls.join('.'), null, t.name), t.trail);
        if (row) row.el.replaceWith?.(el);
        row = { el, sig };
        this.#rows.set(key, row);
      }
      if (opacity < 1) row.el.style.opacity = opacity.toFixed(3);
      else row.el.style.removeProperty?.('opacity');
      order.push(row.el);
    }
    for (const key of [...this.#rows.keys()]) if (!keep.has(key)) this.#rows.delete(key);
    this.el.replaceChildren(...order);
    cancelAnimationFrame(this.#raf);
    this.#raf = shown.length ? requestAnimationFrame(() => this.draw()) : 0;
  }

  clear() {
    this.feed.clear();
    cancelAnimationFrame(this.#raf);
    this.#raf = 0;
    this.#rows.clear();
    this.el.replaceChildren();
    this.el.classList.add('hidden');
  }
}

// ---- The combat log's decisions ----

const placedSpell = (type) => type === SpellType.Wall || type === SpellType.Rune;

export function streakText(n) {
  if (!(n >= 2)) return undefined;
  return killBannerTexts.streaks[n] ?? killBannerTexts.streak(n);
}

// env: me, known (id), spellType (spell id), teamKill (a, b), monsterArticle
// (id) → a monster's name with its article or nothing, nameOf (id).
export class CombatLog {
  #hits = new Map();
  #marked;

  constructor(env) {
    this.env = env;
  }

  log(entry, now) {
    const env = this.env;
    const other = entry?.otherId ?? 0;
    const placed = placedSpell(env.spellType?.(entry?.spellId));
    const amount = Math.max(0, Math.round(entry?.amount ?? 0));
    switch (entry?.kind) {
      case LogKind.Hit:
        if (other) this.#hits.set(other, { at: now, shows: (amount > 0 || entry.power > 0) && !placed, amount });
        return {};
      case LogKind.Hurt:
        if (other && other !== env.me && env.known?.(other) && (amount > 0 || entry.power > 0) && !placed) {
          return { text: { kind: 'hurt', id: other, amount } };
        }
        return {};
      case LogKind.Healed: {
        const flags = entry.flags ?? 0;
        if (!other || other === env.me || !(amount > 0) || flags & HealFlag.Full || flags & HealFlag.Missed) return {};
        if (!env.known?.(other) || placed) return {};
        return { marker: 'heal', text: { kind: 'heal', id: other, amount } };
      }
      case LogKind.Kill:
        return this.#kill(entry, now);
      default:
        return {};
    }
  }

  confirmHit(victim, now) {
    const env = this.env;
    if (!victim || victim === env.me || !env.known?.(victim)) return {};
    const hit = this.#hits.get(victim);
    if (!hit || now - hit.at > CONFIRM_MS || !hit.shows) return {};
    this.#marked = { id: victim, at: now };
    return { marker: 'hit', text: { kind: 'hit', id: victim, amount: hit.amount } };
  }

  #kill(entry, now) {
    const env = this.env;
    const victim = entry.otherId ?? 0;
    if (!victim || victim === env.me || env.teamKill?.(env.me, victim)) return {};
    const article = env.monsterArticle?.(victim);
    const streak = article ? 0 : Math.trunc(Number(entry.amount) || 0);
    const banner = { text: killBannerTexts.slew(article ?? env.nameOf?.(victim) ?? `#${victim}`), kind: 'kill', life: KILL_LIFE_MS, streak };
    const sub = streakText(streak);
    if (sub) banner.sub = sub;
    const out = { banner };
    if (this.#marked?.id === victim && now - this.#marked.at <= CONFIRM_MS) {
      out.marker = 'kill';
      this.#marked = undefined;
    }
    return out;
  }

  // The banner of the own death by someone else, or nothing.
  death(victim, killer) {
    const env = this.env;
    if (victim !== env.me || !killer || killer === env.me) return undefined;
    const article = env.monsterArticle?.(killer);
    const name = article ?? `${env.teamKill?.(killer, victim) ? killBannerTexts.teammate : ''}${env.nameOf?.(killer) ?? `#${killer}`}`;
    return { text: `${killBannerTexts.slain}${name}`, kind: 'slain', life: SLAIN_LIFE_MS };
  }

  reset() {
    this.#hits.clear();
    this.#marked = undefined;
  }
}

// The toast of the own death when kill banners are off.
export function deathToastText(killer, env) {
  if (!killer || killer === env.me) return killBannerTexts.toastDied;
  const article = env.monsterArticle?.(killer);
  if (article) return killBannerTexts.toastSlain(article);
  return `${env.teamKill?.(killer, env.me) ? killBannerTexts.toastTeammate : ''}${env.nameOf?.(killer) ?? `#${killer}`}${killBannerTexts.toastKilledYou}`;
}

// ---- The kill banner ----

export class KillBanner {
  #timer;

  constructor() {
    this.root = dom('div.kill-banner.hidden', { 'aria-hidden': 'true' });
  }

  show(banner) {
    if (!banner) return;
    clearTimeout(this.#timer);
    const kids = [dom('div.kb-main', null, banner.text)];
    if (banner.sub) kids.push(dom('div.kb-sub', null, banner.sub));
    this.root.replaceChildren(...kids);
    const cls = ['kill-banner', `kb-${banner.kind}`];
    if ((banner.streak ?? 0) >= BIG_STREAK) cls.push('kb-big');
    this.root.className = cls.join(' ');
    this.root.style.setProperty('--kb-life', `${banner.life}ms`);
    void this.root.offsetWidth;
    this.root.classList.add('kb-on');
    this.#timer = setTimeout(() => this.clear(), banner.life);
  }

  clear() {
    clearTimeout(this.#timer);
    this.root.className = 'kill-banner hidden';
    this.root.replaceChildren();
  }

  dispose() {
    this.clear();
    this.root.remove();
  }
}

// ---- Event banners ----

const fullOrder = (n) => (n > 0 ? orderNames[n] : undefined) ?? bannerTexts.neutral;

// The kind of a shrine change from its signed amount.
export function shrineChangeKind(amount) {
  const a = signedByte(amount);
  if (a === 0) return 'failed';
  if (a >= 100) return 'full';
  if (a <= -100) return 'destroyed';
  return a > 0 ? 'restored' : 'damaged';
}

// The banner of a shrine change ({team, amount, before}) or nothing.
export function shrineBanner(change, ownOrder) {
  const kind = shrineChangeKind(change.amount);
  const order = fullOrder(change.team);
  const mine = change.team > 0 && change.team === ownOrder;
  if (kind === 'destroyed') return { text: mine ? bannerTexts.ownFallen(order) : bannerTexts.fallen(order), team: change.team ?? 0, mine };
  if (kind === 'restored' && (change.before ?? 0) <= 0) {
    return { text: mine ? bannerTexts.ownRestored(order) : bannerTexts.restored(order), team: change.team ?? 0, mine: false };
  }
  return undefined;
}

// The banner of an orb event ({event, team (the orb's order), by (the
// capturer's order)}) or nothing.
export function orbBanner(ev, ownOrder) {
  if (ev.event !== ORB_CAPTURED) return undefined;
  const order = fullOrder(ev.team);
  const by = ev.by > 0 ? fullOrder(ev.by) : undefined;
  if (ev.team > 0 && ev.team === ownOrder) {
    return { text: bannerTexts.ownOrb(order) + (by ? bannerTexts.ownOrbBy(by) : ''), team: ev.by ?? 0, mine: true };
  }
  return { text: bannerTexts.orb(by ?? bannerTexts.someone, order), team: ev.by ?? 0, mine: false };
}

export function adminBanner(text) {
  return { text: bannerTexts.admin(String(text ?? '')), team: 0, admin: true, life: bannerTimes.adminLifeMs };
}

// The queue of event banners: the newest three within their lives.
export class BannerQueue {
  items = [];
  #id = 0;

  add(item, now) {
    this.expire(now);
    const entry = { ...item, life: item.life ?? bannerTimes.lifeMs, id: ++this.#id, at: now };
    this.items.push(entry);
    if (this.items.length > bannerTimes.keep) this.items.splice(0, this.items.length - bannerTimes.keep);
    return entry;
  }

  expire(now) {
    this.items = this.items.filter((i) => now - i.at < i.life);
    return this.items;
  }
}

export function bannerOpacity(item, now) {
  const left = item.life - (now - item.at);
  if (left >= bannerTimes.fadeMs) return 1;
  return Math.max(0, left / bannerTimes.fadeMs);
}

// `enabled` () → whether event banners show; `now` ().
export class EventBanners {
  #queue = new BannerQueue();
  #els = new Map();
  #timer = 0;
  sink = undefined;

  constructor({ enabled = () => feedbackSettings.read().banners, now = () => Date.now() } = {}) {
    this.enabled = enabled;
    this.now = now;
    this.root = dom('div.event-banners', { role: 'status', 'aria-live': 'polite' });
  }

  show(item, now = this.now()) {
    if (!item) return false;
    if (!item.admin && !this.enabled()) return false;
    if (this.sink?.(item)) return true;
    const entry = this.#queue.add(item, now);
    const cls = ['div', 'event-banner', `t${entry.team ?? 0}`];
    if (entry.mine) cls.push('mine');
    if (entry.admin) cls.push('admin');
    if (entry.finale) cls.push('finale');
    const el = dom(cls.join('.'), null, entry.text);
    el.style.setProperty('--eb-life', `${entry.life}ms`);
    this.#els.set(entry.id, el);
    this.root.appendChild(el);
    this.sync(now);
    return true;
  }

  get items() {
    return this.#queue.items;
  }

  sync(now = this.now()) {
    const live = new Set(this.#queue.expire(now).map((i) => i.id));
    for (const [id, el] of this.#els) {
      if (live.has(id)) continue;
      el.remove();
      this.#els.delete(id);
    }
    for (const item of this.#queue.items) {
      const el = this.#els.get(item.id);
      const o = bannerOpacity(item, now);
      if (el) el.style.opacity = o < 1 ? o.toFixed(3) : '';
    }
    const style = this.root.ownerDocument?.documentElement?.style;
    if (this.#queue.items.length) {
      this.#place();
      const box = this.root.getBoundingClientRect?.();
      if (box && style) style.setProperty('--eb-bottom', `${Math.round(toHudPixels(box.bottom + 8))}px`);
      if (!this.#timer) this.#timer = setInterval(() => this.sync(), bannerTimes.syncMs);
    } else {
      style?.removeProperty('--eb-bottom');
      clearInterval(this.#timer);
      this.#timer = 0;
    }
  }

  #place() {
    const doc = this.root.ownerDocument;
    const win = doc?.defaultView ?? globalThis;
    const centre = (Number(win.innerWidth) || 0) / 2;
    let y;
    for (const sel of BANNER_OBSTACLES) {
      for (const el of doc?.querySelectorAll?.(sel) ?? []) {
        const r = visibleBox(el);
        if (!r || r.top >= BANNER_TOP_REACH) continue;
        if (r.right < centre - BANNER_CENTRE_REACH || r.left > centre + BANNER_CENTRE_REACH) continue;
        y = Math.max(y ?? -Infinity, r.bottom);
      }
    }
    if (y === undefined) this.root.style.removeProperty('top');
    else this.root.style.top = `${Math.round(toHudPixels(y + 6))}px`;
  }

  clear() {
    this.#queue.items = [];
    for (const el of this.#els.values()) el.remove();
    this.#els.clear();
    this.sync();
  }

  dispose() {
    this.clear();
    clearInterval(this.#timer);
    this.root.remove();
  }
}

// ---- Quest toasts ----

// The queue of quest toasts: at most three show, a toast's life starts when
// it first shows.
export class QuestToastQueue {
  items = [];
  #id = 0;

  // `quest`: a toast's content as questDoneText gives it (its `ms` is how
  // long it stays once shown).
  add(quest, now) {
    this.items.push({ ...quest, rank: Boolean(quest.rankUp), id: ++this.#id, life: quest.ms, queued: now });
    return this.shown(now);
  }

  shown(now) {
    this.items = this.items.filter((t) => t.shownAt === undefined || now - t.shownAt < t.life);
    const out = this.items.slice(0, questToastTimes.shown);
    for (const t of out) t.shownAt ??= now;
    return out;
  }

  get waiting() {
    return this.items.filter((t) => t.shownAt === undefined).length;
  }
}

export class QuestToasts {
  #queue = new QuestToastQueue();
  #drawn = '';
  #timer = 0;

  constructor(below, now = () => performance.now()) {
    this.below = below;
    this.now = now;
    this.root = dom('div.quest-toasts', { role: 'status', 'aria-live': 'polite' });
  }

  // A quest-done record as the game client hands it on.
  done(record) {
    this.#queue.add(questDoneText(record ?? {}), this.now());
    this.#render();
  }

  #render() {
    const now = this.now();
    const shown = this.#queue.shown(now);
    const sig = shown.map((t) => t.id).join(',');
    if (sig !== this.#drawn) {
      this.#drawn = sig;
      this.root.replaceChildren(...shown.map((t) => this.#card(t)));
    }
    const box = this.below?.getBoundingClientRect?.();
    if (box && box.height > 0) this.root.style.top = `${toHudPixels(box.bottom + questToastTimes.gap)}px`;
    if (shown.length && !this.#timer) this.#timer = setInterval(() => this.#render(), questToastTimes.tickMs);
    else if (!shown.length) {
      clearInterval(this.#timer);
      this.#timer = 0;
    }
  }

  #card(t) {
    const text = [dom('div.ft-title', null, t.heading), dom('div.ft-name', null, t.name)];
    if (t.detail) text.push(dom('div.ft-detail', null, t.detail));
    if (t.rewards) text.push(dom('div.ft-detail.qt-reward', null, t.rewards));
    const card = dom(t.rank ? 'div.feat-toast.quest-toast.level.rank' : 'div.feat-toast.quest-toast', { 'data-kind': t.rank ? 'rank' : 'quest' },
      dom('span.qt-icon', null, t.rank ? questToastTexts.rankIcon : questToastTexts.doneIcon), dom('div.ft-text', null, text));
    card.style.setProperty('--ft-life', `${t.life}ms`);
    return card;
  }

  dispose() {
    clearInterval(this.#timer);
    this.root.remove();
  }
}

// ---- The lava keeper ----

function storedFlag(storage, key) {
  try {
    return storage?.getItem(key) === '1';
  } catch {
    return false;
  }
}

export class LavaKeeper {
  #burnAt = -Infinity;
  #sizzleAt = -Infinity;
  #hinted = false;

  constructor(storage = globalThis.localStorage) {
    this.storage = storage;
  }

  // A lava tick at `now`: {sizzle, hint}.
  burn(now) {
    this.#burnAt = now;
    let sizzle = false;
    if (now - this.#sizzleAt >= lava.sizzleEveryMs) {
      this.#sizzleAt = now;
      sizzle = true;
    }
    let hint = false;
    if (!this.#hinted && !storedFlag(this.storage, lava.hintKey)) {
      hint = true;
      this.#hinted = true;
      try {
        this.storage?.setItem(lava.hintKey, '1');
      } catch {
        // the hint shows again next time; nothing else is lost
      }
    }
    return { sizzle, hint };
  }

  // Whether a hurt from the world just after a burn keeps quiet.
  swallowsHurt(attacker, now) {
    return attacker === 0 && now - this.#burnAt <= lava.swallowMs;
  }
}

export { lava as lavaRules, markerMs };
