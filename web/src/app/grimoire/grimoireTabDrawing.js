// The painted Grimoire's tabs, each drawn from the editor's view record
// into the layer `g` (a GrimoireLayer). A drawer gives back the tab's status.
import { dom } from '../ui/dom.js';
import { StageBar } from '../ui/stage.js';
import { wheelPages } from '../ui/scrolling.js';
import { dropTarget } from '../ui/dropTarget.js';
import { ultimateIconElement } from '../ui/ultimateIcons.js';
import { WalkingFigure, figureView } from '../character/looks/figures.js';
import { toneSwatch } from '../character/looks/toneButtons.js';
import { tierColour } from '../../../engine/src/feats/featIcon.js';
import { ultimateNumberOfKey } from '../../../engine/src/game/matches/matchModes.js';
import { APPEARANCE, FEATS, LOADOUTS, QUESTS, RESEARCH, SPELLS } from './grimoireLayout.js';
import { grimoireTexts as T } from './grimoireTable.js';
import { cardRects, tierPips, tileParts } from './grimoireScreenRules.js';
import { placeAt, runeIcon } from './grimoireDrawing.js';

const CARD_CONTROLS = ['model-male', 'model-female', 'model-warden', 'model-seer', 'model-ember', 'model-tide'];

function drawLaws(g, laws) {
  const group = g.box([...SPELLS.laws], 'mw-gr-laws');
  group.setAttribute('role', 'radiogroup');
  group.setAttribute('aria-label', T.lawGroup);
  group.style.overflowX = 'auto';
  group.addEventListener('wheel', (e) => {
    group.scrollLeft += e.deltaY;
    e.preventDefault();
  }, { passive: false });
  for (const law of laws) {
    const b = dom('button.mw-gr-law', {
      type: 'button', role: 'radio', 'aria-checked': String(law.on), title: law.title, 'data-control': `law-${law.key}`,
      onclick: () => g.act(`law-${law.key}`),
    });
    if (law.rune) b.appendChild(runeIcon(law.rune, law.colour));
    b.append(law.label);
    if (law.colour) b.style.setProperty('--mw-school', law.colour);
    group.appendChild(b);
  }
}

function searchField(g) {
  const input = dom('input.mw-input.mw-gr-search', {
    type: 'search', maxlength: '32', placeholder: T.search, 'aria-label': T.search, autocomplete: 'off', spellcheck: 'false',
    'data-control': 'search',
  });
  input.addEventListener('input', () => g.act('search', input.value));
  // Keys typed here never reach the screen; Esc empties a text and
  // otherwise does nothing.
  input.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key !== 'Escape') return;
    e.preventDefault();
    if (input.value) {
      input.value = '';
      g.act('search', '');
    }
  });
  return input;
}

function drawSpellRows(g, v) {
  const list = g.box(SPELLS.rows, 'mw-gr-rows');
  list.setAttribute('role', 'listbox');
  list.setAttribute('aria-label', T.knownHeading);
  list.addEventListener('wheel', (e) => {
    e.preventDefault();
    g.act('scroll', Math.sign(e.deltaY));
  }, { passive: false });
  for (const row of v.rows) {
    if (row.head) {
      list.appendChild(dom('div.mw-gr-row-head', null, row.label));
      continue;
    }
    const r = dom('div.mw-gr-row', {
      role: 'option', tabindex: '0', draggable: 'true', title: row.title, 'aria-selected': String(row.selected),
      'data-control': `spell-${row.id}`, onclick: () => g.act(`spell-${row.id}`),
    }, row.label);
    r.style.setProperty('--mw-school', row.colour);
    r.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        g.act(`spell-${row.id}`);
      }
    });
    r.addEventListener('dragstart', (e) => {
      e.dataTransfer.setData('text/plain', String(row.id));
      e.dataTransfer.effectAllowed = 'copy';
    });
    list.appendChild(r);
  }
  if (v.empty) list.appendChild(dom('p.mw-gr-empty', null, v.empty));
  g.plate('list-up', SPELLS.listUp, { label: '▲', title: T.scrollUp, disabled: !v.canUp, className: 'mw-gr-arrow' });
  g.plate('list-down', SPELLS.listDown, { label: '▼', title: T.scrollDown, disabled: !v.canDown, className: 'mw-gr-arrow' });
}

function drawUltimates(g, v) {
  g.text(SPELLS.ultHeading, v.ultHeading, { size: 10 });
  v.plaques.forEach((pq, i) => {
    if (!pq) return;
    const p = g.plate(`ult-${i}`, SPELLS.ult(i), { label: pq.name, sub: pq.line, title: pq.title, className: `mw-gr-ult${pq.locked ? ' locked' : ''}`, selected: g.model.ultSel === i });
    if (pq.ultimate) p.mark(ultimateIconElement(pq.ultimate.id, undefined, 32, `mw-gr-ult-icon${pq.grey ? ' grey' : ''}`));
    if (i === 1) {
      p.el.addEventListener('contextmenu', (e) => {
        e.preventDefault();
        if (g.host.god) g.act('ult-back');
      });
    }
  });
}

function drawSockets(g, sockets) {
  sockets.forEach((s, i) => {
    const p = g.socketPlate(s, `socket-${i + 1}`, SPELLS.socket(i));
    p.el.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      g.act(`empty-${i + 1}`);
    });
    dropTarget(p.el, { open: () => !s.disabled, drop: (text) => g.act(`drop-${i + 1}`, text) });
  });
}

// The character's own figure: the worn look when there is one, else the
// saved mage.
function drawOwnFigure(g) {
  const { host, model, extras } = g;
  const img = dom('img.mw-gr-figure', { alt: '', draggable: 'false' });
  placeAt(img, SPELLS.figure, '300').style.objectFit = 'contain';
  g.dyn.appendChild(img);
  const worn = extras.lookFigure && host.wornLook ? extras.lookFigure({ wire: host.wornLook }, false) : undefined;
  if (worn) {
    img.replaceWith(worn);
    Object.assign(worn.style, img.style);
  } else {
    g.figure(img, model.savedMage, 0, model.savedTone, T.figureTitle(host.name, model.mageName(model.savedMage)));
  }
}

function drawSpells(g) {
  const v = g.model.spellsView();
  v.sorts.forEach((s, i) => g.chip(`sort-${s.id}`, SPELLS.sort(i), { label: s.label, title: s.title, selected: s.on, className: 'mw-gr-chip' }));
  drawLaws(g, v.laws);
  g.text(SPELLS.knownHeading, T.knownHeading, { size: 12, weight: 700 });
  g.persist.search ??= searchField(g);
  const search = g.persist.search;
  if (document.activeElement !== search) search.value = v.search;
  g.field(search, SPELLS.search);
  drawSpellRows(g, v);
  drawUltimates(g, v);
  g.text(SPELLS.guide, v.guide, { size: 9, maxWidth: 182, className: 'mw-gr-guide' });
  drawSockets(g, v.sockets);
  if (v.memory) g.plate('readied', SPELLS.memory, { label: v.memory.label, title: v.memory.title, className: 'mw-gr-memory' });
  g.plate('clear', SPELLS.clear, { label: T.clear, title: v.clear.title, disabled: !v.clear.enabled });
  g.plate('save', SPELLS.save, { label: T.save, title: v.save.title, disabled: !v.save.enabled, className: 'mw-gr-save' });
  g.text(SPELLS.name, g.host.name, { size: 13, align: 'mm', weight: 700, className: 'mw-gr-name' });
  drawOwnFigure(g);
  g.text(SPELLS.classLine, v.classLine, { size: 10, align: 'mm' });
  g.plate('stats', SPELLS.stats, { label: v.stats.label, title: v.stats.title, disabled: v.stats.disabled });
  v.detail.forEach((line, i) => {
    const t = g.text([SPELLS.detail[0], SPELLS.detail[1] + i * SPELLS.detailStep], line.text, { size: i === 0 ? 12 : 10, maxWidth: 166, className: 'mw-gr-detail' });
    if (line.title) t.title = line.title;
  });
  return v.status;
}

function drawResearch(g) {
  const v = g.model.researchView();
  g.text(RESEARCH.heading, v.heading, { size: 12, weight: 700 });
  if (v.message) g.box(RESEARCH.message, 'mw-gr-message').textContent = v.message;
  v.buttons.forEach((b, i) => g.plate(`research-${i}`, RESEARCH.list(i), { label: b.label, sub: b.sub, title: b.title, selected: b.selected, className: 'mw-gr-list' }));
  if (v.respec) g.plate('respec', RESEARCH.respec, { label: v.respec.label, title: v.respec.title });
  g.text(RESEARCH.head, v.head, { size: 13, weight: 700 });
  g.text(RESEARCH.picks, v.picks, { size: 10 });
  if (v.outlook.length) {
    g.text(RESEARCH.inList, v.inList, { size: 10 });
    const list = g.box(RESEARCH.outlook, 'mw-gr-outlook');
    list.style.overflowY = 'auto';
    for (const line of v.outlook) list.appendChild(dom(`div.mw-gr-outlook-line.${line.state}`, { title: line.title }, line.text));
  }
  if (v.bar) g.bar(RESEARCH.bar, v.bar.fraction, v.bar.text, T.barResearch);
  g.text(RESEARCH.levelText, v.levelText, { size: 10 });
  g.plate('learn', RESEARCH.learn, { label: v.learn.label, title: v.learn.title, disabled: !v.learn.enabled });
  g.plate('undo', RESEARCH.undo, { label: v.undo.label, title: v.undo.title, disabled: !v.undo.enabled });
  g.plate('save', RESEARCH.save, { label: v.save.label, title: v.save.title, disabled: !v.save.enabled, className: 'mw-gr-save' });
  return v.status;
}

function nameField(g, label) {
  const input = dom('input.mw-input.mw-gr-name-field', { type: 'text', maxlength: '24', 'aria-label': label, autocomplete: 'off', spellcheck: 'false' });
  input.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter') {
      e.preventDefault();
      g.act('name-enter', input.value);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      g.act('name-cancel');
    }
  });
  return input;
}

function drawNaming(g, naming) {
  if (!naming) {
    g.persist.name?.remove();
    g.persist.name = undefined;
    return;
  }
  const fresh = !g.persist.name;
  g.persist.name ??= nameField(g, naming.label);
  const input = g.field(g.persist.name, LOADOUTS.nameField);
  if (fresh) {
    input.value = naming.value;
    queueMicrotask(() => {
      input.focus();
      input.select();
    });
  }
}

function drawLoadouts(g) {
  g.model.askLoadouts();
  const v = g.model.loadoutsView();
  g.text(LOADOUTS.heading, v.heading, { size: 12, weight: 700 });
  v.buttons.forEach((b, i) => g.plate(`preset-${i}`, LOADOUTS.preset(i), { label: b.label, title: b.title, selected: b.selected, className: `mw-gr-preset${b.active ? ' active' : ''}` }));
  g.plate('lo-load', LOADOUTS.load, { label: v.load.label, title: v.load.title, disabled: !v.load.enabled });
  g.plate('lo-rename', LOADOUTS.rename, { label: v.rename.label, disabled: !v.rename.enabled });
  g.plate('lo-delete', LOADOUTS.remove, { label: v.remove.label, disabled: !v.remove.enabled });
  g.plate('save', LOADOUTS.saveHere, { label: v.saveHere.label, title: v.saveHere.title, disabled: !v.saveHere.enabled });
  if (v.loading) g.text(LOADOUTS.loading, v.loading, { size: 10 });
  g.text(LOADOUTS.line, v.line, { size: 11, weight: 700 });
  v.sockets.forEach((s, i) => g.socketPlate(s, `socket-${i + 1}`, LOADOUTS.socket(i)));
  v.description.forEach((line, i) => g.text([LOADOUTS.description[0], LOADOUTS.description[1] + i * LOADOUTS.descriptionStep], line, { size: i === 0 ? 12 : 10, maxWidth: 166 }));
  drawNaming(g, v.naming);
  return v.status;
}

// The walking preview of a mage, kept while the same figure is shown.
function drawPreview(g, previewBox, preview, shown) {
  if (preview.kind === 'look') {
    const fig = g.extras.lookFigure?.(preview.row, true);
    if (fig) previewBox.appendChild(fig);
    return;
  }
  const { mage, view, tone, palette } = preview;
  const { figures } = g;
  const key = JSON.stringify([mage, view, tone ?? null, palette, Boolean(figures)]);
  if (key !== g.preview.key) {
    g.preview.walk?.stop();
    const img = dom('img.mw-gr-preview-figure', { alt: '', draggable: 'false' });
    Object.assign(img.style, { width: '100%', height: '100%', objectFit: 'contain' });
    g.preview = { walk: new WalkingFigure(img), key };
    if (figures) g.preview.walk.show((step) => figureView(figures, mage, view, tone, { palette, step }));
  }
  const { img } = g.preview.walk;
  img.title = preview.title ?? '';
  img.setAttribute('aria-label', preview.title ?? '');
  previewBox.appendChild(img);
  previewBox.dataset.palette = palette;
  shown.preview = true;
}

function drawCards(g, cards) {
  const rects = cardRects(APPEARANCE.cards, cards.length);
  cards.forEach((c, i) => {
    const rect = rects[i];
    const p = g.plate(CARD_CONTROLS[i], rect, { title: c.title, selected: c.selected, disabled: c.disabled, className: `mw-gr-card${c.disabled ? ' dim' : ''}` });
    if (c.kind === 'mage') {
      const img = dom('img.mw-gr-card-figure', { alt: c.figureName, draggable: 'false' });
      p.mark(img);
      g.figure(img, c.id, 0, g.model.pickedTone, c.figureName, g.model.palette);
    } else {
      const fig = g.extras.lookFigure?.(c.row, false);
      if (fig) p.mark(fig);
    }
    if (c.tag) p.sub = c.tag;
    g.text([rect[0] + rect[2] / 2, APPEARANCE.cardName], c.name, { size: 9, align: 'mm', maxWidth: rect[2] });
  });
}

function drawAppearance(g, shown) {
  g.model.askLooks();
  const v = g.model.appearanceView();
  g.text(APPEARANCE.heading, v.heading, { size: 12, weight: 700 });
  drawPreview(g, g.box(APPEARANCE.preview, 'mw-gr-preview'), v.preview, shown);
  g.text(APPEARANCE.viewLine, v.preview.line, { size: 10, align: 'mm' });
  g.plate('rotate-left', APPEARANCE.turnLeft, { label: '‹', title: v.turnLeft });
  g.plate('rotate-right', APPEARANCE.turnRight, { label: '›', title: v.turnRight });
  g.text(APPEARANCE.paletteLine, v.paletteLine, { size: 10 });
  v.palettes.forEach((p, i) => g.chip(`palette-${p.id}`, APPEARANCE.palette(i), { label: p.label, title: p.title, selected: p.on, disabled: p.disabled, className: 'mw-gr-chip' }));
  g.text(APPEARANCE.pageHeading, v.pageHeading, { size: 12, weight: 700 });
  drawCards(g, v.cards);
  if (v.tones) {
    g.text(APPEARANCE.toneLabel, v.tones.label, { size: 10 });
    v.tones.buttons.forEach((t, i) => {
      const p = g.plate(`tone-${t.id}`, t.colour ? APPEARANCE.tone(i) : APPEARANCE.ownTone(i), { label: t.label ?? '', title: t.title, selected: t.on, disabled: t.disabled, name: t.name, className: 'mw-gr-tone' });
      if (t.colour) p.mark(toneSwatch(t.colour, 'disc'));
    });
    const note = g.text(APPEARANCE.note, v.tones.note, { size: 10, maxWidth: 356 });
    note.title = v.tones.noteTitle;
  }
  if (v.lookLines) {
    g.text(APPEARANCE.lookLine, v.lookLines[0], { size: 11, weight: 700 });
    g.text(APPEARANCE.inPlayLine, v.lookLines[1], { size: 10, maxWidth: 356 });
  }
  g.text(APPEARANCE.skinLine, v.skinLine, { size: 10 });
  g.plate('skin', APPEARANCE.skin, { label: v.skin.label, title: v.skin.title });
  g.plate('model-more', APPEARANCE.more, { label: v.more.label, title: v.more.title, disabled: v.more.disabled });
  g.plate('save', APPEARANCE.save, { label: v.save.label, disabled: !v.save.enabled, className: 'mw-gr-save' });
  return v.status;
}

function questCard(g, c, i) {
  const card = g.box(QUESTS.card(i), 'mw-gr-quest');
  card.appendChild(dom('p.mw-gr-quest-label', null, c.label));
  if (c.empty) return undefined;
  card.append(
    dom('p.mw-gr-quest-kind', null, c.kindLine),
    dom('p.mw-gr-quest-progress', null, c.progress),
  );
  const b = new StageBar(g.opened.art, card, null, 22, [8, 110, 178, 8], c.label);
  b.set(c.fraction, c.progress);
  card.append(dom('p.mw-gr-quest-reward', null, c.reward), dom('p.mw-gr-quest-reset', null, c.reset));
  card.appendChild(dom('button.mw-gr-claim', {
    type: 'button', title: c.claim.title, disabled: !c.claim.enabled, 'data-control': `claim-${i}`, onclick: () => g.act(`claim-${i}`),
  }, c.claim.label));
  return card;
}

function drawQuests(g) {
  g.model.askQuests();
  const v = g.model.questsView();
  const rank = g.text(QUESTS.rank, v.rank, { size: 12, weight: 700 });
  rank.title = v.rankTitle;
  g.bar(QUESTS.bar, v.fraction, undefined, T.barRank);
  g.text(QUESTS.points, v.points, { size: 10 });
  g.text(QUESTS.next, v.next, { size: 10, maxWidth: 390 });
  g.plate('ranks', QUESTS.ranks, { label: v.ranks.label, title: v.ranks.title });
  g.plate('title', QUESTS.title, { label: v.titleButton.label, title: v.titleButton.title });
  g.plate('refresh', QUESTS.refresh, { label: '↻', title: v.refresh });
  const cardEls = v.cards.map((c, i) => (c ? questCard(g, c, i) : undefined)).filter(Boolean);
  // One page a notch or a touch drag, without wrapping (the buttons wrap).
  wheelPages(cardEls, { scale: () => g.opened.stage.scale, flip: (n) => g.act('q-step', n) });
  if (v.paging) {
    g.plate('q-prev', QUESTS.prev, { label: v.paging.prev });
    g.plate('q-next', QUESTS.next, { label: v.paging.next });
  }
  return v.status;
}

function tileMarkElement(mark, tier) {
  const el = dom('span.mw-gr-tile-mark');
  el.style.setProperty('--mw-tier', tierColour(tier));
  const ult = mark.ult ? ultimateNumberOfKey(mark.ult) : undefined;
  if (ult !== undefined) {
    el.appendChild(ultimateIconElement(ult, undefined, 44, 'mw-gr-tile-ult'));
  } else {
    for (const key of mark.runes ?? [mark.fallback]) el.appendChild(runeIcon(key, tier >= 5 ? '#DAF8EF' : '#90D9DD', 'mw-gr-tile-rune'));
  }
  const pips = dom('span.mw-gr-pips', { 'aria-hidden': 'true' });
  for (let i = 0; i < tierPips(tier); i++) pips.appendChild(dom('i'));
  el.appendChild(pips);
  return el;
}

function featTile(g, t, i, size) {
  const tile = dom(`button.mw-gr-tile.${t.cls}`, {
    type: 'button', title: t.title, 'aria-pressed': String(t.selected), 'data-control': `feat-${i}`, onclick: () => g.act(`feat-${i}`),
  });
  tile.classList.toggle('selected', t.selected);
  tile.appendChild(tileMarkElement(t.mark, t.tier));
  const parts = tileParts(size, t.bar);
  if (parts.name) tile.appendChild(dom('span.mw-gr-tile-name', null, t.name));
  if (parts.state) tile.appendChild(dom('span.mw-gr-tile-state', null, t.state));
  if (parts.text) tile.appendChild(dom('span.mw-gr-tile-text', null, t.description));
  if (parts.under) tile.appendChild(dom('span.mw-gr-tile-under', null, t.name));
  if (parts.bar) {
    const b = dom('span.mw-gr-tile-bar', null, dom('i'));
    b.firstChild.style.width = `${Math.round(t.bar.fraction * 100)}%`;
    b.classList.toggle('earned', t.bar.earned);
    tile.appendChild(b);
  }
  return tile;
}

function drawFeatChips(g, v) {
  const filters = dom('div.mw-gr-group', { role: 'radiogroup', 'aria-label': T.featsGroup });
  g.dyn.appendChild(filters);
  v.filters.forEach((f, i) => filters.appendChild(g.chip(`ff-${f.id}`, FEATS.filter(i), { label: f.label, title: f.title, selected: f.on, className: 'mw-gr-chip' }).el));
  const sizes = dom('div.mw-gr-group', { role: 'radiogroup', 'aria-label': T.sizeGroup });
  g.dyn.appendChild(sizes);
  v.sizes.forEach((s, i) => sizes.appendChild(g.chip(`fs-${s.id}`, FEATS.size(i), { label: s.label, title: s.title, selected: s.on, className: 'mw-gr-chip' }).el));
}

function drawFeats(g) {
  g.model.askFeats();
  const v = g.model.featsView();
  g.text(FEATS.heading, v.heading, { size: 12, weight: 700 });
  drawFeatChips(g, v);
  if (v.message) g.text([FEATS.tiles[0], FEATS.tiles[1] + 12], v.message, { size: 11, maxWidth: 390 });
  const grid = g.box(FEATS.tiles, `mw-gr-tiles size-${v.size}`);
  grid.style.gridTemplateColumns = `repeat(${v.grid[0]}, 1fr)`;
  grid.style.gridTemplateRows = `repeat(${v.grid[1]}, 1fr)`;
  wheelPages(grid, { scale: () => g.opened.stage.scale, flip: (n) => g.act('f-step', n) });
  v.tiles.forEach((t, i) => grid.appendChild(featTile(g, t, i, v.size)));
  if (v.detail) {
    const d = v.detail;
    [d.name, d.tierLine, d.description, d.progress, d.date].filter(Boolean).forEach((line, i) => {
      g.text([FEATS.detail[0], FEATS.detail[1] + i * FEATS.detailStep], line, { size: i === 0 ? 12 : 10, maxWidth: 182 });
    });
    if (d.bar) g.bar(FEATS.detailBar, d.bar.fraction, d.bar.text, d.name);
  }
  if (v.paging) {
    g.plate('f-prev', FEATS.prev, { label: v.paging.prev });
    g.plate('f-next', FEATS.next, { label: v.paging.next });
  }
  if (v.kept) g.text(FEATS.kept, v.kept, { size: 10, maxWidth: 182, className: 'mw-gr-kept' }).title = v.keptTitle;
  if (g.strip && !g.strip.isConnected) g.field(g.strip, FEATS.join);
  return v.status;
}

export const TAB_DRAWERS = { spells: drawSpells, research: drawResearch, loadouts: drawLoadouts, appearance: drawAppearance, quests: drawQuests, feats: drawFeats };
