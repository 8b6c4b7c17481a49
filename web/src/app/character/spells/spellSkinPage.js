// The painted spell-skin page, on the Grimoire's research art: the skins as
// cards, a large preview, and the equip button on the art's "learn"
// control. The caller prepares the skin view and sends the choice.
//
// options: name (the character's name), preview (size) (makes a
// SkinPreview), state () and equip (id) (promises of a view: rows [{id, name,
// art, tag, usable, current, admin}], current, inPlay, note), onClose.
import { dom } from '../../ui/dom.js';
import { Plate } from '../../ui/stage.js';
import { paintedPage } from '../../ui/dialogs/overlay.js';
import { control } from '../../ui/layout.js';
import { SKIN_PAGE as P, skinTexts as T } from './spellbookTable.js';

// The description of a selected row (nothing: no skin).
export function pageDescription(row) {
  if (!row) return T.asAlways;
  if (row.admin && !row.usable) return T.adminTag;
  if (!row.usable) return T.pageLocked(row.tag);
  return T.pageReplaces;
}

// The equip button of the page for the selected id ('' for none).
export function pageButton(view, selected, busy) {
  const current = view?.current ?? '';
  if (selected === current) return { label: selected ? T.equipped : T.noSkinOn, disabled: true };
  const row = view?.rows?.find((r) => r.id === selected);
  const disabled = busy || !view || Boolean(view.inPlay) || (selected !== '' && !row?.usable);
  return { label: selected ? T.equip : T.takeOff, disabled };
}

export async function spellSkinPage(options) {
  let view;
  let selected = '';
  let busy = false;
  let button;
  const equipNow = () => {
    if (!pageButton(view, selected, busy).disabled) equip(selected);
  };
  const page = await paintedPage({
    art: 'grimoire-research',
    className: 'mw-skin-page',
    title: T.pageTitle,
    backTitle: T.pageBack,
    onClose: options.onClose,
    keys: (e) => {
      if (e.key !== 'Enter' || e.target?.closest?.('.mw-skin-page-card')) return false;
      e.preventDefault();
      equipNow();
      return true;
    },
  });
  if (!page) return null;
  const { stage, layout, art } = page;
  const text = (at, value, extra = {}) => stage.text(at, value, { align: 'lm', size: 12, ...extra });
  text(P.heading, T.pageHeading(options.name ?? ''), { size: 14, className: 'mw-skin-page-heading' });
  const list = dom('div.mw-skin-page-list', { role: 'listbox', 'aria-label': T.pageTitle });
  list.style.overflowY = 'auto';
  stage.put(list, P.list, 35);
  const nameEl = text(P.name, '', { size: 14, className: 'mw-skin-page-name' });
  const preview = options.preview?.(P.previewSize);
  if (preview?.el) stage.put(dom('div.mw-skin-page-preview', null, preview.el), P.preview, 35);
  const tagEl = text(P.tag, '', { className: 'mw-skin-page-tag', maxWidth: P.description[2] });
  const descriptionEl = text(P.description, '', { align: 'lt', className: 'mw-skin-page-description', maxWidth: P.description[2] });
  text(P.legend, T.legend, { align: 'lt', size: 10, className: 'mw-skin-page-legend', maxWidth: P.description[2] });
  const statusEl = text(P.status, T.pageLoading, { className: 'mw-skin-page-status', maxWidth: 600 });
  const spec = control(layout, 'learn');
  button = new Plate(art, stage.canvas, { spec, kind: 'blank', at: spec?.hitRect, label: T.equip, onClick: equipNow });
  button.el.classList.add('mw-skin-page-equip');

  const setStatus = (value, bad = false) => {
    statusEl.textContent = value;
    statusEl.classList.toggle('error', bad);
  };

  const card = (row) => {
    const id = row?.id ?? '';
    const on = id === (view?.current ?? '');
    let tag = '';
    if (row?.admin) tag = T.pageAdmin;
    else if (on) tag = T.equipped;
    else if (row) tag = row.tag ?? '';
    const el = dom('button.mw-skin-page-card', {
      type: 'button',
      role: 'option',
      'data-skin': id,
      'aria-selected': String(id === selected),
      class: [row && !row.usable ? 'locked' : '', on ? 'equipped' : ''].join(' '),
    }, dom('span.mw-skin-card-name', null, row?.name ?? T.none), tag ? dom('span.mw-skin-card-tag', null, tag) : null);
    el.addEventListener('click', () => {
      selected = id;
      redraw();
    });
    el.addEventListener('dblclick', () => {
      selected = id;
      redraw();
      equipNow();
    });
    return el;
  };

  function redraw() {
    if (page.closed) return;
    list.replaceChildren(card(undefined), ...(view?.rows ?? []).map(card));
    const row = selected ? view?.rows?.find((r) => r.id === selected) : undefined;
    nameEl.textContent = row?.name ?? T.none;
    tagEl.textContent = row ? (row.admin ? T.pageAdmin : row.tag ?? '') : '';
    descriptionEl.textContent = pageDescription(row);
    if (preview && preview.art !== (row?.art || undefined)) preview.show(row?.art, row ? T.flightAndImpact(row.name) : T.noSkin);
    const b = pageButton(view, selected, busy);
    button.label = b.label;
    button.disabled = b.disabled;
    button.title = b.disabled ? b.label : `${b.label}${T.enterKey}`;
  }

  async function equip(id) {
    busy = true;
    redraw();
    try {
      view = await options.equip(id);
      setStatus(view?.note || T.saved);
    } catch (error) {
      setStatus(error?.message ?? String(error), true);
    } finally {
      busy = false;
      redraw();
    }
  }

  redraw();
  Promise.resolve().then(() => options.state()).then((answer) => {
    view = answer;
    selected = answer?.current ?? '';
    setStatus(answer?.inPlay ? T.pageInPlay(options.name ?? '') : T.pageHow(options.name ?? ''));
    redraw();
  }, (error) => {
    setStatus(T.unavailable(error?.message ?? String(error)), true);
    redraw();
  });
  return page;
}
