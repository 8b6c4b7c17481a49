// The vitals layer's objective pieces: the pool meter (the pool or shrine the
// player stands at), the shrines panel (shrines, pools held, orbs) and the
// orb line. Each redraws only when its view changes. `siteViewMethods` are
// installed on the `VitalsHud`, whose elements `poolMeterEl`, `sitesEl` and
// `orbCarryEl` they fill; `sitesShowing` tells whether the panel lists
// shrines.

import { dom } from '../../ui/dom.js';
import { fullName } from '../../../../engine/src/game/matches/ordersTable.js';
import { poolMeterParts } from './poolMeter.js';
import { sitesTexts as T } from './poolMeterTable.js';

const FULL = 100;

function lines(el, text) {
  const parts = String(text ?? '').split('\n');
  el.replaceChildren();
  parts.forEach((line, i) => {
    if (i) el.append(dom('br'));
    el.append(line);
  });
}

function sized(el, percent) {
  el.style.width = `${percent}%`;
  return el;
}

function shrineWord(s) {
  if (s.kind === 'closed') return T.closed;
  if (s.kind === 'indestructible') return T.indestructible;
  if (s.bias >= FULL) return T.undamaged;
  if (s.bias > 0) return T.damaged;
  return T.destroyed;
}

// The shrines panel's content for a sites view (and an orbs view).
export function sitesChildren(view, orbs) {
  const out = [dom('div.sites-head', null, dom('b', null, T.head))];
  const my = view?.myTeam ?? orbs?.myTeam ?? 0;
  for (const s of view?.shrines ?? []) {
    const normal = s.kind === 'normal';
    const order = fullName(s.team);
    const word = shrineWord(s);
    const cls = normal ? (s.bias <= 0 ? '.fallen' : '') : '.muted';
    const width = normal ? Math.max(0, Math.min(100, s.bias)) : s.kind === 'indestructible' ? 100 : 0;
    const shown = normal && s.bias > 0 && s.bias < FULL ? `${s.bias}%` : word;
    out.push(dom(`div.site${cls}`, { title: T.title(order, word, normal ? s.bias : undefined) },
      dom(`span.t${s.team}`, null, order + (s.team === my ? T.yours : '')),
      dom('span.site-bar', null, sized(dom(`span.site-fill.f${s.team}`), width)),
      dom('span.site-word', null, shown)));
  }
  const pools = view?.pools;
  if (pools && pools.some((n) => n > 0)) {
    const row = dom('div.site-pools', { title: T.poolsTitle }, dom('b', null, T.pools));
    for (let team = 1; team <= 3; team++) {
      const shrine = view.shrines?.find((s) => s.team === team);
      if (!(shrine && shrine.kind !== 'closed') && !(pools[team] > 0)) continue;
      row.append(' ', dom(`span.t${team}`, null, T.poolCount(fullName(team), pools[team] ?? 0)));
    }
    row.append(' ', dom('span.t0', null, T.neutral(pools[0] ?? 0)));
    out.push(row);
  }
  if (orbs?.orbs?.length) {
    out.push(dom('div.sites-head.orbs-head', { title: T.orbsTitle }, dom('b', null, T.orbs)));
    for (const o of orbs.orbs) {
      const order = fullName(o.team);
      out.push(dom(`div.orb-row.os${o.state}`, { title: T.orbTitle(order, o.words, o.captures ?? 0) },
        dom(`span.t${o.team}`, null, T.orbName(order)),
        dom('span.orb-words', null, o.words),
        dom('span.orb-caps', null, T.caps(o.captures ?? 0))));
    }
  }
  return out;
}

export const siteViewMethods = {
  // `view`: a PoolMeterView, or nothing to hide the meter.
  poolMeter(view) {
    const el = this.poolMeterEl;
    const key = view ? JSON.stringify(view) : '';
    if (el.dataset.shown === key) return;
    el.dataset.shown = key;
    if (!view) {
      el.className = 'pool-meter hidden';
      el.replaceChildren();
      return;
    }
    const p = poolMeterParts(view);
    el.className = p.cls;
    const pace = dom('span.pm-pace', null, p.pace);
    pace.classList.toggle('hidden', !p.pace);
    const note = dom('div.pm-note');
    lines(note, p.note);
    el.replaceChildren(
      dom('div.pm-head', null, dom('span.pm-name', null, p.name), dom('span.pm-pct', null, p.pct), pace),
      dom('div.pm-bar', null, sized(dom('div.pm-fill'), p.fill)),
      note,
    );
    el.title = p.title;
  },

  // `view`: a SitesView (or an OrbsView alone), or nothing; `orbs` the
  // OrbsView under the capture-the-orb rule. Also draws the orb line.
  sites(view, orbs) {
    const key = JSON.stringify([view ?? null, orbs ?? null]);
    if (this.sitesEl.dataset.shown !== key) {
      this.sitesEl.dataset.shown = key;
      const any = Boolean(view?.shrines?.length || view?.pools?.some?.((n) => n > 0) || orbs?.orbs?.length);
      this.sitesShowing = Boolean(view?.shrines?.length);
      this.sitesEl.classList.toggle('hidden', !any);
      this.sitesEl.replaceChildren(...(any ? sitesChildren(view, orbs) : []));
    }
    this.orbCarry(orbs);
  },

  // The panel's form in the match-info layout: "full", "slim" (the shrines
  // as bare bars) or "hidden".
  sitesForm(form) {
    this.sitesEl.classList.toggle('slim', form === 'slim');
    this.sitesEl.classList.toggle('off', form === 'hidden');
  },

  // The line of the orb the player carries, hidden when none.
  orbCarry(orbs) {
    const el = this.orbCarryEl;
    const team = orbs?.carrying ?? 0;
    const key = String(team);
    if (el.dataset.shown === key) return;
    el.dataset.shown = key;
    if (!(team > 0)) {
      el.className = 'orb-carry hidden';
      el.textContent = '';
      return;
    }
    el.className = `orb-carry pm-t${team}`;
    el.textContent = T.carry(fullName(team));
  },
};
