// The one element builder of the front end. Text is always set as text: no
// value handed to `dom` is ever parsed as markup, so server and player text
// can be passed straight through.

const SELECTOR = /^([A-Za-z][A-Za-z0-9-]*)((?:[.#][A-Za-z0-9_-]+)*)$/;

export function parseSelector(selector) {
  const match = SELECTOR.exec(String(selector));
  if (!match) throw new Error(`dom: not a tag with .class and #id parts: ${JSON.stringify(selector)}`);
  const classes = [];
  let id = '';
  for (const part of match[2].match(/[.#][A-Za-z0-9_-]+/g) || []) {
    if (part[0] === '.') classes.push(part.slice(1));
    else id = part.slice(1);
  }
  return { tag: match[1], classes, id };
}

function append(el, child) {
  if (child === null || child === undefined || child === false) return;
  if (Array.isArray(child)) {
    for (const inner of child) append(el, inner);
    return;
  }
  if (typeof child === 'string' || typeof child === 'number' || typeof child === 'boolean' || typeof child === 'bigint') {
    el.appendChild(el.ownerDocument.createTextNode(String(child)));
    return;
  }
  el.appendChild(child);
}

export function dom(selector, attrs, ...children) {
  const { tag, classes, id } = parseSelector(selector);
  const doc = globalThis.document;
  const el = doc.createElement(tag);
  for (const name of classes) el.classList.add(name);
  if (id) el.id = id;
  for (const [key, value] of Object.entries(attrs || {})) {
    if (value === undefined || value === false || value === null) continue;
    if (key.startsWith('on') && typeof value === 'function') {
      el.addEventListener(key.slice(2).toLowerCase(), value);
    } else if (key === 'class') {
      for (const name of String(value).split(/\s+/)) if (name) el.classList.add(name);
    } else if (value === true) {
      el.setAttribute(key, '');
    } else {
      el.setAttribute(key, String(value));
    }
  }
  for (const child of children) append(el, child);
  return el;
}

export function clear(el) {
  while (el && el.firstChild) el.removeChild(el.firstChild);
  return el;
}

export function byId(id) {
  return globalThis.document.getElementById(id);
}

// An element's kind, for finding its counterpart in a redrawn part.
const kindOf = (el) => `${el.tagName}|${el.getAttribute('role') ?? ''}|${el.classList[0] ?? ''}`;

function sameKind(root, kind) {
  return [root, ...root.querySelectorAll('*')].filter((e) => kindOf(e) === kind);
}

// Makes `parent`'s children the given nodes (texts allowed), node for node
// touching only the ones that differ, so that an unchanged part keeps the
// keyboard focus, an open pop-up and the pointer. When a part holding the
// focus does change, the focus goes to its counterpart in the new part: the
// element of the same kind at the same place among its kind.
export function syncChildren(parent, nodes) {
  const doc = parent.ownerDocument;
  const fresh = nodes.filter((n) => n !== null && n !== undefined && n !== false)
    .map((n) => (typeof n === 'string' ? doc.createTextNode(n) : n));
  fresh.forEach((node, i) => {
    const old = parent.childNodes[i];
    if (!old) {
      parent.appendChild(node);
      return;
    }
    if (old.isEqualNode(node)) return;
    const focused = doc.activeElement;
    const holds = focused && old.nodeType === 1 && old.contains(focused);
    const kind = holds ? kindOf(focused) : '';
    const place = holds ? sameKind(old, kind).indexOf(focused) : -1;
    old.replaceWith(node);
    if (holds && node.nodeType === 1) {
      const twins = sameKind(node, kind);
      (twins[place] ?? twins.at(-1))?.focus({ preventScroll: true });
    }
  });
  while (parent.childNodes.length > fresh.length) parent.lastChild.remove();
  return parent;
}

// Writes that leave an element alone when it already shows what is asked:
// a text or attribute written again with the same value still replaces the
// text node or records a change, and the engine lays out and paints that
// area anew. Screens redrawn on a timer draw through these, so a screen at
// rest changes nothing in its page.
export function setText(el, text) {
  const value = text === undefined || text === null ? '' : String(text);
  if (el.textContent !== value) el.textContent = value;
  return el;
}

// `value` null or undefined removes the attribute; true sets it empty.
export function setAttr(el, name, value) {
  if (value === undefined || value === null || value === false) {
    if (el.hasAttribute(name)) el.removeAttribute(name);
    return el;
  }
  const text = value === true ? '' : String(value);
  if (el.getAttribute(name) !== text) el.setAttribute(name, text);
  return el;
}

export function setHidden(el, hidden) {
  if (el.hidden !== Boolean(hidden)) el.hidden = Boolean(hidden);
  return el;
}

// Adds or removes one class: `classList.add` and `remove` write the class
// attribute even when it already holds what they ask.
export function setClass(el, name, on) {
  if (el.classList.contains(name) !== Boolean(on)) el.classList.toggle(name, Boolean(on));
  return el;
}
