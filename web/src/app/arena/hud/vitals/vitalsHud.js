// The arena's always-present HUD layer: the vital bars, the experience row,
// the spell bar with its cooldown sweep, the target name, the crosshair, the
// cast-block line, the ghost and Elysium views with the death banner, the
// invulnerability badge, toasts, the heal note and the effect list. A view
// only: every setter remembers what it last showed and touches the page only
// when that changes, which keeps the 100 ms refresh cheap.

import { dom } from '../../../ui/dom.js';
import { prefs } from '../../../services/prefs.js';
import { keyBindings, slotKeyLabels } from '../../../input/keyBindings.js';
import { toHudPixels } from '../../../display/hudScale.js';
import { listColour, listRune } from '../../../../../engine/src/spells/phrases.js';
import { runeAlphabet, runeSvg } from '../../../../../engine/src/feats/runes.js';
import { druidFamily } from '../../../../../engine/src/game/classes/druid.js';
import { druidLists, druidSpells } from '../../../../../engine/src/game/classes/druidTable.js';
import {
  FunExpPops, barValues, funExpText, funPopOffset, longLeft, matchExpText, progressView, secondsLeft, shortLeft,
  slotCost, slotRune, slotSignature, slotTitle, splitRank, sweepRestarts,
} from './vitalsText.js';
import { effectsKey } from './effectRules.js';
import { siteViewMethods } from '../siteViews.js';
import { hudArt } from '../hudArt.js';
import { reductionLine } from '../hudNotes.js';
import {
  DEAD_BANNER, FUN_POPS, FUN_POPS_KEY, ICON_SIZE, PLAYER_LIST_GAP, SLOT_NAME, TIMES, bars, companionHealthColours, vitalsTexts as t,
} from './vitalsHudTable.js';

export { FunExpPops };

// ---- The fun-experience pops setting ----

const popsHeard = new Set();
export const funPopsSetting = {
  key: FUN_POPS_KEY,
  title: t.funPopsSetting,
  read: () => prefs.get(FUN_POPS_KEY) !== '0',
  save(on) {
    prefs.set(FUN_POPS_KEY, on ? '1' : '0');
    for (const listener of [...popsHeard]) listener(Boolean(on));
    return Boolean(on);
  },
  subscribe(listener) {
    popsHeard.add(listener);
    return () => popsHeard.delete(listener);
  },
};

// Lines of a text ("a\nb" or ["a", "b"]) as text nodes with breaks.
function setLines(el, text) {
  const lines = Array.isArray(text) ? text : String(text ?? '').split('\n');
  const parts = [];
  lines.forEach((line, i) => {
    if (i) parts.push(dom('br'));
    parts.push(line);
  });
  el.replaceChildren(...parts.map((p) => (typeof p === 'string' ? el.ownerDocument.createTextNode(p) : p)));
}

const druidListOf = (spellId) => druidSpells.find((s) => s.name === druidFamily(spellId))?.list ?? druidLists.grove.id;

function healthColour(hp) {
  return companionHealthColours.find((c) => hp > c.above).colour;
}

function runeMarkup(el, rune) {
  el.innerHTML = runeSvg(rune, undefined, 'rn-svg');
  // runeSvg draws in its ink; the slot's rune follows the text colour.
  el.querySelectorAll('[stroke]').forEach((n) => n.setAttribute('stroke', 'currentColor'));
  el.querySelectorAll('circle').forEach((n) => n.setAttribute('fill', 'currentColor'));
}

export class VitalsHud {
  #memo = new Map();
  #timers = new Set();
  #matchXpBase = '';
  #reducedNote = '';
  #pops = new Map();
  #popOrder = [];
  #slots = [];
  #sweep;
  #cool;
  #press;
  #swallowClick = false;
  #deadAt;
  #bannerDrawn = false;
  #expOpen = false;
  #lastRows = [];
  #clearAt = -Infinity;
  #listShown;
  #offs = [];
  toastSink = undefined;

  // `onSlot` (index) on a click, `onSlotMenu` (index) → whether a menu
  // opened; options: `keyLabels` () → the 14 slot key labels, `now` (),
  // `icons` (image, step) → a frame to draw, `art` the HUD art loader.
  constructor(onSlot = () => {}, onSlotMenu = () => false, options = {}) {
    this.onSlot = onSlot;
    this.onSlotMenu = onSlotMenu;
    this.keyLabels = options.keyLabels ?? (() => slotKeyLabels(keyBindings()));
    this.now = options.now ?? (() => performance.now());
    this.icons = options.icons;
    this.art = options.art ?? hudArt();
    this.funPops = new FunExpPops();
    this.#build();
    this.#offs.push(funPopsSetting.subscribe((on) => {
      if (!on) this.clearFunPops();
    }));
  }

  #build() {
    const el = (sel, attrs, ...kids) => dom(sel, attrs, ...kids);
    this.vignette = el('div.damage-vignette.hidden');
    this.bannerCanvas = el('canvas.dead-banner-art');
    this.banner = el('div.dead-banner.hidden', { 'data-source': 'none' }, this.bannerCanvas);
    this.ghostText = el('div.ghost-text');
    this.ghost = el('div.ghost-view.hidden', null, this.banner, this.ghostText);
    this.elysium = el('div.elysium-view.hidden');
    this.invuln = el('div.invuln-badge.hidden');
    this.crosshair = el('div.crosshair');
    this.hitMarkerEl = el('div.hit-marker.hidden');
    this.hitTextEl = el('div.hit-text.hidden');
    this.castBlockEl = el('div.cast-block.hidden', { role: 'status' });
    this.healNoteEl = el('div.heal-note.hidden');
    this.target = el('div.target-name');
    this.effects = el('div.effects.panel.hidden');
    this.toasts = el('div.toasts', { 'aria-live': 'polite' });
    this.poolMeterEl = el('div.pool-meter.hidden');
    this.orbCarryEl = el('div.orb-carry.hidden');
    this.sheet = el('div.sheet.panel.hidden');
    this.sitesEl = el('div.sites.hidden');

    this.bars = {};
    const barEls = bars.map((b) => {
      const lbl = el('span.lbl', null, b.label);
      const fill = el('div.fill');
      const num = el('span.num');
      const bar = el(`div.bar.${b.id}`, { title: b.label }, lbl, fill, num);
      this.bars[b.id] = { bar, fill, num, label: b.label };
      return bar;
    });
    this.expLvl = el('span.lvl');
    this.expFill = el('div.fill');
    this.expNum = el('span.num');
    this.expBar = el('div.expbar', { title: t.expTitle }, this.expLvl, this.expFill, this.expNum);
    this.matchXp = el('span.match-xp.hidden', { 'aria-hidden': 'true' });
    this.funNum = el('b.fun-xp-num');
    this.funPopsEl = el('span.fun-pops');
    this.funXp = el('span.fun-xp.hidden', { title: t.funTitle, 'aria-label': t.funTitle },
      el('span.fun-xp-lbl', null, `${t.funLabel}:`), ' ', this.funNum, ' ', el('span.fun-xp-tag', null, t.funTag), this.funPopsEl);
    this.expRow = el('div.exp-row', null, this.expBar, this.matchXp, this.funXp);
    this.vitalsEl = el('div.vitals', { title: t.blockTitle }, ...barEls, this.expRow);
    this.vitalsEl.addEventListener('click', () => this.vitalsEl.classList.toggle('numbers'));
    this.spellbar = el('div.spellbar');
    // The slots' width changes with the window and the HUD size: the names
    // are fitted again then.
    if (typeof ResizeObserver === 'function') {
      const watch = new ResizeObserver(() => this.#fitNames());
      watch.observe(this.spellbar);
      this.#offs.push(() => watch.disconnect());
    }
    this.bottom = el('div.bottom-hud', null, this.spellbar, this.vitalsEl);
    this.root = el('div.hud-layer', null,
      this.vignette, this.ghost, this.elysium, this.invuln, this.crosshair, this.hitMarkerEl, this.hitTextEl,
      this.castBlockEl, this.healNoteEl, this.target, this.effects, this.toasts, this.poolMeterEl, this.orbCarryEl,
      this.sheet, this.bottom);
  }

  // True (and remembered) when `value` differs from what `key` last showed.
  #changed(key, value) {
    if (this.#memo.has(key) && this.#memo.get(key) === value) return false;
    this.#memo.set(key, value);
    return true;
  }

  #later(fn, ms) {
    const id = setTimeout(() => {
      this.#timers.delete(id);
      fn();
    }, ms);
    this.#timers.add(id);
    return id;
  }

  #show(el, on) {
    el.classList.toggle('hidden', !on);
  }

  // ---- Vitals ----

  vitals(feed) {
    const v = barValues(feed);
    for (const b of bars) {
      const parts = this.bars[b.id];
      const value = v[b.id];
      if (this.#changed(`${b.id}.w`, value.width)) parts.fill.style.width = `${value.width}%`;
      if (this.#changed(`${b.id}.t`, value.text)) {
        parts.num.textContent = value.text;
        if (b.id !== 'ley') parts.bar.title = `${b.label}: ${value.text}`;
      }
      if (value.title !== undefined && this.#changed(`${b.id}.title`, value.title)) parts.bar.title = value.title;
    }
    if (this.#changed('hp.low', v.hp.low)) this.bars.hp.bar.classList.toggle('low', v.hp.low);
    if (this.#changed('sp.pool', v.sp.pool)) this.bars.sp.bar.classList.toggle('pool', v.sp.pool);
  }

  progress(level, experience, bandStart, bandEnd, atMax, realLevel = 0) {
    if (!this.#changed('progress', [level, experience, bandStart, bandEnd, atMax, realLevel].join('|'))) return;
    const p = progressView(level, experience, bandStart, bandEnd, atMax, realLevel);
    this.expFill.style.width = `${p.fill}%`;
    this.expLvl.textContent = p.level;
    this.expNum.textContent = p.number;
    this.expBar.title = p.title;
  }

  expNumbers(always) {
    if (this.#changed('expAlways', Boolean(always))) this.vitalsEl.classList.toggle('exp-always', Boolean(always));
  }

  matchExp(amount, title) {
    if (title !== undefined && title !== null && this.#changed('matchExp.title', title)) this.#matchXpTitle(title);
    const before = this.#memo.get('matchExp');
    if (!this.#changed('matchExp', amount ?? null)) return;
    if (amount === undefined || amount === null) {
      this.#show(this.matchXp, false);
      return;
    }
    this.#show(this.matchXp, true);
    this.matchXp.textContent = matchExpText(amount);
    if (title === undefined || title === null) this.#matchXpTitle(t.matchExpTitle(Number(amount).toLocaleString()));
    if (Number.isFinite(before) && amount > before) {
      this.matchXp.classList.remove('grow');
      void this.matchXp.offsetWidth;
      this.matchXp.classList.add('grow');
      this.#later(() => this.matchXp.classList.remove('grow'), TIMES.growMs);
    }
  }

  matchExpReduced(gap) {
    if (!this.#changed('matchExp.gap', gap)) return;
    const on = Number(gap) > 0;
    this.matchXp.classList.toggle('reduced', on);
    if (on) this.matchXp.dataset.gap = String(gap);
    else delete this.matchXp.dataset.gap;
    this.#reducedNote = on ? reductionLine(gap) : '';
    this.#matchXpTitle(this.#matchXpBase);
  }

  // The match experience's title, with the reduced-experience note under it
  // while a reduction is marked.
  #matchXpTitle(base) {
    this.#matchXpBase = base;
    this.matchXp.title = this.#reducedNote ? `${base}\n${this.#reducedNote}` : base;
  }

  funExp(total) {
    if (!this.#changed('funExp', total ?? null)) return;
    if (total === undefined || total === null) {
      this.#show(this.funXp, false);
      this.clearFunPops();
      return;
    }
    this.#show(this.funXp, true);
    this.funNum.textContent = funExpText(total);
  }

  // A gain of the fun experience: the total and, when the pops are on, a pop.
  funGain(amount, total, now = this.now()) {
    const changed = this.funPops.gain(amount, total, now);
    this.funExp(this.funPops.total);
    if (changed) this.funPop(changed.pop, changed.merged);
  }

  funPop(pop, merged) {
    if (!funPopsSetting.read()) return;
    let el = merged ? this.#pops.get(pop.id) : undefined;
    if (!el) {
      el = dom('span.fun-pop');
      el.style.setProperty('--fun-pop-x', `${funPopOffset(pop.id)}px`);
      this.funPopsEl.appendChild(el);
      this.#pops.set(pop.id, el);
      this.#popOrder.push(pop.id);
      while (this.#popOrder.length > FUN_POPS.max) {
        const old = this.#popOrder.shift();
        this.#pops.get(old)?.remove();
        this.#pops.delete(old);
      }
    }
    el.textContent = pop.text;
    el.classList.remove('on');
    void el.offsetWidth;
    el.classList.add('on');
    this.#later(() => {
      if (this.#pops.get(pop.id) !== el) return;
      el.remove();
      this.#pops.delete(pop.id);
      this.#popOrder = this.#popOrder.filter((id) => id !== pop.id);
    }, FUN_POPS.showMs);
  }

  clearFunPops() {
    this.funPops.clear();
    for (const el of this.#pops.values()) el.remove();
    this.#pops.clear();
    this.#popOrder = [];
  }

  // ---- The spell bar ----

  spellBar(slots, selected, fraction = 0, delay = 0) {
    const sig = slotSignature(this.keyLabels(), slots, selected);
    if (this.#changed('spellbar', sig)) this.#rebuild(slots, selected);
    this.#sweepTo(selected, fraction, delay);
  }

  get rebuilds() {
    return this.#memo.get('spellbar.n') ?? 0;
  }

  #rebuild(slots, selected) {
    this.#memo.set('spellbar.n', this.rebuilds + 1);
    this.#cool?.remove();
    this.#cool = undefined;
    this.#sweep = undefined;
    const labels = this.keyLabels();
    this.spellbar.replaceChildren();
    this.spellbar.style.gridTemplateColumns = `repeat(${Math.max(1, slots.length)}, 1fr)`;
    this.#slots = slots.map((slot, i) => {
      const cls = ['div'];
      if (i === selected) cls.push('selected');
      if (!slot) cls.push('empty');
      else {
        if (!slot.usable) cls.push('unusable');
        cls.push(`k-${slot.kind}`);
      }
      const key = dom('span.key', null, labels[i] ?? '');
      const kids = [];
      if (slot) {
        const rune = dom('span.rn');
        rune.style.setProperty('--school-c', listColour(slot.school));
        runeMarkup(rune, runeAlphabet[slotRune(slot.spellId)]);
        const { base, rank } = splitRank(slot.name);
        const name = dom('span.nm', null, dom('span.nm-base', null, base), rank ? dom('span.nm-rank', null, rank) : null);
        kids.push(rune, key, name, dom('span.cost', null, slotCost(slot)));
      } else {
        kids.push(key);
      }
      const el = dom(cls.join('.'), { title: slotTitle(slot), 'data-slot': String(i) }, ...kids);
      el.addEventListener('click', (e) => {
        if (this.#swallowClick) {
          this.#swallowClick = false;
          e.preventDefault();
          e.stopPropagation();
          return;
        }
        this.onSlot(i);
      });
      if (slot) this.#menuEvents(el, i);
      this.spellbar.appendChild(el);
      return el;
    });
    this.#fitNames();
  }

  // A name breaks only between its words: a word wider than its slot
  // shrinks the name's letters (down to a floor) rather than being split or
  // cut.
  #fitNames() {
    for (const name of this.spellbar.querySelectorAll('.nm')) {
      name.style.removeProperty('font-size');
      let scale = 1;
      while (name.scrollWidth > name.clientWidth + 0.5 && scale > SLOT_NAME.least) {
        scale -= SLOT_NAME.step;
        name.style.fontSize = `${(SLOT_NAME.em * scale).toFixed(3)}em`;
      }
    }
  }

  #menuEvents(el, i) {
    el.addEventListener('contextmenu', (e) => {
      if (this.onSlotMenu(i)) e.preventDefault();
    });
    const cancel = () => {
      if (this.#press) clearTimeout(this.#press);
      this.#press = undefined;
    };
    el.addEventListener('pointerdown', (e) => {
      if (e.pointerType !== 'touch' && e.pointerType !== 'pen') return;
      cancel();
      this.#swallowClick = false;
      this.#press = setTimeout(() => {
        this.#press = undefined;
        if (this.onSlotMenu(i)) this.#swallowClick = true;
      }, TIMES.slotPressMs);
    });
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) el.addEventListener(type, cancel);
  }

  #sweepTo(selected, fraction, delay) {
    const slot = this.#slots[selected];
    if (!(fraction > 0) || !slot) {
      this.#cool?.remove();
      this.#cool = undefined;
      this.#sweep = undefined;
      return;
    }
    if (!this.#cool) this.#cool = dom('div.cool');
    if (this.#cool.parentElement !== slot) {
      slot.appendChild(this.#cool);
      this.#sweep = undefined;
    }
    const f = Math.min(1, fraction);
    if (!(delay > 0) || typeof this.#cool.animate !== 'function') {
      this.#sweep?.animation?.cancel();
      this.#sweep = undefined;
      this.#cool.style.transform = `scaleX(${f})`;
      return;
    }
    const now = this.now();
    const end = now + f * delay;
    if (!sweepRestarts(this.#sweep, delay, end, TIMES.sweepSlackMs)) return;
    this.#sweep?.animation?.cancel();
    const animation = this.#cool.animate([{ transform: `scaleX(${f})` }, { transform: 'scaleX(0)' }], {
      duration: Math.max(1, f * delay), easing: 'linear', fill: 'forwards',
    });
    this.#sweep = { delay, end, animation, started: (this.#sweep?.started ?? 0) + 1 };
  }

  // How many sweeps have started since the overlay was placed (for tests of
  // the restart rule).
  get sweepRuns() {
    return this.#sweep?.started ?? 0;
  }

  spellBarWild(wild, flash) {
    if (this.#changed('wild', Boolean(wild))) this.spellbar.classList.toggle('wild', Boolean(wild));
    const flashing = Boolean(wild && flash);
    if (this.#changed('wildFlash', flashing)) this.spellbar.classList.toggle('wild-flash', flashing);
  }

  // ---- Target, crosshair, lines ----

  targetName(text, cls) {
    const value = text ?? '';
    if (this.#changed('target', value)) this.target.textContent = value;
    if (this.#changed('target.cls', cls ?? '')) this.target.className = ['target-name', cls].filter(Boolean).join(' ');
  }

  crosshairAlly(ally) {
    if (this.#changed('ally', Boolean(ally))) this.crosshair.classList.toggle('ally', Boolean(ally));
  }

  castBlock(text) {
    const value = text ?? '';
    if (!this.#changed('castBlock', value)) return;
    this.castBlockEl.textContent = value;
    this.#show(this.castBlockEl, Boolean(value));
    this.crosshair.classList.toggle('blocked', Boolean(value));
  }

  invulnerable(on, god = false) {
    const state = on ? (god ? 'god' : 'inv') : '';
    if (!this.#changed('invuln', state)) return;
    this.#show(this.invuln, Boolean(on));
    this.invuln.textContent = on ? (god ? t.god : t.invulnerable) : '';
    this.invuln.title = on ? (god ? t.godTitle : t.invulnerableTitle) : '';
  }

  // ---- Ghost, banner, Elysium ----

  ghostView(dead, text) {
    const body = this.root.ownerDocument.body;
    if (this.#changed('dead', Boolean(dead))) {
      this.#show(this.ghost, Boolean(dead));
      body.classList.toggle('ghost', Boolean(dead));
      if (dead) this.#bannerStart();
      else {
        this.#deadAt = undefined;
        this.#show(this.banner, false);
      }
    }
    const lines = dead ? (Array.isArray(text) ? text.join('\n') : String(text ?? '')) : '';
    if (this.#changed('ghost.text', lines)) setLines(this.ghostText, lines);
  }

  #bannerStart() {
    this.#deadAt = this.now();
    this.banner.classList.remove('settled');
    const at = this.#deadAt;
    this.#later(() => {
      if (this.#deadAt === at) this.banner.classList.add('settled');
    }, TIMES.bannerSettleMs);
    if (this.#bannerDrawn) {
      this.#show(this.banner, true);
      return;
    }
    this.art.image(DEAD_BANNER.manifest, DEAD_BANNER.large, DEAD_BANNER.limit).then((image) => {
      if (!image) return;
      this.bannerCanvas.width = image.width;
      this.bannerCanvas.height = image.height;
      this.bannerCanvas.getContext('2d')?.drawImage(image, 0, 0);
      this.#bannerDrawn = true;
      this.banner.dataset.source = 'art';
      if (this.#deadAt !== undefined) this.#show(this.banner, true);
    }).catch(() => {
      this.banner.dataset.source = 'none';
    });
  }

  elysiumView(text) {
    const value = text ? (Array.isArray(text) ? text.join('\n') : String(text)) : '';
    if (!this.#changed('elysium', value)) return;
    this.#show(this.elysium, Boolean(value));
    setLines(this.elysium, value);
  }

  // ---- Toasts and the heal note ----

  toast(text, cls) {
    if (this.toastSink && this.toastSink(text, cls)) return;
    const el = dom(cls ? `div.vq-toast.${cls}` : 'div.vq-toast', null, String(text ?? ''));
    this.toasts.appendChild(el);
    this.#later(() => el.remove(), TIMES.toastMs);
  }

  healNote(text, cls, ms = TIMES.healNoteMs) {
    const el = this.healNoteEl;
    el.textContent = String(text ?? '');
    el.className = ['heal-note', cls].filter(Boolean).join(' ');
    void el.offsetWidth;
    el.classList.add('show');
    if (this.healTimer) clearTimeout(this.healTimer);
    this.healTimer = this.#later(() => el.classList.add('hidden'), ms);
  }

  // ---- The effect list ----

  #timeOf(row) {
    if (row.xp) return longLeft(row.remainingMs);
    if (row.status) return shortLeft(row.remainingMs);
    return secondsLeft(row.remainingMs);
  }

  effectList(rows) {
    this.#lastRows = rows;
    const key = effectsKey(this.#expOpen, rows, (r) => this.#timeOf(r));
    if (this.#changed('effects', key)) this.#drawEffects(rows);
    this.#drawIcons();
    this.#keepClear();
  }

  #drawEffects(rows) {
    const out = [];
    for (const row of rows) {
      const time = this.#timeOf(row);
      if (row.xp) {
        const button = dom('button.eff.eff-xp-row', {
          type: 'button', title: row.xp.title, 'aria-label': row.xp.title, 'aria-expanded': this.#expOpen ? 'true' : 'false',
        }, dom('span.eff-xp', null, t.xpMark), dom('span.eff-name', null, row.name), dom('span.eff-time', null, time));
        button.addEventListener('click', () => {
          this.#expOpen = !this.#expOpen;
          this.effectList(this.#lastRows);
        });
        out.push(dom('div.eff.eff-xp-row', null, button));
        if (this.#expOpen) out.push(dom('div.eff-xp-more', null, row.xp.title));
      } else if (row.status) {
        const icon = row.status.srcset
          ? dom('img.eff-icon.eff-status-icon', { width: ICON_SIZE, height: ICON_SIZE, srcset: row.status.srcset, alt: '' })
          : dom('span.eff-icon.eff-status-glyph', { 'aria-hidden': 'true' }, t.statusGlyph);
        out.push(dom(row.status.alert ? 'div.eff.eff-status.eff-alert' : 'div.eff.eff-status', { title: row.status.help || undefined },
          icon, dom('span.eff-name', null, row.name), dom('span.eff-time', null, time)));
      } else if (row.own) {
        const list = druidListOf(row.own);
        const rune = dom('span.eff-buff-img.eff-buff-rune');
        rune.style.color = listColour(list);
        rune.style.setProperty('--school-c', listColour(list));
        runeMarkup(rune, listRune(list));
        if (row.hp !== undefined) {
          const fill = dom('span.fill');
          const p = Math.min(100, Math.max(3, Math.round(row.hp)));
          fill.style.width = `${p}%`;
          fill.style.background = healthColour(row.hp);
          rune.appendChild(dom('span.eff-buff-hp', null, fill));
        }
        out.push(dom(row.hp !== undefined ? 'div.eff.eff-buff.eff-companion' : 'div.eff.eff-buff', { 'data-own': String(row.own), title: row.name },
          rune, dom('span.eff-name', null, row.name), dom('span.eff-time', null, time)));
      } else {
        const canvas = dom(row.image === undefined ? 'canvas.eff-icon.none' : 'canvas.eff-icon', { width: ICON_SIZE, height: ICON_SIZE });
        canvas.effImage = row.image;
        canvas.effStep = row.step ?? 0;
        out.push(dom('div.eff', null, canvas, dom('span.eff-name', null, row.name), dom('span.eff-time', null, time)));
      }
    }
    this.effects.replaceChildren(...out);
    this.#show(this.effects, rows.length > 0);
  }

  #drawIcons() {
    if (typeof this.icons !== 'function') return;
    for (const canvas of this.effects.querySelectorAll('canvas.eff-icon')) {
      if (canvas.effImage === undefined) continue;
      const frame = this.icons(canvas.effImage, canvas.effStep);
      if (!frame) continue;
      if (canvas.width !== frame.width) canvas.width = frame.width;
      if (canvas.height !== frame.height) canvas.height = frame.height;
      const ctx = canvas.getContext('2d');
      ctx?.clearRect(0, 0, canvas.width, canvas.height);
      ctx?.drawImage(frame, 0, 0);
    }
  }

  // Keeps the panel clear of the player list when both show and overlap.
  #keepClear() {
    const doc = this.root.ownerDocument;
    const list = doc.getElementById('hud-players');
    const listShown = Boolean(list && !list.classList.contains('hidden') && list.offsetParent !== null);
    const now = this.now();
    if (listShown === this.#listShown && now - this.#clearAt < TIMES.clearOfListMs) return;
    this.#listShown = listShown;
    this.#clearAt = now;
    const panelShown = !this.effects.classList.contains('hidden');
    this.effects.style.removeProperty('right');
    if (!panelShown || !listShown) return;
    const a = this.effects.getBoundingClientRect();
    const b = list.getBoundingClientRect();
    const overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    if (overlap) this.effects.style.right = `${toHudPixels(doc.defaultView.innerWidth - b.left + PLAYER_LIST_GAP)}px`;
  }

  dispose() {
    for (const id of this.#timers) clearTimeout(id);
    this.#timers.clear();
    if (this.#press) clearTimeout(this.#press);
    for (const off of this.#offs.splice(0)) off();
    this.root.ownerDocument.body.classList.remove('ghost');
    this.root.remove();
  }
}

// The pool meter, the shrines panel and the orb line.
Object.assign(VitalsHud.prototype, siteViewMethods);
