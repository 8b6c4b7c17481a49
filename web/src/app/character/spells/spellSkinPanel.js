// The spell-skin panel: the skins a character may put on its flying spells,
// a preview of each, and the one button that equips or takes off.
import { dom } from '../../ui/dom.js';
import { padNavWhileShown } from '../../input/gamepad.js';
import { Refused } from '../../client/gameClient.js';
import { skinArtByWire, spellSkinRegistry } from '../../../../engine/src/game/spells/spellSkins.js';
import { inPlayOf, isAdminRow, isUsable, skinLabel } from './rowRules.js';
import { SkinPreview } from './skinPreview.js';
import { PREVIEW, skinTexts as T } from './spellbookTable.js';

// The art key of a skin row.
export function skinArt(row) {
  return skinArtByWire(row?.wire) ?? spellSkinRegistry.byId(row?.id)?.art;
}

// What the equip button says and whether it may be pressed, for the
// selected id ('' for none) of a view.
export function equipButton(view, selected, busy) {
  const current = view?.current ?? '';
  const row = selected ? view?.rows?.find((r) => r.id === selected) : undefined;
  if (selected === current) return { label: selected ? T.equipped : T.noSkinOn, disabled: true };
  const blocked = busy || !view || inPlayOf(view) || (selected !== '' && !isUsable(row));
  return { label: selected ? T.equip : T.takeOff, disabled: blocked };
}

// options: client, slot, character () (the live record), library (the pack
// library of the previews; the page's by default), wide (whether the large
// preview is 96 pixels; by the window's width by default).
export function spellSkinPanel(options) {
  const { client, slot } = options;
  const name = () => (options.character?.() ?? client.characters?.get(slot))?.name ?? '';
  const previewOptions = { library: options.library, now: options.now, frame: options.frame };
  const wide = options.wide ?? ((globalThis.innerWidth ?? PREVIEW.wideWindow) >= PREVIEW.wideWindow);
  const large = new SkinPreview(wide ? PREVIEW.large : PREVIEW.small, 'mw-skin-large', previewOptions);
  let view;
  let selected = '';
  let busy = false;
  let status = { text: '', bad: false };

  const list = dom('div.mw-skin-cards', { role: 'listbox', 'aria-label': T.pageTitle });
  const nameLine = dom('p.mw-skin-name');
  const tagLine = dom('p.mw-skin-tag');
  const button = dom('button.primary.mw-skin-equip', { type: 'button', onclick: () => equip(selected) });
  const statusEl = dom('p.mw-skin-status', { role: 'status' });
  const el = dom('div.mw-skins', null,
    list,
    dom('div.mw-skin-side', null, large.el, nameLine, tagLine, button, dom('p.mw-skin-legend.muted', null, T.legend)),
    statusEl);

  const card = (row) => {
    const id = row?.id ?? '';
    const on = id === (view?.current ?? '');
    const label = on ? T.equippedTag : row ? skinLabel(row, false) : '';
    const preview = row ? new SkinPreview(PREVIEW.card, 'mw-skin-card-preview', previewOptions) : null;
    if (preview) preview.show(skinArt(row), row.name, false);
    const el = dom('button.mw-skin-card', {
      type: 'button',
      role: 'option',
      'data-skin': id,
      'aria-selected': String(id === selected),
      class: [row && !isUsable(row) ? 'locked' : '', on ? 'equipped' : ''].join(' '),
    }, preview?.el ?? null, dom('span.mw-skin-card-name', null, row?.name ?? T.none), label ? dom('span.mw-skin-card-tag', null, label) : null);
    el.addEventListener('click', () => select(id));
    el.addEventListener('dblclick', () => {
      select(id);
      if (!equipButton(view, id, busy).disabled) equip(id);
    });
    return el;
  };

  function select(id) {
    selected = id;
    redraw();
  }

  function redraw() {
    list.replaceChildren(card(undefined), ...(view?.rows ?? []).map(card));
    const row = selected ? view?.rows?.find((r) => r.id === selected) : undefined;
    nameLine.textContent = row?.name ?? T.none;
    if (row) {
      tagLine.textContent = isAdminRow(row) ? T.adminTag : (skinLabel(row) || T.replacesProjectiles);
      if (large.art !== skinArt(row)) large.show(skinArt(row), T.flightAndImpact(row.name));
    } else {
      tagLine.textContent = T.asAlways;
      if (large.art !== undefined || !large.el.hasAttribute('aria-label')) large.show(undefined, T.noSkin);
    }
    const b = equipButton(view, selected, busy);
    button.textContent = b.label;
    button.disabled = b.disabled;
    statusEl.textContent = status.text;
    statusEl.classList.toggle('error', status.bad);
    statusEl.classList.toggle('good', Boolean(status.good));
  }

  const steady = () => (inPlayOf(view) ? T.inPlay(name()) : T.howEveryoneSees(name()));
  const failure = (error) => (error instanceof Refused ? error.message : T.unavailable(error?.message ?? String(error)));

  async function equip(id) {
    if (equipButton(view, id, busy).disabled) return;
    busy = true;
    redraw();
    try {
      const answer = await client.spellSkins(slot, id);
      view = answer;
      status = { text: answer?.note || T.saved, bad: false, good: true };
    } catch (error) {
      status = { text: error instanceof Refused ? error.message : failure(error), bad: true };
    } finally {
      busy = false;
      redraw();
    }
  }

  status = { text: '', bad: false };
  client.spellSkins(slot).then((answer) => {
    view = answer;
    selected = answer?.current ?? '';
    status = { text: steady(), bad: false };
    redraw();
  }, (error) => {
    status = { text: failure(error), bad: true };
    redraw();
  });
  redraw();
  padNavWhileShown(el, () => list.querySelector('.mw-skin-card[aria-selected="true"]'));
  return { el };
}
