// The "How to play" guide panel, its buttons, the arena-type entry and the
// controls section built from the bindings in use.
import { dom } from '../ui/dom.js';
import { controlsHelpPage } from '../input/controlsHelp.js';
import { keyBindings } from '../input/keyBindings.js';
import { padBinds, padFamily, readGamepad } from '../input/gamepad.js';
import { CONTROLS_SECTION, GuideSections } from './guideSections.js';
import { panelHead, showOverlay } from './overlayPanel.js';
import { richText } from './richText.js';

// How the controls section's button opens the Controls panel, another
// screen's: the shell hands it in when the page starts.
let controlsOpener;
export function setControlsOpener(open) {
  controlsOpener = open;
}

// The sections in order with "controls" built from the given bindings.
export function guidePages(keys, pad, family, sections = GuideSections) {
  return sections.map((s) => (s.id === CONTROLS_SECTION ? controlsHelpPage(keys, pad, family) : s));
}

export function liveGuidePages() {
  const pad = readGamepad();
  return guidePages(keyBindings(), padBinds(), padFamily(pad?.id ?? ''));
}

function block(b) {
  if (b.p !== undefined) return dom('p', null, ...richText(b.p));
  if (b.list) return dom('ul', null, ...b.list.map((t) => dom('li', null, ...richText(t))));
  if (b.table) {
    return dom('div.lb-scroll', null, dom('table.g-table', null,
      b.head ? dom('thead', null, dom('tr', null, ...b.head.map((h) => dom('th', null, ...richText(h))))) : null,
      dom('tbody', null, ...b.table.map(([head, cell]) => dom('tr', null,
        dom('th', { scope: 'row' }, ...richText(head)),
        dom('td', null, ...richText(cell)))))));
  }
  return null;
}

let openClose = null;

export function guideOpen() {
  return openClose !== null;
}

// options.pages: the sections to show (tests); else the live ones.
export function openGuide(section, onClose, options = {}) {
  if (openClose) return;
  const pages = options.pages ?? liveGuidePages();
  const { head, close } = panelHead('How to play',
    dom('a.small', { href: '/how-to-play', target: '_blank', rel: 'noopener' }, 'Open as a page'));
  let closeGuide = () => {};
  const sections = pages.map((s) => dom('section.g-section', { 'data-section': s.id },
    dom('h3', null, s.title),
    ...s.blocks.map(block),
    s.id === CONTROLS_SECTION
      ? dom('p', null, dom('button.g-controls', {
        type: 'button',
        onclick: () => {
          closeGuide();
          (options.openControls ?? controlsOpener)();
        },
      }, 'Change keys, gamepad and touch...'))
      : null));
  const body = dom('div.g-body', null, ...sections);
  const toc = dom('nav.g-toc', { 'aria-label': 'Sections' }, ...pages.map((s) => dom('button.chip-btn', {
    type: 'button',
    'data-section': s.id,
    onclick: () => body.querySelector(`section.g-section[data-section="${s.id}"]`)?.scrollIntoView?.({ behavior: 'smooth', block: 'start' }),
  }, s.title)));
  const panel = dom('div', { class: 'panel leaderboard guide', role: 'dialog', 'aria-modal': 'true', 'aria-label': 'How to play' },
    head, toc, body);
  closeGuide = showOverlay(panel, close, () => {
    openClose = null;
    onClose?.();
  });
  openClose = closeGuide;
  if (section) {
    sections.find((s) => s.getAttribute('data-section') === section)?.scrollIntoView?.({ block: 'start' });
  }
  close.focus();
}

export function guideButton(selector = 'button.link', label = 'How to play') {
  const button = dom(selector, {
    type: 'button',
    class: 'guide-btn',
    title: 'How to play: the goal, classes, spells, shrines, controls and tips',
  }, label);
  button.addEventListener('click', (e) => {
    e.stopPropagation();
    openGuide();
  });
  return button;
}
