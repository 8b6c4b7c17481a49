// Keyboard use of painted screens: the screen's own keys, Escape for back
// (or to empty a text field), and arrows moving the focus to the nearest
// control in that direction.
import { arrowDirection, nearestInDirection } from './spatial.js';

const BLOCKING = '.mw-dialog-stage, .whats-new-overlay, .panel.overlay, .lb-overlay';

function isTextField(el) {
  if (!el) return false;
  if (el.tagName === 'TEXTAREA') return true;
  return el.tagName === 'INPUT' && !['button', 'checkbox', 'radio', 'submit', 'reset', 'range', 'color', 'file', 'image'].includes(el.type);
}

function shown(el) {
  if (el.closest('[hidden], [inert]')) return false;
  if (!el.getClientRects().length) return false;
  const style = getComputedStyle(el);
  return style.visibility !== 'hidden' && style.display !== 'none';
}

export function focusCandidates(root) {
  return [...root.querySelectorAll('button, input, [tabindex="0"]')].filter((el) => !el.disabled && shown(el));
}

function centreOf(el) {
  const r = el.getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
}

// Moves the focus from the focused element to the nearest candidate in the
// arrow's direction; gives whether it moved.
export function moveFocus(root, key) {
  const direction = arrowDirection(key);
  if (!direction) return false;
  const candidates = focusCandidates(root);
  if (candidates.length === 0) return false;
  const current = document.activeElement;
  if (!current || current === document.body || !root.contains(current)) {
    candidates[0].focus();
    return true;
  }
  const others = candidates.filter((el) => el !== current);
  const index = nearestInDirection(centreOf(current), others.map(centreOf), direction);
  if (index < 0) return false;
  others[index].focus();
  return true;
}

export function stageKeys(stage, options = {}) {
  const root = stage.root || stage;
  const isOverlay = () => root.classList.contains('mw-overlay-stage');
  const handler = (e) => {
    if (!root.isConnected || e.defaultPrevented) return;
    const target = e.target;
    const inside = target === document.body || root.contains(target);
    if (!inside) {
      const inOrdinary = target?.closest?.('.mw-stage:not(.mw-overlay-stage)');
      if (!(isOverlay() && inOrdinary)) return;
    }
    if (document.querySelector(BLOCKING)) return;
    if (!isOverlay() && document.querySelector('.mw-overlay-stage')) return;
    if (options.keys?.(e) === true || e.defaultPrevented) return;
    if (e.key === 'Escape') {
      if (isTextField(target) && target.value && target.dataset.escClears !== 'no') {
        target.value = '';
        target.dispatchEvent(new Event('input', { bubbles: true }));
        e.preventDefault();
        return;
      }
      if (options.back) {
        e.preventDefault();
        options.back(e);
      }
      return;
    }
    if (!arrowDirection(e.key)) return;
    const horizontal = e.key === 'ArrowLeft' || e.key === 'ArrowRight';
    if (horizontal && (isTextField(target) || target?.tagName === 'SELECT')) return;
    if (moveFocus(root, e.key)) e.preventDefault();
  };
  document.addEventListener('keydown', handler);
  return () => document.removeEventListener('keydown', handler);
}
