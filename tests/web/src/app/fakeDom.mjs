// A small page for node tests of code that builds elements: a document with
// a body, elements with classes, attributes, styles, children and listeners,
// text nodes, canvases whose 2D context draws nothing, and a window with its
// size, events and animation frames run by hand. `installFakeDom` puts it on
// globalThis; the returned `remove` takes it off again.
//
// Selectors understood by querySelector(All): a tag, ".class", "#id" and
// their compounds ("button.arena-gear"), and descendant chains of those.

class FakeEvent {
  constructor(type, init = {}) {
    this.type = type;
    this.detail = init.detail;
    this.key = init.key;
    this.bubbles = Boolean(init.bubbles);
    this.defaultPrevented = false;
    this.target = null;
    this.propagationStopped = false;
  }

  preventDefault() {
    this.defaultPrevented = true;
  }

  stopPropagation() {
    this.propagationStopped = true;
  }
}

class FakeCustomEvent extends FakeEvent {}

class Listening {
  #listeners = new Map();

  addEventListener(type, fn) {
    if (!this.#listeners.has(type)) this.#listeners.set(type, new Set());
    this.#listeners.get(type).add(fn);
  }

  removeEventListener(type, fn) {
    this.#listeners.get(type)?.delete(fn);
  }

  listenerCount(type) {
    return this.#listeners.get(type)?.size ?? 0;
  }

  dispatchEvent(event) {
    event.target ??= this;
    for (const fn of [...(this.#listeners.get(event.type) ?? [])]) fn.call(this, event);
    if (event.bubbles && !event.propagationStopped && this.parentNode) this.parentNode.dispatchEvent(event);
    return !event.defaultPrevented;
  }
}

class FakeNode extends Listening {
  parentNode = null;
  childNodes = [];

  constructor(ownerDocument) {
    super();
    this.ownerDocument = ownerDocument;
  }

  get firstChild() {
    return this.childNodes[0] ?? null;
  }

  get lastChild() {
    return this.childNodes.at(-1) ?? null;
  }

  get children() {
    return this.childNodes.filter((n) => n instanceof FakeElement);
  }

  get childElementCount() {
    return this.children.length;
  }

  get firstElementChild() {
    return this.children[0] ?? null;
  }

  get isConnected() {
    let node = this;
    while (node.parentNode) node = node.parentNode;
    return node === this.ownerDocument?.documentElement || node === this.ownerDocument;
  }

  appendChild(child) {
    child.parentNode?.removeChild(child);
    child.parentNode = this;
    this.childNodes.push(child);
    return child;
  }

  append(...children) {
    for (const child of children) this.appendChild(typeof child === 'string' ? this.ownerDocument.createTextNode(child) : child);
  }

  prepend(...children) {
    const nodes = children.map((c) => (typeof c === 'string' ? this.ownerDocument.createTextNode(c) : c));
    for (const node of nodes) node.parentNode?.removeChild(node);
    for (const node of nodes) node.parentNode = this;
    this.childNodes.unshift(...nodes);
  }

  insertBefore(child, before) {
    if (!before) return this.appendChild(child);
    child.parentNode?.removeChild(child);
    child.parentNode = this;
    this.childNodes.splice(this.childNodes.indexOf(before), 0, child);
    return child;
  }

  get nextSibling() {
    const siblings = this.parentNode?.childNodes ?? [];
    return siblings[siblings.indexOf(this) + 1] ?? null;
  }

  after(...nodes) {
    const parent = this.parentNode;
    if (!parent) return;
    const next = this.nextSibling;
    for (const node of nodes) parent.insertBefore(typeof node === 'string' ? this.ownerDocument.createTextNode(node) : node, next);
  }

  replaceWith(...nodes) {
    const parent = this.parentNode;
    if (!parent) return;
    const next = this.nextSibling;
    parent.removeChild(this);
    for (const node of nodes) parent.insertBefore(typeof node === 'string' ? this.ownerDocument.createTextNode(node) : node, next);
  }

  removeChild(child) {
    const at = this.childNodes.indexOf(child);
    if (at >= 0) this.childNodes.splice(at, 1);
    child.parentNode = null;
    return child;
  }

  remove() {
    this.parentNode?.removeChild(this);
  }

  replaceChildren(...children) {
    for (const child of [...this.childNodes]) this.removeChild(child);
    this.append(...children);
  }

  contains(node) {
    for (let n = node; n; n = n.parentNode) if (n === this) return true;
    return false;
  }

  get textContent() {
    return this.childNodes.map((n) => n.textContent).join('');
  }

  set textContent(text) {
    this.replaceChildren();
    if (text !== '' && text !== null && text !== undefined) this.appendChild(this.ownerDocument.createTextNode(String(text)));
  }
}

class FakeText extends FakeNode {
  constructor(ownerDocument, data) {
    super(ownerDocument);
    this.data = data;
  }

  cloneNode() {
    return new FakeText(this.ownerDocument, this.data);
  }

  isEqualNode(other) {
    return other instanceof FakeText && other.data === this.data;
  }

  get textContent() {
    return this.data;
  }

  set textContent(text) {
    this.data = String(text);
  }
}

class FakeClassList {
  #set = new Set();

  constructor(owner) {
    this.owner = owner;
  }

  add(...names) {
    for (const n of names) this.#set.add(n);
  }

  remove(...names) {
    for (const n of names) this.#set.delete(n);
  }

  contains(name) {
    return this.#set.has(name);
  }

  toggle(name, force) {
    const on = force === undefined ? !this.#set.has(name) : Boolean(force);
    if (on) this.#set.add(name);
    else this.#set.delete(name);
    return on;
  }

  get value() {
    return [...this.#set].join(' ');
  }

  set value(text) {
    this.#set = new Set(String(text).split(/\s+/).filter(Boolean));
  }

  [Symbol.iterator]() {
    return this.#set[Symbol.iterator]();
  }
}

function fakeStyle() {
  const props = new Map();
  return Object.assign(Object.create(null), {
    setProperty(name, value) {
      props.set(name, String(value));
    },
    removeProperty(name) {
      props.delete(name);
    },
    getPropertyValue(name) {
      return props.get(name) ?? '';
    },
  });
}

function stubContext(canvas) {
  return {
    canvas,
    imageSmoothingEnabled: true,
    createImageData(w, h) {
      return { width: w, height: h, data: new Uint8ClampedArray(w * h * 4) };
    },
    putImageData() {
      canvas.puts += 1;
    },
    drawImage() {},
    clearRect() {},
    fillRect() {},
    fillText() {},
    measureText: (text) => ({ width: String(text).length * 6 }),
    save() {},
    restore() {},
    setTransform() {},
    translate() {},
    rotate() {},
    scale() {},
    beginPath() {},
    closePath() {},
    moveTo() {},
    lineTo() {},
    arc() {},
    roundRect() {},
    fill() {},
    stroke() {},
    strokeRect() {},
  };
}

class FakeElement extends FakeNode {
  id = '';
  hidden = false;
  disabled = false;
  value = '';
  rect = { left: 0, top: 0, right: 0, bottom: 0, width: 0, height: 0 };
  #attributes = new Map();

  constructor(ownerDocument, tag) {
    super(ownerDocument);
    this.tagName = tag.toUpperCase();
    this.localName = tag.toLowerCase();
    this.classList = new FakeClassList(this);
    this.style = fakeStyle();
    // `data-*` attributes, as in a page: `dataset.fooBar` is `data-foo-bar`.
    const attributes = this.#attributes;
    const dataName = (key) => `data-${String(key).replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`)}`;
    this.dataset = new Proxy({}, {
      get: (_, key) => (typeof key === 'string' && attributes.has(dataName(key)) ? attributes.get(dataName(key)) : undefined),
      set: (_, key, value) => (attributes.set(dataName(key), String(value)), true),
      deleteProperty: (_, key) => (attributes.delete(dataName(key)), true),
      has: (_, key) => attributes.has(dataName(key)),
      ownKeys: () => [...attributes.keys()].filter((n) => n.startsWith('data-'))
        .map((n) => n.slice(5).replace(/-([a-z])/g, (_, c) => c.toUpperCase())),
      getOwnPropertyDescriptor: (_, key) => (attributes.has(dataName(key))
        ? { value: attributes.get(dataName(key)), enumerable: true, configurable: true, writable: true } : undefined),
    });
    if (this.localName === 'canvas') {
      this.width = 300;
      this.height = 150;
      this.puts = 0;
      const context = stubContext(this);
      this.getContext = (kind) => (kind === '2d' ? context : null);
    }
  }

  get className() {
    return this.classList.value;
  }

  get title() {
    return this.#attributes.get('title') ?? '';
  }

  set title(text) {
    this.#attributes.set('title', String(text));
  }

  set className(text) {
    this.classList.value = text;
  }

  setAttribute(name, value) {
    if (name === 'id') this.id = String(value);
    else if (name === 'class') this.className = value;
    else if (name === 'hidden') this.hidden = true;
    else if (name === 'disabled') this.disabled = true;
    else this.#attributes.set(name, String(value));
  }

  getAttribute(name) {
    if (name === 'id') return this.id || null;
    if (name === 'class') return this.className || null;
    return this.#attributes.has(name) ? this.#attributes.get(name) : null;
  }

  hasAttribute(name) {
    return this.getAttribute(name) !== null;
  }

  removeAttribute(name) {
    if (name === 'hidden') this.hidden = false;
    else if (name === 'disabled') this.disabled = false;
    else this.#attributes.delete(name);
  }

  getBoundingClientRect() {
    return { ...this.rect, x: this.rect.left, y: this.rect.top };
  }

  // The same tag, attributes and states, and equal children in order.
  isEqualNode(other) {
    if (!(other instanceof FakeElement) || other.tagName !== this.tagName) return false;
    if (other.id !== this.id || other.className !== this.className || other.hidden !== this.hidden || other.disabled !== this.disabled) return false;
    const mine = [...this.#attributes];
    if (mine.length !== [...other.#attributes].length || mine.some(([name, value]) => other.#attributes.get(name) !== value)) return false;
    return other.childNodes.length === this.childNodes.length && this.childNodes.every((child, i) => child.isEqualNode(other.childNodes[i]));
  }

  // A copy with the classes, attributes and (when deep) the children; not
  // the listeners, as in a page.
  cloneNode(deep = false) {
    const copy = new FakeElement(this.ownerDocument, this.localName);
    copy.id = this.id;
    copy.hidden = this.hidden;
    copy.className = this.className;
    for (const [name, value] of this.#attributes) copy.setAttribute(name, value);
    if (deep) for (const child of this.childNodes) copy.appendChild(child.cloneNode(true));
    return copy;
  }

  focus() {
    this.ownerDocument.activeElement = this;
  }

  blur() {
    if (this.ownerDocument.activeElement === this) this.ownerDocument.activeElement = this.ownerDocument.body;
  }

  click() {
    if (this.disabled) return;
    this.dispatchEvent(new FakeEvent('click', { bubbles: true }));
  }

  matches(selector) {
    return matchesCompound(this, selector.trim());
  }

  querySelectorAll(selector) {
    const chain = selector.trim().split(/\s+/);
    const out = [];
    const walk = (node) => {
      for (const child of node.children) {
        if (matchesChain(child, chain, this)) out.push(child);
        walk(child);
      }
    };
    walk(this);
    return out;
  }

  querySelector(selector) {
    return this.querySelectorAll(selector)[0] ?? null;
  }
}

function matchesCompound(el, compound) {
  const m = /^([a-zA-Z][a-zA-Z0-9-]*)?((?:[.#][A-Za-z0-9_-]+)*)$/.exec(compound);
  if (!m) throw new Error(`fake DOM: selector "${compound}" not understood`);
  if (m[1] && el.localName !== m[1].toLowerCase()) return false;
  for (const part of m[2].match(/[.#][A-Za-z0-9_-]+/g) ?? []) {
    if (part[0] === '.' && !el.classList.contains(part.slice(1))) return false;
    if (part[0] === '#' && el.id !== part.slice(1)) return false;
  }
  return true;
}

function matchesChain(el, chain, root) {
  if (!matchesCompound(el, chain[chain.length - 1])) return false;
  let at = chain.length - 2;
  for (let node = el.parentNode; node && node !== root.parentNode && at >= 0; node = node.parentNode) {
    if (node instanceof FakeElement && matchesCompound(node, chain[at])) at -= 1;
  }
  return at < 0;
}

// A select's value is its chosen option's, the first one until one is chosen.
class FakeSelect extends FakeElement {
  #chosen;

  constructor(ownerDocument, tag) {
    super(ownerDocument, tag);
    delete this.value; // the element's plain field would hide the accessors
  }

  get value() {
    const values = this.querySelectorAll('option').map((o) => o.value || (o.getAttribute('value') ?? o.textContent));
    return values.find((v) => v === this.#chosen) ?? values[0] ?? '';
  }

  set value(text) {
    this.#chosen = String(text);
  }
}

class FakeDocument extends FakeNode {
  visibilityState = 'visible';
  fullscreenElement = null;
  fullscreenEnabled = false;
  pointerLockElement = null;

  constructor() {
    super(null);
    this.ownerDocument = this;
    this.documentElement = new FakeElement(this, 'html');
    this.documentElement.parentNode = this;
    this.childNodes.push(this.documentElement);
    this.body = new FakeElement(this, 'body');
    this.documentElement.appendChild(this.body);
    this.activeElement = this.body;
  }

  createElement(tag) {
    return String(tag).toLowerCase() === 'select' ? new FakeSelect(this, tag) : new FakeElement(this, tag);
  }

  // Drawings (an SVG's shapes) are plain elements here.
  createElementNS(namespace, tag) {
    return new FakeElement(this, tag);
  }

  createTextNode(text) {
    return new FakeText(this, String(text));
  }

  getElementById(id) {
    const walk = (node) => {
      for (const child of node.children) {
        if (child.id === id) return child;
        const found = walk(child);
        if (found) return found;
      }
      return null;
    };
    return walk(this.documentElement);
  }

  querySelector(selector) {
    return this.documentElement.matches(selector) ? this.documentElement : this.documentElement.querySelector(selector);
  }

  querySelectorAll(selector) {
    return this.documentElement.querySelectorAll(selector);
  }

  exitPointerLock() {
    this.pointerLockElement = null;
  }
}

const GLOBALS = [
  'document', 'window', 'CustomEvent', 'Event', 'requestAnimationFrame', 'cancelAnimationFrame', 'innerWidth', 'innerHeight',
  'devicePixelRatio', 'addEventListener', 'removeEventListener', 'dispatchEvent', 'HTMLElement', 'matchMedia',
];

// Installs the page. `width` x `height` is the window; animation frames wait
// in `frames` until `runFrame(time)` runs the oldest (or all that wait).
export function installFakeDom({ width = 1280, height = 720 } = {}) {
  const saved = new Map(GLOBALS.map((name) => [name, Object.getOwnPropertyDescriptor(globalThis, name)]));
  const document = new FakeDocument();
  const win = new Listening();
  let frameId = 0;
  const frames = new Map();
  const page = {
    document,
    window: win,
    frames,
    runFrame(time) {
      const waiting = [...frames.entries()];
      frames.clear();
      for (const [, fn] of waiting) fn(time);
      return waiting.length;
    },
    resize(w, h) {
      globalThis.innerWidth = w;
      globalThis.innerHeight = h;
      win.dispatchEvent(new FakeEvent('resize'));
    },
    remove() {
      for (const [name, descriptor] of saved) {
        if (descriptor) Object.defineProperty(globalThis, name, descriptor);
        else delete globalThis[name];
      }
    },
  };
  const set = (name, value) => Object.defineProperty(globalThis, name, { value, writable: true, configurable: true });
  set('document', document);
  set('window', globalThis);
  set('CustomEvent', FakeCustomEvent);
  set('Event', FakeEvent);
  set('HTMLElement', FakeElement);
  set('requestAnimationFrame', (fn) => {
    frameId += 1;
    frames.set(frameId, fn);
    return frameId;
  });
  set('cancelAnimationFrame', (id) => frames.delete(id));
  set('innerWidth', width);
  set('innerHeight', height);
  set('devicePixelRatio', 1);
  set('addEventListener', (type, fn) => win.addEventListener(type, fn));
  set('removeEventListener', (type, fn) => win.removeEventListener(type, fn));
  set('dispatchEvent', (event) => win.dispatchEvent(event));
  set('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
  return page;
}

export { FakeEvent };
