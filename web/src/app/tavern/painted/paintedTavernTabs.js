// The painted tavern's tab row, laid out again when the offered set changes
// (Spells comes once the spell book has loaded).
import { dom } from '../../ui/dom.js';
import { Plate } from '../../ui/stage.js';
import { control, rectOf } from '../../ui/layout.js';
import { offeredTabs, tabLabelSize, tabRects } from './paintedTavernRules.js';
import { TAB_SIZE, tavernTexts as T } from './paintedTavernTable.js';

const blank = (id) => ({ id, hitRect: [0, 0, 0, 0] });

// gone () tells when the page has closed. Gives the row's draw.
export function tavernTabs({ stage, art, layout, root, model }, measure, gone) {
  const first = rectOf(control(layout, 'tab-matches')?.hitRect) ?? [16, 56, 46, 22];
  const last = rectOf(control(layout, 'tab-hall')?.hitRect) ?? [578, 56, 46, 22];
  const tabRow = dom('div.mw-tv-tabs', { role: 'toolbar', 'aria-label': T.title });
  stage.put(tabRow, null, 46);
  let tabPlates = [];
  let tabIds = '';
  // The measure below reads the face from a canvas, which may be a stand-in
  // while the page font loads, and an engine may draw the face a little
  // wider: once the font is in and the row laid out, every tab steps down
  // together until each word shows whole.
  const fitTabs = async () => {
    const plates = tabPlates;
    await globalThis.document?.fonts?.ready;
    await new Promise((resolve) => requestAnimationFrame(resolve));
    if (gone() || plates !== tabPlates || !plates.length) return;
    const isCut = (label) => label.scrollWidth > label.clientWidth + 0.5;
    const cut = () => plates.some(({ plate }) => isCut(plate.labelEl));
    let size = parseFloat(plates[0].plate.labelEl.style.fontSize);
    while (size > TAB_SIZE.smallest && cut()) {
      size = Math.max(TAB_SIZE.smallest, size - TAB_SIZE.step);
      for (const { plate } of plates) plate.labelEl.style.fontSize = `${size}px`;
    }
    root.style.setProperty('--mw-tv-tab-size', `${size}px`);
    // At the smallest size a word still too wide closes up its letters.
    for (const { plate } of plates) {
      for (let tight = TAB_SIZE.spacing; tight >= TAB_SIZE.tightest && isCut(plate.labelEl); tight -= TAB_SIZE.spacingStep) {
        plate.labelEl.style.letterSpacing = `${tight.toFixed(2)}em`;
      }
    }
  };
  const layTabs = () => {
    const tabs = offeredTabs(model);
    const ids = tabs.map((t) => t.id).join();
    if (ids === tabIds) return;
    tabIds = ids;
    const rects = tabRects(first, last, tabs.length);
    const tabSize = tabLabelSize(tabs.map((t) => t.label), (rects[0]?.[2] ?? 0) - 6, measure);
    tabRow.replaceChildren();
    tabPlates = tabs.map((tab, i) => {
      const p = new Plate(art, tabRow, {
        spec: blank(`tab-${tab.id}`), at: rects[i], label: tab.label, title: tab.title, className: `mw-tv-tab mw-tv-tab-${tab.id}`,
        selected: tab.id === 'matches', onClick: () => (tab.id === 'matches' ? undefined : model.tab(tab.id)),
      });
      p.el.dataset.tab = tab.id;
      p.labelEl.style.fontSize = `${tabSize}px`;
      model.markTab(tab.id, p.el);
      return { tab, plate: p };
    });
    root.style.setProperty('--mw-tv-tab-size', `${tabSize}px`);
    fitTabs();
  };
  return () => {
    layTabs();
    const tourney = tabPlates.find((t) => t.tab.id === 'tourney');
    if (tourney) {
      const needs = Boolean(model.tourneyNeedsYou());
      tourney.plate.el.classList.toggle('needs', needs);
      tourney.plate.title = needs ? T.needsYou : tourney.tab.title;
    }
  };
}
