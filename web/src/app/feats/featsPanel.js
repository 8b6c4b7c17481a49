// The feats panel: a character's feats, one's own by slot or any player's by
// name, in the three views and three tile sizes, with a join strip for
// another player. Only one is open at a time.
import { dom, clear } from '../ui/dom.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { onePanel, panelHandle } from '../ui/dialogs/onePanel.js';
import { progressBar } from '../ui/progressBar.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { tierColour } from '../../../engine/src/feats/featIcon.js';
import {
  accountSummary, characterSummary, emptyFeatsText, featCounts, featEarnedText, featGroups, featItems, featProgressText, featView,
  featsGuildCard, isArchMagusAnswer, loadFeatView, saveFeatView,
} from './featViews.js';
import { featFilters, featSizes, featTexts as T } from './featViewsTable.js';
import { joinStrip } from './joinStrip.js';
import { accountLine, accountSentence } from '../character/accountTexts.js';

function iconOf(icons, item, px) {
  if (!icons) return dom('span.feat-icon.placeholder', { class: `tier-${item.tier}`, style: `width:${px}px;height:${px}px` });
  const ratio = Math.min(2, globalThis.devicePixelRatio || 1);
  const canvas = icons.icon(item.icon, item.tier, Math.round(px * ratio), !item.earned);
  const el = canvas.cloneNode ? canvas.cloneNode(false) : canvas;
  if (el.getContext && canvas.width) el.getContext('2d').drawImage(canvas, 0, 0);
  el.classList?.add('feat-icon');
  el.style.width = `${px}px`;
  el.style.height = `${px}px`;
  return el;
}

function smallTile(item, icons) {
  const title = item.secret
    ? T.hiddenFeat
    : `${item.name} (${item.tierName}): ${item.description} - ${item.earned ? featEarnedText(item) : featProgressText(item)}`;
  return dom('div.feat-tile', { class: item.earned ? 'earned' : undefined, title },
    iconOf(icons, item, 30), dom('span.feat-name', null, item.name),
    !item.earned && !item.secret ? [progressBar(item.progress, { label: item.name }), dom('span.feat-progress', null, featProgressText(item))]
      : item.earned ? dom('span.feat-state', null, T.earned) : null);
}

function rowItem(item, icons, large) {
  // The theme's own tier ink, readable on its panels; the feat's own colour
  // where the theme has none.
  const tier = dom('span.feat-tier', null, item.tierName);
  tier.style.color = `var(--vq-feat-tier-${item.tier}, ${tierColour(item.tier)})`;
  return dom(large ? 'div.feat-card' : 'div.feat-row', { class: item.earned ? 'earned' : undefined },
    iconOf(icons, item, large ? 60 : 40),
    dom('div.feat-text', null,
      dom('p', null, dom('b.feat-name', null, item.name), ' ', tier, item.account ? T.accountTag : '', large ? ` · ${item.categoryLabel}` : ''),
      dom('p.feat-description', null, item.description),
      item.earned
        ? dom('p.feat-date', null, featEarnedText(item), item.manual ? T.manual : '', item.off ? T.off : '')
        : item.secret ? null : dom('p.feat-progress', null, progressBar(item.progress, { label: item.name }), ` ${featProgressText(item)}`)));
}

// Asking while one is open does nothing.
const one = onePanel(featsPanel, { again: 'refuse' });

// who: {slot} or {name}; icons: the feat icon cache or nothing; join
// (close) gives the join source; onClose.
export function FeatsPanel(client, options = {}) {
  return one.open(client, options);
}

function featsPanel(release, client, options) {
  const { who = {}, icons } = options;
  let view = loadFeatView();
  let answer = null;
  let items = [];

  const heading = dom('h2', null, T.heading);
  const status = dom('p.feats-status', { role: 'status' }, T.loading);
  const guildCard = dom('p.feats-guild', { hidden: true });
  const accountCard = dom('p.feats-account', { hidden: true });
  const body = dom('div.feats-body');
  const filterTabs = featFilters.map((f) => dom('button.feats-filter', {
    type: 'button', role: 'radio', 'data-filter': f.id, onclick: () => setView({ filter: f.id }),
  }, f.label));
  const sizeTabs = featSizes.map((s) => dom('button.feats-size', {
    type: 'button', role: 'radio', 'data-size': s.id, title: s.title, onclick: () => setView({ size: s.id }),
  }, s.label));
  const closeButton = dom('button.feats-close', { type: 'button', onclick: () => panel.close() }, T.close);
  let strip = null;
  const panel = openModalPanel({
    className: 'feats-panel',
    label: T.heading,
    onClose: () => {
      strip?.stop?.();
      stopIcons?.();
      release();
      options.onClose?.();
    },
  });
  if (options.join) strip = joinStrip(options.join(() => panel.close()), { painted: options.painted });
  // The strip only when there is one: append() would write null as text.
  panel.box.append(heading, status, guildCard, accountCard, ...(strip ? [strip] : []),
    dom('div.feats-filters', { role: 'radiogroup', 'aria-label': T.filterGroup }, filterTabs),
    dom('div.feats-sizes', { role: 'radiogroup', 'aria-label': T.sizeGroup }, sizeTabs),
    body, dom('div.feats-foot', null, closeButton));

  function setView(change) {
    view = { ...view, ...change };
    saveFeatView(view);
    draw();
  }

  function draw() {
    const counts = featCounts(items);
    for (const b of filterTabs) {
      const on = b.dataset.filter === view.filter;
      b.setAttribute('aria-checked', on ? 'true' : 'false');
      b.classList.toggle('selected', on);
      const f = featFilters.find((x) => x.id === b.dataset.filter);
      // An Arch Magus has no feats to count.
      if (answer && !isArchMagusAnswer(answer)) b.title = `${f.label}: ${counts[f.id]}`;
    }
    for (const b of sizeTabs) {
      const on = b.dataset.size === view.size;
      b.setAttribute('aria-checked', on ? 'true' : 'false');
      b.classList.toggle('selected', on);
    }
    clear(body);
    body.className = `feats-body size-${view.size}`;
    if (!answer) return;
    if (isArchMagusAnswer(answer)) {
      body.append(dom('p.feats-empty', null, T.archMagus));
      return;
    }
    const show = (list) => (view.size === 's'
      ? dom('div.feat-grid', null, list.map((i) => smallTile(i, icons)))
      : dom('div.feat-list', null, list.map((i) => rowItem(i, icons, view.size === 'l'))));
    if (view.filter === 'all') {
      for (const g of featGroups(items)) body.append(dom('h3.feat-category', null, `${g.label} ${g.earned} / ${g.total}`), show(g.items));
      if (!items.length) body.append(dom('p.feats-empty', null, emptyFeatsText('all')));
      return;
    }
    const list = featView(items, view.filter);
    body.append(list.length ? show(list) : dom('p.feats-empty', null, emptyFeatsText(view.filter)));
  }

  const stopIcons = icons?.onReady?.(() => {
    if (panel.open) draw();
  });

  panel.box.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    e.preventDefault();
    const at = featFilters.findIndex((f) => f.id === view.filter);
    const by = e.key === 'ArrowRight' ? 1 : -1;
    setView({ filter: featFilters[(at + by + featFilters.length) % featFilters.length].id });
  });

  draw();
  closeButton.focus();
  const byName = who.name !== undefined;
  client.feats(byName ? { name: who.name } : { slot: who.slot }).then((got) => {
    if (!panel.open) return;
    answer = got;
    items = featItems(got);
    heading.textContent = T.headingOf(got.name);
    const cls = classById(got.class)?.name ?? '';
    const account = accountSummary(got);
    status.textContent = T.status(got.level, cls, isArchMagusAnswer(got) ? T.noFeats : characterSummary(items)) + (account ? ` · ${account}` : '');
    const card = featsGuildCard(got.name, client.guildInfo, (name) => client.guildOf(name));
    if (card) {
      guildCard.replaceChildren(dom('span.feats-guild-name', null, card.guild));
      if (card.mate) guildCard.append(dom('br'), dom('span.feats-guild-mate', null, card.mate));
      guildCard.hidden = false;
    }
    if (byName && client.accountShare?.known && client.accountCard) {
      client.accountCard(got.name).then((card) => {
        if (!panel.open || !card?.account) return;
        accountCard.textContent = accountLine(card);
        accountCard.title = accountSentence(card);
        accountCard.hidden = false;
      }, () => {});
    }
    draw();
  }, (error) => {
    if (panel.open) status.textContent = T.unavailable(error?.message ?? String(error));
  });

  return panelHandle(panel, () => closeButton.focus());
}

// The "Feats" button: opens the panel once the client and the who are known.
export function featsButton(clientOf, whoOf, iconsOf = () => undefined, options = {}) {
  return dom('button.link-button.feats-button', {
    type: 'button', title: T.buttonTitle,
    onclick: () => {
      const client = clientOf();
      const who = whoOf();
      if (client && who) FeatsPanel(client, { ...options, who, icons: iconsOf() });
    },
  }, T.button);
}
