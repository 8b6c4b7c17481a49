// Panels of which one stands open at a time, and the plain frame most of
// them wear.
import { dom } from '../dom.js';
import { openModalPanel } from './modalPanel.js';

// `build` (release, ...args) opens the panel and gives its handle
// {close, focus, open, el}; it calls `release` when the panel closes. The
// returned `open` (...args) opens one; while one is open, `again` says what
// asking does: "focus" focuses that one and gives it back, "replace" closes
// it and opens a new one, "refuse" gives null. `close` closes the open one.
export function onePanel(build, { again = 'focus' } = {}) {
  let current = null;
  function open(...args) {
    if (current && again === 'replace') current.close();
    else if (current && again === 'refuse') return null;
    else if (current) {
      current.focus();
      return current;
    }
    let handle = null;
    handle = build(() => {
      if (current === handle) current = null;
    }, ...args);
    if (handle.open) current = handle;
    return handle;
  }
  return { open, close: () => current?.close() };
}

// The handle of an open modal panel; `focus` puts the focus in it.
export function panelHandle(panel, focus) {
  return { close: () => panel.close(), focus, get open() { return panel.open; }, el: panel.backdrop };
}

// A modal panel (`modal`: openModalPanel's options) with a head of its
// heading and close button, a status line and a body that reads `loading`
// at first; the parts' classes start with `prefix`. `say` (text, bad) sets
// the status line.
export function headedPanel(prefix, { heading, closeText, loading, ...modal }) {
  const status = dom(`p.${prefix}-status`, { role: 'status' });
  const body = dom(`div.${prefix}-body`, null, loading);
  const closeButton = dom(`button.${prefix}-close`, { type: 'button' }, closeText);
  const panel = openModalPanel(modal);
  closeButton.addEventListener('click', () => panel.close());
  panel.box.append(dom(`div.${prefix}-head`, null, dom('h2', null, heading), closeButton), status, body);
  const say = (text, bad = false) => {
    status.textContent = text || '';
    status.classList.toggle('bad', Boolean(bad && text));
  };
  return { panel, body, closeButton, say };
}
