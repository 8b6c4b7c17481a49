// Hover text drawn by the page rather than by the engine. The desktop app's
// engine keeps its own tooltip up until the pointer moves again, even once
// the screen under it has gone; the page's tip goes with its control.
// While the pointer rests on an element with a `title`, the title waits in
// `data-mw-title` (so the engine has nothing to show) and the tip shows it;
// the title is put back once the pointer leaves, a key or button is
// pressed, or the control is gone or covered (a screen change, a dialog).
const REST_MS = 500;
const TITLED = '[title]:not([title=""]), [data-mw-title]';

let tip = null;
let anchor = null;
let timer = 0;
let at = { x: 0, y: 0 };
let watch = null;

function tipElement() {
  if (!tip) {
    tip = document.createElement('div');
    tip.className = 'mw-hover-tip';
    tip.setAttribute('role', 'tooltip');
    tip.hidden = true;
  }
  if (!tip.isConnected) document.body.append(tip);
  return tip;
}

// Puts the title back and hides the tip.
function hideHoverTip() {
  clearTimeout(timer);
  timer = 0;
  watch?.disconnect();
  if (tip) tip.hidden = true;
  if (!anchor) return;
  const text = anchor.dataset.mwTitle;
  delete anchor.dataset.mwTitle;
  if (!anchor.hasAttribute('title') && text) anchor.setAttribute('title', text);
  anchor = null;
}

function place() {
  const el = tipElement();
  el.hidden = false;
  const { width, height } = el.getBoundingClientRect();
  const left = Math.max(4, Math.min(at.x + 12, window.innerWidth - width - 4));
  const below = at.y + 20;
  const top = below + height + 4 <= window.innerHeight ? below : Math.max(4, at.y - height - 8);
  el.style.left = `${left}px`;
  el.style.top = `${top}px`;
}

function show() {
  timer = 0;
  if (!anchor || !stillThere()) {
    hideHoverTip();
    return;
  }
  tipElement().textContent = anchor.dataset.mwTitle;
  place();
}

// The control is still in the page and the topmost thing under the pointer.
function stillThere() {
  if (!anchor?.isConnected) return false;
  const top = document.elementFromPoint(at.x, at.y);
  return Boolean(top && (anchor.contains(top) || top === tip));
}

// Takes the element's title into its keeping (the engine then has none).
function keep(el) {
  el.dataset.mwTitle = el.getAttribute('title');
  el.removeAttribute('title');
}

function pointerAt(event) {
  at = { x: event.clientX, y: event.clientY };
  const target = event.target instanceof Element ? event.target.closest(TITLED) : null;
  if (target !== anchor) {
    hideHoverTip();
    if (!target || !target.hasAttribute('title')) return;
    anchor = target;
    keep(target);
    timer = setTimeout(show, REST_MS);
    // Whatever changes the page may take the control away or lay
    // something over it.
    watch ??= new MutationObserver(() => {
      if (anchor && !stillThere()) hideHoverTip();
    });
    watch.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['hidden', 'class', 'style'] });
    return;
  }
  // The screen changed the title while the pointer rests on it.
  if (target?.hasAttribute('title')) {
    keep(target);
    if (tip && !tip.hidden) tip.textContent = target.dataset.mwTitle;
  }
}

// Wires the page's hover text once, on `doc`.
export function installHoverTips(doc = document) {
  doc.addEventListener('pointerover', pointerAt, true);
  doc.addEventListener('pointermove', pointerAt, true);
  doc.addEventListener('pointerout', (event) => {
    if (anchor && !(event.relatedTarget instanceof Node && anchor.contains(event.relatedTarget))) hideHoverTip();
  }, true);
  for (const type of ['pointerdown', 'keydown', 'wheel']) doc.addEventListener(type, hideHoverTip, true);
  doc.defaultView?.addEventListener('blur', hideHoverTip);
}
