// The painted Grimoire: one stage per tab from the "grimoire-<tab>" art,
// drawn from the editor's plain view records. Every control goes through
// the editor's `press`; this module only draws and forwards.
import { dom } from '../ui/dom.js';
import { Plate, StageBar, openPaintedScreen, stageTitle } from '../ui/stage.js';
import { LIGHT, control } from '../ui/layout.js';
import { stageKeys } from '../ui/stageKeys.js';
import { wheelPages } from '../ui/scrolling.js';
import { ultimateIconElement } from '../ui/ultimateIcons.js';
import { mageFigures, preloadScreenArt, runeTable } from '../services/screenArt.js';
import { WalkingFigure, figureView } from '../character/looks/figures.js';
import { toneSwatch } from '../character/looks/toneButtons.js';
import { runeSvg } from '../../../engine/src/feats/runes.js';
import { tierColour } from '../../../engine/src/feats/featIcon.js';
import { ultimateNumberOfKey } from '../../../engine/src/game/matches/matchModes.js';
import { GrimoireEditor } from './grimoireEditor.js';
import { joinStrip } from '../feats/joinStrip.js';
import { heldRedraws } from '../ui/heldRedraws.js';
import { APPEARANCE, FEATS, LOADOUTS, QUESTS, RESEARCH, SHELL, SPELLS } from './grimoireLayout.js';
import { TABS, grimoireTexts as T } from './grimoireTable.js';

// Layers the screen draws itself, or not at all.
const SKIPPED_FILES = /^layers\/(mage|large-preview|locked-model-tag|model-picker|spell-visuals|model-image-[a-z]+)\.png$/;
export const skipGrimoireLayer = (layer) => layer?.kind === 'bar' || SKIPPED_FILES.test(String(layer?.file ?? ''));

const isField = (el) => Boolean(el?.closest?.('input, textarea, select'));

// The runes of the marks, as SVG made from the constant rune table only.
function runeIcon(key, colour, className = 'mw-gr-rune') {
  const el = dom(`span.${className}`, { 'aria-hidden': 'true' });
  el.innerHTML = runeSvg(key, colour);
  return el;
}

// host: see grimoireHost; extras: tabs, overlay, lookFigure (row, big),
// onChanged (listener) → unsubscribe, storage, join, account.
export async function GrimoireScreen(host, tab, extras = {}) {
  const model = new GrimoireEditor(host, tab, extras);
  const el = dom('div.mw-grimoire-screen');
  const figureCache = new Map();
  // The appearance preview's walking mage: its image and walk are kept
  // from draw to draw while the same figure is shown.
  let previewWalk;
  let previewKey;
  const offs = [];
  let opened;
  let dyn;
  let shell;
  let offKeys;
  let seq = 0;
  let closed = false;
  let runes = [];
  let figures;
  const persist = {};
  // Another player's join strip: made once, so that its open choices and a
  // running join outlive the redraws.
  const strip = extras.join ? joinStrip(extras.join, { painted: true }) : undefined;
  if (strip) offs.push(() => strip.stop());

  // Art or news that arrives late waits while a button is held or a row is
  // dragged; the player's own actions draw at once.
  const redraws = heldRedraws(el, () => draw(), { drags: true });
  const drawWhenFree = () => redraws.request();
  offs.push(() => redraws.dispose());

  const act = (action, arg) => {
    const answer = model.press(action, arg);
    if (answer === 'tab') build(model.tab);
    else if (answer === 'draw') draw();
    return answer;
  };

  async function build(name) {
    const mine = ++seq;
    const classes = `mw-grimoire mw-grimoire-${name}${model.overlay ? ' mw-overlay-stage mw-grimoire-over' : ''}`;
    const next = await openPaintedScreen(`grimoire-${name}`, classes, { skipLayer: skipGrimoireLayer });
    if (!next) return false;
    if (mine !== seq || closed) {
      next.stage.dispose();
      return true;
    }
    offKeys?.();
    opened?.stage.dispose();
    opened = next;
    const { stage, layout, art } = opened;
    stage.root.dataset.tab = name;
    stage.root.setAttribute('aria-label', T.title);
    el.replaceChildren(stage.root);
    stageTitle(stage, layout, T.title);
    shell = { tabs: {} };
    const backSpec = control(layout, 'back') ?? { id: 'plate', hitRect: SHELL.back };
    shell.back = new Plate(art, stage.canvas, {
      spec: backSpec, kind: backSpec.states ? 'art' : 'blank', label: backSpec.states ? '' : T.leave,
      title: model.overlay ? T.backOverlay : T.back, onClick: () => act('back'),
    });
    shell.back.el.dataset.control = 'back';
    TABS.forEach((t, i) => {
      const spec = control(layout, `tab-${t}`) ?? { id: 'plate', hitRect: SHELL.tab(i) };
      const p = new Plate(art, stage.canvas, {
        spec, kind: spec.states ? 'art' : 'blank', label: spec.states ? '' : t, className: 'mw-gr-tab', onClick: () => act(`tab-${t}`),
      });
      p.el.dataset.control = `tab-${t}`;
      shell.tabs[t] = p;
    });
    dyn = dom('div.mw-gr-layer');
    Object.assign(dyn.style, { position: 'absolute', left: '0', top: '0', width: '640px', height: '480px' });
    stage.put(dyn, null, 30);
    shell.status = stage.text(SHELL.status, '', { size: 11, colour: LIGHT, maxWidth: SHELL.statusWidth, className: 'mw-gr-status' });
    shell.status.setAttribute('role', 'status');
    offKeys = stageKeys(stage, { keys, back: () => act('back') });
    persist.search = undefined;
    persist.name = undefined;
    draw();
    return true;
  }

  // --- Small builders, all into the tab's layer.

  const text = (at, content, options = {}) => {
    const t = opened.stage.text(at, content, { size: 11, colour: LIGHT, ...options });
    dyn.appendChild(t);
    return t;
  };
  const plate = (action, rect, options = {}) => {
    const spec = control(opened.layout, action) ?? { id: options.blank ?? 'plate', hitRect: rect };
    const p = new Plate(opened.art, dyn, {
      spec, kind: spec.states ? 'art' : 'blank', at: rect, label: options.label ?? '', title: options.title ?? '',
      className: options.className, role: options.role, onClick: () => act(action),
    });
    p.el.dataset.control = action;
    p.disabled = Boolean(options.disabled);
    p.selected = Boolean(options.selected);
    if (options.sub) p.sub = options.sub;
    if (options.name) p.el.setAttribute('aria-label', options.name);
    return p;
  };
  const bar = (rect, fraction, label, name) => {
    const b = new StageBar(opened.art, dyn, null, 22, rect, name);
    b.set(fraction, label);
    return b;
  };
  const box = (rect, className, depth = 35) => {
    const b = dom('div', { class: className });
    Object.assign(b.style, { position: 'absolute', left: `${rect[0]}px`, top: `${rect[1]}px`, width: `${rect[2]}px`, height: `${rect[3]}px`, zIndex: String(depth * 10) });
    dyn.appendChild(b);
    return b;
  };
  const chip = (action, rect, options) => plate(action, rect, { ...options, role: 'radio' });

  // A mage figure (cached per mage, view, tone and palette).
  function figure(img, mageId, view, tone, titleText, palette = 'neutral') {
    img.title = titleText ?? '';
    img.setAttribute('aria-label', titleText ?? '');
    const key = `${mageId}|${view}|${tone ?? ''}|${palette}`;
    const cached = figureCache.get(key);
    if (cached && cached !== 'pending') {
      img.src = cached.url;
      img.classList.toggle('mirror', Boolean(cached.mirror));
      return;
    }
    if (cached === 'pending' || !figures) return;
    figureCache.set(key, 'pending');
    figureView(figures, mageId, view, tone, { palette }).then((v) => {
      figureCache.set(key, v?.url ? v : { url: '' });
      if (v?.url) drawWhenFree();
    }, () => figureCache.set(key, { url: '' }));
  }

  // --- The tabs.

  function socketPlate(s, action, options = {}) {
    const p = plate(action, options.rect, {
      blank: 'socket', label: s.empty ? '' : s.name, sub: s.sub, title: s.title, selected: s.armed, disabled: s.disabled,
      className: `mw-gr-socket${s.long ? ' long' : ''}${s.empty ? ' empty' : ''}`,
    });
    if (!s.empty) {
      p.runes = runes;
      p.rune = s.rune;
      p.el.style.setProperty('--mw-school', s.colour);
    }
    return p;
  }

  function drawSpells() {
    const v = model.spellsView();
    v.sorts.forEach((s, i) => chip(`sort-${s.id}`, SPELLS.sort(i), { label: s.label, title: s.title, selected: s.on, className: 'mw-gr-chip' }));
    const laws = box([...SPELLS.laws], 'mw-gr-laws');
    laws.setAttribute('role', 'radiogroup');
    laws.setAttribute('aria-label', T.lawGroup);
    laws.style.overflowX = 'auto';
    laws.addEventListener('wheel', (e) => {
      laws.scrollLeft += e.deltaY;
      e.preventDefault();
    }, { passive: false });
    for (const law of v.laws) {
      const b = dom('button.mw-gr-law', {
        type: 'button', role: 'radio', 'aria-checked': String(law.on), title: law.title, 'data-control': `law-${law.key}`,
        onclick: () => act(`law-${law.key}`),
      });
      if (law.rune) b.appendChild(runeIcon(law.rune, law.colour));
      b.append(law.label);
      if (law.colour) b.style.setProperty('--mw-school', law.colour);
      laws.appendChild(b);
    }
    text(SPELLS.knownHeading, T.knownHeading, { size: 12, weight: 700 });
    persist.search ??= (() => {
      const input = dom('input.mw-input.mw-gr-search', {
        type: 'search', maxlength: '32', placeholder: T.search, 'aria-label': T.search, autocomplete: 'off', spellcheck: 'false',
        'data-control': 'search',
      });
      input.addEventListener('input', () => act('search', input.value));
      // Keys typed here never reach the screen; Esc empties a text and
      // otherwise does nothing.
      input.addEventListener('keydown', (e) => {
        e.stopPropagation();
        if (e.key !== 'Escape') return;
        e.preventDefault();
        if (input.value) {
          input.value = '';
          act('search', '');
        }
      });
      return input;
    })();
    const search = persist.search;
    if (document.activeElement !== search) search.value = v.search;
    // Outside the redrawn layer, so that typing keeps the focus.
    if (!search.isConnected) {
      Object.assign(search.style, { position: 'absolute', left: `${SPELLS.search[0]}px`, top: `${SPELLS.search[1]}px`, width: `${SPELLS.search[2]}px`, height: `${SPELLS.search[3]}px`, zIndex: '400' });
      opened.stage.canvas.appendChild(search);
    }
    const list = box(SPELLS.rows, 'mw-gr-rows');
    list.setAttribute('role', 'listbox');
    list.setAttribute('aria-label', T.knownHeading);
    list.addEventListener('wheel', (e) => {
      e.preventDefault();
      act('scroll', Math.sign(e.deltaY));
    }, { passive: false });
    for (const row of v.rows) {
      if (row.head) {
        list.appendChild(dom('div.mw-gr-row-head', null, row.label));
        continue;
      }
      const r = dom('div.mw-gr-row', {
        role: 'option', tabindex: '0', draggable: 'true', title: row.title, 'aria-selected': String(row.selected),
        'data-control': `spell-${row.id}`, onclick: () => act(`spell-${row.id}`),
      }, row.label);
      r.style.setProperty('--mw-school', row.colour);
      r.addEventListener('keydown', (e) => {
        if (e.key === 'Enter' || e.key === ' ') {
          e.preventDefault();
          act(`spell-${row.id}`);
        }
      });
      r.addEventListener('dragstart', (e) => {
        e.dataTransfer.setData('text/plain', String(row.id));
        e.dataTransfer.effectAllowed = 'copy';
      });
      list.appendChild(r);
    }
    if (v.empty) list.appendChild(dom('p.mw-gr-empty', null, v.empty));
    plate('list-up', SPELLS.listUp, { label: '▲', title: T.scrollUp, disabled: !v.canUp, className: 'mw-gr-arrow' });
    plate('list-down', SPELLS.listDown, { label: '▼', title: T.scrollDown, disabled: !v.canDown, className: 'mw-gr-arrow' });
    text(SPELLS.ultHeading, v.ultHeading, { size: 10 });
    v.plaques.forEach((pq, i) => {
      if (!pq) return;
      const p = plate(`ult-${i}`, SPELLS.ult(i), { label: pq.name, sub: pq.line, title: pq.title, className: `mw-gr-ult${pq.locked ? ' locked' : ''}`, selected: model.ultSel === i });
      if (pq.ultimate) {
        const icon = ultimateIconElement(pq.ultimate.id, undefined, 32, `mw-gr-ult-icon${pq.grey ? ' grey' : ''}`);
        p.mark(icon);
      }
      if (i === 1) {
        p.el.addEventListener('contextmenu', (e) => {
          e.preventDefault();
          if (host.god) act('ult-back');
        });
      }
    });
    text(SPELLS.guide, v.guide, { size: 9, maxWidth: 182, className: 'mw-gr-guide' });
    v.sockets.forEach((s, i) => {
      const p = socketPlate(s, `socket-${i + 1}`, { rect: SPELLS.socket(i) });
      p.el.addEventListener('contextmenu', (e) => {
        e.preventDefault();
        act(`empty-${i + 1}`);
      });
      p.el.addEventListener('dragover', (e) => {
        if (s.disabled) return;
        e.preventDefault();
        e.dataTransfer.dropEffect = 'copy';
      });
      p.el.addEventListener('drop', (e) => {
        e.preventDefault();
        act(`drop-${i + 1}`, e.dataTransfer.getData('text/plain'));
      });
    });
    if (v.memory) plate('readied', SPELLS.memory, { label: v.memory.label, title: v.memory.title, className: 'mw-gr-memory' });
    plate('clear', SPELLS.clear, { label: T.clear, title: v.clear.title, disabled: !v.clear.enabled });
    plate('save', SPELLS.save, { label: T.save, title: v.save.title, disabled: !v.save.enabled, className: 'mw-gr-save' });
    text(SPELLS.name, host.name, { size: 13, align: 'mm', weight: 700, className: 'mw-gr-name' });
    const img = dom('img.mw-gr-figure', { alt: '', draggable: 'false' });
    Object.assign(img.style, { position: 'absolute', left: `${SPELLS.figure[0]}px`, top: `${SPELLS.figure[1]}px`, width: `${SPELLS.figure[2]}px`, height: `${SPELLS.figure[3]}px`, objectFit: 'contain', zIndex: '300' });
    dyn.appendChild(img);
    const worn = extras.lookFigure && host.wornLook ? extras.lookFigure({ wire: host.wornLook }, false) : undefined;
    if (worn) {
      img.replaceWith(worn);
      Object.assign(worn.style, img.style);
    } else {
      figure(img, model.savedMage, 0, model.savedTone, T.figureTitle(host.name, model.mageName(model.savedMage)));
    }
    text(SPELLS.classLine, v.classLine, { size: 10, align: 'mm' });
    plate('stats', SPELLS.stats, { label: v.stats.label, title: v.stats.title, disabled: v.stats.disabled });
    v.detail.forEach((line, i) => {
      const t = text([SPELLS.detail[0], SPELLS.detail[1] + i * SPELLS.detailStep], line.text, { size: i === 0 ? 12 : 10, maxWidth: 166, className: 'mw-gr-detail' });
      if (line.title) t.title = line.title;
    });
    return v.status;
  }

  function drawResearch() {
    const v = model.researchView();
    text(RESEARCH.heading, v.heading, { size: 12, weight: 700 });
    if (v.message) box(RESEARCH.message, 'mw-gr-message').textContent = v.message;
    v.buttons.forEach((b, i) => plate(`research-${i}`, RESEARCH.list(i), { label: b.label, sub: b.sub, title: b.title, selected: b.selected, className: 'mw-gr-list' }));
    if (v.respec) plate('respec', RESEARCH.respec, { label: v.respec.label, title: v.respec.title });
    text(RESEARCH.head, v.head, { size: 13, weight: 700 });
    text(RESEARCH.picks, v.picks, { size: 10 });
    if (v.outlook.length) {
      text(RESEARCH.inList, v.inList, { size: 10 });
      const list = box(RESEARCH.outlook, 'mw-gr-outlook');
      list.style.overflowY = 'auto';
      for (const line of v.outlook) list.appendChild(dom(`div.mw-gr-outlook-line.${line.state}`, { title: line.title }, line.text));
    }
    if (v.bar) bar(RESEARCH.bar, v.bar.fraction, v.bar.text, T.barResearch);
    text(RESEARCH.levelText, v.levelText, { size: 10 });
    plate('learn', RESEARCH.learn, { label: v.learn.label, title: v.learn.title, disabled: !v.learn.enabled });
    plate('undo', RESEARCH.undo, { label: v.undo.label, title: v.undo.title, disabled: !v.undo.enabled });
    plate('save', RESEARCH.save, { label: v.save.label, title: v.save.title, disabled: !v.save.enabled, className: 'mw-gr-save' });
    return v.status;
  }

  function drawLoadouts() {
    model.askLoadouts();
    const v = model.loadoutsView();
    text(LOADOUTS.heading, v.heading, { size: 12, weight: 700 });
    v.buttons.forEach((b, i) => plate(`preset-${i}`, LOADOUTS.preset(i), { label: b.label, title: b.title, selected: b.selected, className: `mw-gr-preset${b.active ? ' active' : ''}` }));
    plate('lo-load', LOADOUTS.load, { label: v.load.label, title: v.load.title, disabled: !v.load.enabled });
    plate('lo-rename', LOADOUTS.rename, { label: v.rename.label, disabled: !v.rename.enabled });
    plate('lo-delete', LOADOUTS.remove, { label: v.remove.label, disabled: !v.remove.enabled });
    plate('save', LOADOUTS.saveHere, { label: v.saveHere.label, title: v.saveHere.title, disabled: !v.saveHere.enabled });
    if (v.loading) text(LOADOUTS.loading, v.loading, { size: 10 });
    text(LOADOUTS.line, v.line, { size: 11, weight: 700 });
    v.sockets.forEach((s, i) => socketPlate(s, `socket-${i + 1}`, { rect: LOADOUTS.socket(i) }));
    v.description.forEach((line, i) => text([LOADOUTS.description[0], LOADOUTS.description[1] + i * LOADOUTS.descriptionStep], line, { size: i === 0 ? 12 : 10, maxWidth: 166 }));
    if (v.naming) {
      const fresh = !persist.name;
      persist.name ??= (() => {
        const input = dom('input.mw-input.mw-gr-name-field', { type: 'text', maxlength: '24', 'aria-label': v.naming.label, autocomplete: 'off', spellcheck: 'false' });
        input.addEventListener('keydown', (e) => {
          e.stopPropagation();
          if (e.key === 'Enter') {
            e.preventDefault();
            act('name-enter', input.value);
          } else if (e.key === 'Escape') {
            e.preventDefault();
            act('name-cancel');
          }
        });
        return input;
      })();
      const input = persist.name;
      const r = LOADOUTS.nameField;
      if (!input.isConnected) {
        Object.assign(input.style, { position: 'absolute', left: `${r[0]}px`, top: `${r[1]}px`, width: `${r[2]}px`, height: `${r[3]}px`, zIndex: '400' });
        opened.stage.canvas.appendChild(input);
      }
      if (fresh) {
        input.value = v.naming.value;
        queueMicrotask(() => {
          input.focus();
          input.select();
        });
      }
    } else {
      persist.name?.remove();
      persist.name = undefined;
    }
    return v.status;
  }

  function drawAppearance(shown) {
    model.askLooks();
    const v = model.appearanceView();
    text(APPEARANCE.heading, v.heading, { size: 12, weight: 700 });
    const previewBox = box(APPEARANCE.preview, 'mw-gr-preview');
    if (v.preview.kind === 'look') {
      const fig = extras.lookFigure?.(v.preview.row, true);
      if (fig) previewBox.appendChild(fig);
    } else {
      const { mage, view, tone, palette } = v.preview;
      const key = JSON.stringify([mage, view, tone ?? null, palette, Boolean(figures)]);
      if (key !== previewKey) {
        previewWalk?.stop();
        const img = dom('img.mw-gr-preview-figure', { alt: '', draggable: 'false' });
        Object.assign(img.style, { width: '100%', height: '100%', objectFit: 'contain' });
        previewWalk = new WalkingFigure(img);
        previewKey = key;
        if (figures) previewWalk.show((step) => figureView(figures, mage, view, tone, { palette, step }));
      }
      const { img } = previewWalk;
      img.title = v.preview.title ?? '';
      img.setAttribute('aria-label', v.preview.title ?? '');
      previewBox.appendChild(img);
      previewBox.dataset.palette = palette;
      shown.preview = true;
    }
    text(APPEARANCE.viewLine, v.preview.line, { size: 10, align: 'mm' });
    plate('rotate-left', APPEARANCE.turnLeft, { label: '‹', title: v.turnLeft });
    plate('rotate-right', APPEARANCE.turnRight, { label: '›', title: v.turnRight });
    text(APPEARANCE.paletteLine, v.paletteLine, { size: 10 });
    v.palettes.forEach((p, i) => chip(`palette-${p.id}`, APPEARANCE.palette(i), { label: p.label, title: p.title, selected: p.on, disabled: p.disabled, className: 'mw-gr-chip' }));
    text(APPEARANCE.pageHeading, v.pageHeading, { size: 12, weight: 700 });
    const cards = ['model-male', 'model-female', 'model-warden', 'model-seer', 'model-ember', 'model-tide'];
    const [cx, cy, cw, ch] = APPEARANCE.cards;
    const n = v.cards.length || 1;
    const gap = Math.max(4, Math.min(8, (cw - n * 56) / Math.max(1, n - 1)));
    const width = (cw - gap * (n - 1)) / n;
    v.cards.forEach((c, i) => {
      const rect = [cx + i * (width + gap), cy, width, ch];
      const p = plate(cards[i], rect, { title: c.title, selected: c.selected, disabled: c.disabled, className: `mw-gr-card${c.disabled ? ' dim' : ''}` });
      if (c.kind === 'mage') {
        const img = dom('img.mw-gr-card-figure', { alt: c.figureName, draggable: 'false' });
        p.mark(img);
        figure(img, c.id, 0, model.pickedTone, c.figureName, model.palette);
      } else {
        const fig = extras.lookFigure?.(c.row, false);
        if (fig) p.mark(fig);
      }
      if (c.tag) p.sub = c.tag;
      text([rect[0] + width / 2, APPEARANCE.cardName], c.name, { size: 9, align: 'mm', maxWidth: width });
    });
    if (v.tones) {
      text(APPEARANCE.toneLabel, v.tones.label, { size: 10 });
      v.tones.buttons.forEach((t, i) => {
        const p = plate(`tone-${t.id}`, t.colour ? APPEARANCE.tone(i) : APPEARANCE.ownTone(i), { label: t.label ?? '', title: t.title, selected: t.on, disabled: t.disabled, name: t.name, className: 'mw-gr-tone' });
        if (t.colour) p.mark(toneSwatch(t.colour, 'disc'));
      });
      const note = text(APPEARANCE.note, v.tones.note, { size: 10, maxWidth: 356 });
      note.title = v.tones.noteTitle;
    }
    if (v.lookLines) {
      text(APPEARANCE.lookLine, v.lookLines[0], { size: 11, weight: 700 });
      text(APPEARANCE.inPlayLine, v.lookLines[1], { size: 10, maxWidth: 356 });
    }
    text(APPEARANCE.skinLine, v.skinLine, { size: 10 });
    plate('skin', APPEARANCE.skin, { label: v.skin.label, title: v.skin.title });
    plate('model-more', APPEARANCE.more, { label: v.more.label, title: v.more.title, disabled: v.more.disabled });
    plate('save', APPEARANCE.save, { label: v.save.label, disabled: !v.save.enabled, className: 'mw-gr-save' });
    return v.status;
  }

  function drawQuests() {
    model.askQuests();
    const v = model.questsView();
    const rank = text(QUESTS.rank, v.rank, { size: 12, weight: 700 });
    rank.title = v.rankTitle;
    bar(QUESTS.bar, v.fraction, undefined, T.barRank);
    text(QUESTS.points, v.points, { size: 10 });
    text(QUESTS.next, v.next, { size: 10, maxWidth: 390 });
    plate('ranks', QUESTS.ranks, { label: v.ranks.label, title: v.ranks.title });
    plate('title', QUESTS.title, { label: v.titleButton.label, title: v.titleButton.title });
    plate('refresh', QUESTS.refresh, { label: '↻', title: v.refresh });
    const cardEls = [];
    v.cards.forEach((c, i) => {
      if (!c) return;
      const card = box(QUESTS.card(i), 'mw-gr-quest');
      card.appendChild(dom('p.mw-gr-quest-label', null, c.label));
      if (c.empty) return;
      card.append(
        dom('p.mw-gr-quest-kind', null, c.kindLine),
        dom('p.mw-gr-quest-progress', null, c.progress),
      );
      const b = new StageBar(opened.art, card, null, 22, [8, 110, 178, 8], c.label);
      b.set(c.fraction, c.progress);
      card.append(dom('p.mw-gr-quest-reward', null, c.reward), dom('p.mw-gr-quest-reset', null, c.reset));
      const claim = dom('button.mw-gr-claim', {
        type: 'button', title: c.claim.title, disabled: !c.claim.enabled, 'data-control': `claim-${i}`, onclick: () => act(`claim-${i}`),
      }, c.claim.label);
      card.appendChild(claim);
      cardEls.push(card);
    });
    // One page a notch or a touch drag, without wrapping (the buttons wrap).
    wheelPages(cardEls, { scale: () => opened.stage.scale, flip: (n) => act('q-step', n) });
    if (v.paging) {
      plate('q-prev', QUESTS.prev, { label: v.paging.prev });
      plate('q-next', QUESTS.next, { label: v.paging.next });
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
    for (let i = 0; i < Math.max(1, Math.min(5, Number(tier) || 1)); i++) pips.appendChild(dom('i'));
    el.appendChild(pips);
    return el;
  }

  function drawFeats() {
    model.askFeats();
    const v = model.featsView();
    text(FEATS.heading, v.heading, { size: 12, weight: 700 });
    const filters = dom('div.mw-gr-group', { role: 'radiogroup', 'aria-label': T.featsGroup });
    dyn.appendChild(filters);
    v.filters.forEach((f, i) => filters.appendChild(chip(`ff-${f.id}`, FEATS.filter(i), { label: f.label, title: f.title, selected: f.on, className: 'mw-gr-chip' }).el));
    const sizes = dom('div.mw-gr-group', { role: 'radiogroup', 'aria-label': T.sizeGroup });
    dyn.appendChild(sizes);
    v.sizes.forEach((s, i) => sizes.appendChild(chip(`fs-${s.id}`, FEATS.size(i), { label: s.label, title: s.title, selected: s.on, className: 'mw-gr-chip' }).el));
    if (v.message) text([FEATS.tiles[0], FEATS.tiles[1] + 12], v.message, { size: 11, maxWidth: 390 });
    const grid = box(FEATS.tiles, `mw-gr-tiles size-${v.size}`);
    grid.style.gridTemplateColumns = `repeat(${v.grid[0]}, 1fr)`;
    grid.style.gridTemplateRows = `repeat(${v.grid[1]}, 1fr)`;
    wheelPages(grid, { scale: () => opened.stage.scale, flip: (n) => act('f-step', n) });
    v.tiles.forEach((t, i) => {
      const tile = dom(`button.mw-gr-tile.${t.cls}`, {
        type: 'button', title: t.title, 'aria-pressed': String(t.selected), 'data-control': `feat-${i}`, onclick: () => act(`feat-${i}`),
      });
      tile.classList.toggle('selected', t.selected);
      tile.appendChild(tileMarkElement(t.mark, t.tier));
      if (v.size !== 's') tile.appendChild(dom('span.mw-gr-tile-name', null, t.name));
      if (v.size !== 's') tile.appendChild(dom('span.mw-gr-tile-state', null, t.state));
      if (v.size === 'l') tile.appendChild(dom('span.mw-gr-tile-text', null, t.description));
      if (v.size === 's') tile.appendChild(dom('span.mw-gr-tile-under', null, t.name));
      if (t.bar && v.size !== 'm') {
        const b = dom('span.mw-gr-tile-bar', null, dom('i'));
        b.firstChild.style.width = `${Math.round(t.bar.fraction * 100)}%`;
        b.classList.toggle('earned', t.bar.earned);
        tile.appendChild(b);
      }
      grid.appendChild(tile);
    });
    if (v.detail) {
      const d = v.detail;
      [d.name, d.tierLine, d.description, d.progress, d.date].filter(Boolean).forEach((line, i) => {
        text([FEATS.detail[0], FEATS.detail[1] + i * FEATS.detailStep], line, { size: i === 0 ? 12 : 10, maxWidth: 182 });
      });
      if (d.bar) bar(FEATS.detailBar, d.bar.fraction, d.bar.text, d.name);
    }
    if (v.paging) {
      plate('f-prev', FEATS.prev, { label: v.paging.prev });
      plate('f-next', FEATS.next, { label: v.paging.next });
    }
    if (v.kept) text(FEATS.kept, v.kept, { size: 10, maxWidth: 182, className: 'mw-gr-kept' }).title = v.keptTitle;
    if (strip && !strip.isConnected) {
      const r = FEATS.join;
      Object.assign(strip.style, { position: 'absolute', left: `${r[0]}px`, top: `${r[1]}px`, width: `${r[2]}px`, height: `${r[3]}px`, zIndex: '400' });
      opened.stage.canvas.appendChild(strip);
    }
    return v.status;
  }

  const DRAW = { spells: drawSpells, research: drawResearch, loadouts: drawLoadouts, appearance: drawAppearance, quests: drawQuests, feats: drawFeats };

  function draw() {
    if (closed || !opened || opened.stage.root.dataset.tab !== model.tab) return;
    redraws.drawn();
    const focused = document.activeElement?.dataset?.control;
    for (const [t, p] of Object.entries(shell.tabs)) {
      const tv = model.tabsView().find((x) => x.tab === t);
      p.title = tv.title;
      p.disabled = tv.disabled;
      p.selected = tv.on;
      p.el.setAttribute('aria-current', tv.on ? 'page' : 'false');
    }
    dyn.replaceChildren();
    const shown = { preview: false };
    const status = DRAW[model.tab](shown);
    if (!shown.preview) {
      previewWalk?.stop();
      previewWalk = undefined;
      previewKey = undefined;
    }
    shell.status.textContent = status?.text ?? '';
    shell.status.classList.toggle('error', Boolean(status?.bad));
    if (status?.short) {
      shell.status.dataset.short = status.short;
      requestAnimationFrame(() => {
        if (shell.status.scrollWidth > shell.status.clientWidth + 1) shell.status.textContent = status.short;
      });
    }
    if (focused && focused !== 'search') opened.stage.root.querySelector(`[data-control="${CSS.escape(focused)}"]`)?.focus();
  }

  function keys(e) {
    if (isField(e.target)) return true;
    if (e.ctrlKey && (e.key === 'PageDown' || e.key === 'PageUp')) {
      e.preventDefault();
      if (model.stepTab(e.key === 'PageDown' ? 1 : -1) === 'tab') build(model.tab);
      return true;
    }
    if (/^[1-6]$/.test(e.key) && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      act(`tab-${TABS[Number(e.key) - 1]}`);
      return true;
    }
    const socket = /^socket-(\d+)$/.exec(e.target?.dataset?.control ?? '');
    if (socket && model.tab === 'spells' && (e.key === 'Delete' || e.key === 'Backspace')) {
      e.preventDefault();
      act(`empty-${socket[1]}`);
      return true;
    }
    if (model.tab === 'appearance' && [',', '<', '.', '>'].includes(e.key)) {
      e.preventDefault();
      act(e.key === ',' || e.key === '<' ? 'rotate-left' : 'rotate-right');
      return true;
    }
    return false;
  }

  // Lets go of everything the screen runs: its strip, listeners and stage.
  function release() {
    if (closed) return;
    closed = true;
    seq += 1;
    previewWalk?.stop();
    for (const off of offs.splice(0)) off();
    offKeys?.();
    opened?.stage.dispose();
    el.remove();
  }

  model.onChange = () => drawWhenFree();
  let built;
  try {
    built = await build(model.tab);
  } catch (error) {
    // Nothing of a screen that never showed may go on running.
    release();
    throw error;
  }
  if (!built) {
    release();
    return undefined;
  }
  for (const t of TABS) if (t !== model.tab) preloadScreenArt(`grimoire-${t}`);
  Promise.all([
    runeTable().catch(() => undefined),
    mageFigures().catch(() => undefined),
    Promise.resolve(typeof extras.readyMages === 'function' ? extras.readyMages() : host.readyMages).catch(() => []),
  ]).then(([table, found, ready]) => {
    if (closed) return;
    runes = Array.isArray(table) ? table : [];
    figures = found;
    if (Array.isArray(ready)) model.setReady(ready);
    drawWhenFree();
  });
  const offChanged = extras.onChanged?.((update) => {
    if (model.outsideChange(update)) drawWhenFree();
  });
  if (typeof offChanged === 'function') offs.push(offChanged);
  const offQuests = host.onQuests?.((state) => {
    if (model.questsChanged(state)) drawWhenFree();
  });
  if (typeof offQuests === 'function') offs.push(offQuests);

  return {
    el,
    model,
    get stage() { return opened?.stage; },
    setTab(name) {
      if (model.setTab(name) === 'tab') return build(model.tab);
      return Promise.resolve(true);
    },
    redraw: draw,
    dispose: release,
  };
}
