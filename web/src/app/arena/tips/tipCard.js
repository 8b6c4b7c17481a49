// The hint card: the tip's title and text, "Got it", "No more tips" and
// "How to play", closing by itself after its display time.
import { dom } from '../../ui/dom.js';
import { hintById, tipDisplayMs } from './hints.js';
import { tipCardTexts as T } from './hintsTable.js';

// The "How to play" guide registers its opener here; until it does, the
// button opens nothing.
let guideOpener;
export function setHowToPlayOpener(open) {
  guideOpener = typeof open === 'function' ? open : undefined;
}
export function openHowToPlay(section) {
  guideOpener?.(section);
}

// options: setTimeout / clearTimeout (a fake clock in tests).
export function tipCard(id, text, onClose, account, options = {}) {
  const hint = hintById(id);
  const later = options.setTimeout ?? globalThis.setTimeout;
  const cancel = options.clearTimeout ?? globalThis.clearTimeout;
  let closed = false;
  let timer;
  const close = () => {
    if (closed) return;
    closed = true;
    cancel(timer);
    card.remove();
    onClose?.();
  };
  const button = (cls, label, title, run) => dom(`button.${cls}`, { type: 'button', title: title || undefined, onclick: run }, label);
  const card = dom('div.panel.hint-card.tip-card', { role: 'status', 'aria-live': 'polite', 'data-tip': id },
    dom('div.tip-head', null,
      dom('b', null, T.tip),
      dom('span.tip-title', null, hint?.title ?? ''),
      dom('span.tip-spacer'),
      button('tip-close', T.close, T.closeTitle, close)),
    dom('p.hint-text', null, text),
    dom('div.tip-actions', null,
      button('tip-got-it', T.gotIt, '', close),
      button('tip-no-more', T.noMore, T.noMoreTitle, () => {
        account?.setOff(true);
        close();
      }),
      button('tip-how-to', T.howTo, '', () => openHowToPlay(hint?.guide))));
  for (const type of ['pointerdown', 'pointerup', 'mousedown', 'mouseup', 'click', 'dblclick', 'contextmenu', 'wheel']) {
    card.addEventListener(type, (e) => e.stopPropagation());
  }
  timer = later(close, tipDisplayMs(text));
  card.closeTip = close;
  return card;
}
