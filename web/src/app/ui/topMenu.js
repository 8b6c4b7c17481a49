// The drop-down menus of the plain top bars.
import { dom } from './dom.js';
import { menuPlacement } from './menuGeometry.js';

const openMenus = new Set();

function randomId() {
  let s = '';
  while (s.length < 6) s += Math.random().toString(36).slice(2);
  return s.slice(0, 6);
}

export function closeAllMenus() {
  for (const menu of [...openMenus]) menu.close(false);
}

export function topMenu(options = {}) {
  const id = String(options.id || 'menu');
  const listId = `tb-menu-${id}-${randomId()}`;
  const labelParts = Array.isArray(options.label) ? options.label : [options.label];
  const dot = dom('span.tb-dot', { hidden: true });
  const button = dom('button.tb-menu-btn', {
    type: 'button', 'aria-haspopup': 'menu', 'aria-expanded': 'false', 'aria-controls': listId, title: options.title || undefined,
  }, ...labelParts, dot, dom('span.tb-chev', { 'aria-hidden': 'true' }, '▾'));
  const list = dom('div.tb-menu-list.panel', { id: listId, role: 'menu', 'aria-label': options.title || undefined, hidden: true });
  for (const item of options.items || []) {
    if (item === null || item === undefined || item === false || item === '') continue;
    if (item === '-') {
      list.appendChild(dom('div.tb-sep', { role: 'separator' }));
      continue;
    }
    item.setAttribute('role', 'menuitem');
    item.setAttribute('tabindex', '-1');
    item.classList.add('tb-item');
    list.appendChild(item);
  }
  const el = dom('div.tb-menu', { 'data-menu': id, class: options.className || undefined }, button, list);
  el.style.position = el.style.position || 'relative';

  const items = () => [...list.querySelectorAll('.tb-item')].filter((i) => !i.hidden && i.getClientRects().length);
  let pointerClick = false;
  let refocusTimer = null;

  const place = () => {
    list.style.position = 'fixed';
    list.style.maxWidth = `${Math.max(160, innerWidth - 32)}px`;
    list.style.left = '0px';
    list.style.top = '0px';
    const spot = menuPlacement({
      viewportWidth: document.documentElement.clientWidth || innerWidth,
      viewportHeight: innerHeight,
      menu: el.getBoundingClientRect(),
      listWidth: list.getBoundingClientRect().width,
    });
    Object.assign(list.style, { left: `${spot.left}px`, top: `${spot.top}px`, maxWidth: `${spot.maxWidth}px`, maxHeight: `${spot.maxHeight}px`, overflowY: 'auto' });
  };

  const onOutside = (e) => {
    if (!el.contains(e.target)) menu.close(false);
  };

  const menu = {
    el,
    button,
    list,
    get isOpen() { return !list.hidden; },
    open(focus) {
      for (const other of [...openMenus]) if (other !== menu) other.close(false);
      list.hidden = false;
      button.setAttribute('aria-expanded', 'true');
      openMenus.add(menu);
      place();
      addEventListener('resize', place);
      document.addEventListener('pointerdown', onOutside, true);
      const all = items();
      if (focus === 'first') all[0]?.focus();
      if (focus === 'last') all[all.length - 1]?.focus();
    },
    close(refocus) {
      if (list.hidden) return;
      list.hidden = true;
      button.setAttribute('aria-expanded', 'false');
      openMenus.delete(menu);
      removeEventListener('resize', place);
      document.removeEventListener('pointerdown', onOutside, true);
      if (refocus) button.focus();
    },
    setDot(on, label) {
      dot.hidden = !on;
      const text = button.textContent.replace('▾', '').trim();
      if (on && label) button.setAttribute('aria-label', `${text}, ${label}`);
      else button.removeAttribute('aria-label');
    },
    dispose() {
      menu.close(false);
      clearTimeout(refocusTimer);
      el.remove();
    },
  };

  button.addEventListener('pointerdown', () => { pointerClick = true; });
  button.addEventListener('click', () => {
    const fromKeyboard = !pointerClick;
    pointerClick = false;
    if (menu.isOpen) menu.close(false);
    else menu.open(fromKeyboard ? 'first' : null);
  });
  button.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      menu.open(e.key === 'ArrowDown' ? 'first' : 'last');
    } else if (e.key === 'Escape' && menu.isOpen) {
      e.preventDefault();
      menu.close(true);
    }
  });
  list.addEventListener('keydown', (e) => {
    const all = items();
    const at = all.indexOf(document.activeElement);
    let handled = true;
    if (e.key === 'ArrowDown') all[(at + 1) % all.length]?.focus();
    else if (e.key === 'ArrowUp') all[at < 0 ? all.length - 1 : (at - 1 + all.length) % all.length]?.focus();
    else if (e.key === 'Home') all[0]?.focus();
    else if (e.key === 'End') all[all.length - 1]?.focus();
    else if (e.key === 'Escape') menu.close(true);
    else if (e.key === 'Tab') { menu.close(false); handled = false; }
    else if (e.key === ' ' && document.activeElement?.tagName === 'A' && at >= 0) document.activeElement.click();
    else handled = false;
    if (!handled) return;
    e.preventDefault();
    e.stopPropagation();
  });
  list.addEventListener('click', (e) => {
    if (!e.target.closest('.tb-item')) return;
    menu.close(true);
    // An item that opens a What's new or feedback overlay gets the focus
    // back on the menu button when that overlay closes.
    const opened = () => document.querySelector('.whats-new-overlay, .fb-backdrop');
    const started = performance.now();
    const watch = () => {
      const overlay = opened();
      if (overlay) {
        document.activeElement?.blur?.();
        const mo = new MutationObserver(() => {
          if (overlay.isConnected) return;
          mo.disconnect();
          if (button.isConnected) button.focus();
        });
        mo.observe(overlay.parentNode || document.body, { childList: true });
        return;
      }
      if (performance.now() - started < 1000) refocusTimer = setTimeout(watch, 50);
    };
    refocusTimer = setTimeout(watch, 0);
  });
  return menu;
}
