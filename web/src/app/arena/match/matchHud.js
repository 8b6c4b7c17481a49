// The match status box at the top of the arena screen and the placement of
// floating boxes under the top column. The box draws a `MatchView` (see
// matchStatus.js) in one of its pill forms; nothing here decides what the
// match is doing. Every text goes in as text.

import { dom } from '../../ui/dom.js';
import { orderNames } from '../../../../engine/src/game/matches/ordersTable.js';
import { compactLine, effectTag } from './matchStatus.js';
import { MATCH_TIMES, matchHudTexts as T } from './matchStatusTable.js';

const orderName = (team) => orderNames[team] ?? orderNames[0];
const FINALE = 'FINALE:';
const BODY_CLASSES = ['mh-on', 'mh-god', 'mh-fx', 'mh-open'];

const shortGuard = (text) => String(text).replace('Shrines protected', 'Protected');

function effectTitle(line) {
  if (line.startsWith(FINALE)) return T.finaleTitle;
  if (line.startsWith('Event:')) return T.eventLineTitle;
  return T.adminTitle;
}

function pip(p) {
  return dom('span.mh-pip', { class: [p.team > 0 ? `t${p.team}` : '', p.down ? 'down' : ''].join(' ').trim() || undefined, title: `${orderName(p.team)} ${p.text}` }, p.text);
}

function tags(lines) {
  return lines.map((line) => {
    const tag = effectTag(line);
    return dom('span.mh-tag', { class: tag.cls || undefined, title: tag.title }, tag.glyph);
  });
}

export class MatchHud {
  #last;
  #expandedUntil = 0;
  #args;

  // `now` gives the time for the compact box's expansion; `body` the element
  // that carries the status classes.
  constructor({ now = () => performance.now(), body = globalThis.document.body } = {}) {
    this.now = now;
    this.body = body;
    this.root = dom('div.match-hud.hidden', { role: 'status', onclick: () => this.#toggle() });
  }

  get expanded() {
    return this.now() < this.#expandedUntil;
  }

  #toggle() {
    const compact = this.#args?.[6] || this.#args?.[7]?.pill === 'line';
    if (!compact) return;
    this.#expandedUntil = this.expanded ? 0 : this.now() + MATCH_TIMES.expandMs;
    this.#last = undefined;
    if (this.#args) this.render(...this.#args);
  }

  // options: {pill ('full', 'folded', 'line', 'minimal'), score, minimal
  // (a minimal line), alert (text)}.
  render(view, show, god, event, effects, boss, compact, options = {}) {
    this.#args = [view, show, god, event, effects, boss, compact, options];
    const shown = Boolean(view) && Boolean(show);
    const pill = shown ? options.pill ?? 'full' : 'full';
    const expanded = this.expanded;
    const folded = compact && !expanded;
    let lines = [...(effects ?? [])].map(String);
    let ev = event || '';
    let bossShown = boss && boss.maxHp > 0 ? boss : undefined;
    let tagLines = [];
    if (folded) {
      ev = '';
      tagLines = lines.filter((l) => !l.startsWith(FINALE));
      lines = lines.filter((l) => l.startsWith(FINALE));
    }
    if (pill === 'minimal') {
      ev = '';
      lines = [];
      tagLines = [];
      bossShown = undefined;
    }
    const visible = shown || Boolean(god) || Boolean(ev) || lines.length > 0 || tagLines.length > 0 || Boolean(bossShown);
    this.root.classList.toggle('hidden', !visible);
    const body = this.body;
    body?.classList.toggle('mh-on', shown);
    body?.classList.toggle('mh-god', Boolean(god));
    body?.classList.toggle('mh-fx', visible && (lines.length > 0 || tagLines.length > 0 || Boolean(bossShown)));
    body?.classList.toggle('mh-open', visible && expanded);
    if (!visible) {
      this.#last = undefined;
      return;
    }
    const key = JSON.stringify([view, shown, god, ev, lines, tagLines, bossShown, compact, expanded, options]);
    if (key === this.#last) return;
    this.#last = key;

    const cls = ['match-hud'];
    const isFolded = pill === 'folded';
    if (shown && !isFolded) {
      cls.push(`mh-${view.phase}`);
      if (view.urgent) cls.push('urgent');
    } else if (!shown) {
      cls.push('mh-godonly');
    }
    if (god) cls.push('mh-godarena');
    if (shown && view.guard) cls.push('mh-protected');
    if (shown && (compact || pill === 'line')) cls.push('mh-compact');
    if (expanded) cls.push('mh-expanded');
    if (isFolded) cls.push('mh-folded');
    if (pill === 'minimal') cls.push('mh-minimal');
    if (pill === 'line' || pill === 'minimal') cls.push('mh-line1');
    if (options.alert) cls.push('mh-alerting');
    this.root.className = cls.join(' ');
    this.root.title = [shown ? view.detail : '', god?.line ?? '', god?.notice ?? ''].filter(Boolean).join('\n');

    const parts = shown ? this.#status(view, pill, folded, tagLines, options) : [];
    if (ev) parts.push(dom('div.mh-event', { title: T.eventTitle }, ev));
    for (const line of lines) parts.push(dom('div.mh-fxline', { title: effectTitle(line) }, line));
    if (!shown && tagLines.length) parts.push(dom('div.mh-line', {}, tags(tagLines)));
    if (bossShown) parts.push(bossMeter(bossShown));
    if (god) parts.push(godNotice(god));
    this.root.replaceChildren(...parts);
  }

  #status(view, pill, folded, tagLines, options) {
    if (pill === 'minimal') {
      const m = options.minimal ?? { clock: view.clock ?? '', status: '', team: 0, urgent: view.urgent };
      const status = options.alert
        ? dom('span.mh-alert', { role: 'alert' }, options.alert)
        : dom('span.mh-status', { class: m.team > 0 ? `t${m.team}` : undefined }, m.status);
      return [dom('div.mh-line', {}, dom('span.mh-clock', { class: m.urgent ? 'urgent' : undefined }, m.clock), ' ', status)];
    }
    if (pill === 'folded') {
      const bits = [];
      if (options.alert) bits.push(dom('span.mh-alert', { role: 'alert' }, options.alert));
      else if (view.guard) bits.push(dom('span.mh-guard', { title: T.guardTitle }, shortGuard(view.guard)));
      if (folded) bits.push(...tags(tagLines));
      return bits.length ? [dom('div.mh-line', {}, bits)] : [];
    }
    if (pill === 'line' || folded) {
      const c = compactLine(view);
      const bits = [];
      if (c.head) bits.push(dom('span.mh-head', { class: view.team > 0 ? `t${view.team}` : undefined }, c.head));
      if (c.clock) bits.push(dom('span.mh-clock', { class: view.urgent ? 'urgent' : undefined }, c.clock));
      if (view.guard) bits.push(dom('span.mh-guard', { title: T.guardTitle }, shortGuard(view.guard)));
      if (options.alert) bits.push(dom('span.mh-alert', { role: 'alert' }, options.alert));
      const pips = pill !== 'line' || options.score ? c.pips : [];
      bits.push(...pips.map(pip));
      if (folded) bits.push(...tags(tagLines));
      if (!c.head && !c.clock && !pips.length) bits.unshift(dom('span.mh-head', {}, view.headline));
      return [dom('div.mh-line', {}, bits)];
    }
    const out = [dom('div.mh-headline', { class: view.team > 0 ? `t${view.team}` : undefined },
      dom('span.mh-title', {}, view.headline), view.clock ? dom('span.mh-clock', { class: view.urgent ? 'urgent' : undefined }, view.clock) : '')];
    if (options.score !== false && view.score?.length) {
      out.push(dom('div.mh-score', {}, dom('span.mh-label', {}, view.scoreLabel ?? ''), view.score.map(pip)));
    }
    if (view.guard) out.push(dom('div.mh-guard', { title: T.guardTitle }, view.guard));
    if (options.alert) out.push(dom('div.mh-alert', { role: 'alert' }, options.alert));
    if (view.rotation) out.push(dom('div.mh-rotation', {}, view.rotation));
    return out;
  }

  dispose() {
    this.root.remove();
    for (const c of BODY_CLASSES) this.body?.classList.remove(c);
  }
}

function bossMeter(boss) {
  const pct = Math.min(100, Math.max(0, (boss.hp / boss.maxHp) * 100));
  const label = T.bossLabel(boss.name ?? '');
  return dom('div.mh-boss', { role: 'meter', 'aria-label': label, 'aria-valuemin': '0', 'aria-valuemax': String(boss.maxHp), 'aria-valuenow': String(Math.ceil(boss.hp)) },
    dom('span.mh-boss-name', {}, label),
    dom('span.mh-boss-bar', {}, dom('span.mh-boss-fill', { style: `width:${pct.toFixed(1)}%` })),
    dom('span.mh-boss-value', {}, T.bossValue(Math.ceil(boss.hp), boss.maxHp)));
}

// god: the Arch Magus state {level, uncounted, protected, line, notice}.
function godNotice(god) {
  const parts = [dom('div.mh-god-line', {}, god.line)];
  if (god.uncounted) parts.push(dom('div.mh-god-note', {}, T.godUncounted));
  if (god.protected) parts.push(dom('div.mh-god-note.warn', {}, T.godWarn, T.godProtected));
  return dom('div.mh-god', {}, parts);
}
