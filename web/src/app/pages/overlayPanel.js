// The modal overlay shared by the What's new, guide and credits panels: a
// click on the backdrop closes, pointer and mouse events stop here so the
// arena behind never reacts, pointer lock is let go, and every key is
// swallowed in the capture phase (Escape closes).
import { dom } from '../ui/dom.js';
import { holdPageUnder } from '../ui/dialogs/modalPanel.js';

const BLOCKED = ['pointerdown', 'pointerup', 'pointermove', 'mousedown', 'mouseup', 'click', 'wheel', 'contextmenu'];

export function panelHead(title, ...extra) {
  const close = dom('button.link.wn-close', { type: 'button', 'aria-label': 'Close' }, 'Close');
  const head = dom('div.wn-head', null, dom('h2', null, title), dom('span.spacer'), ...extra, close);
  return { head, close };
}

// Shows `panel` over the page; gives the close function.
export function showOverlay(panel, closeButton, onClose) {
  const overlay = dom('div.whats-new-overlay', null, panel);
  let open = true;
  let release = () => {};
  const onKey = (e) => {
    e.stopPropagation();
    e.stopImmediatePropagation?.();
    if (e.key === 'Escape') {
      e.preventDefault();
      close();
    }
  };
  const close = () => {
    if (!open) return;
    open = false;
    overlay.remove();
    release();
    globalThis.removeEventListener('keydown', onKey, true);
    onClose?.();
  };
  overlay.addEventListener('click', (e) => {
    if (e.target === overlay) close();
  });
  for (const type of BLOCKED) overlay.addEventListener(type, (e) => e.stopPropagation());
  closeButton.addEventListener('click', () => close());
  if (document.pointerLockElement) document.exitPointerLock?.();
  globalThis.addEventListener('keydown', onKey, true);
  document.body.appendChild(overlay);
  release = holdPageUnder(overlay);
  closeButton.focus();
  return close;
}
