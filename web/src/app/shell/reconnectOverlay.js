// The page-wide overlay of a running reconnect: what is happening, when the
// next try comes, a "Reconnect" button and, once given up, the way back to
// sign-in.

export function reconnectTitle(view) {
  return view.state === 'gaveup' ? 'Could not reconnect' : 'Connection lost — reconnecting…';
}

export function reconnectDetail(view, remainingMs = view.inMs) {
  if (view.state === 'gaveup') return `${view.reason} Check your connection, then try again.`;
  if (view.state === 'trying') return `Trying (attempt ${view.attempt})…`;
  return `Next try in ${Math.max(0, Math.ceil(remainingMs / 1000))} s (attempt ${view.attempt}).`;
}

export class ReconnectOverlay {
  #host;
  #colours;
  #back;
  #el;
  #countdown;

  // host: the element to cover (the body); colours: the custom properties of
  // the background, text and accent colours; back: the way back to sign-in.
  constructor(host, colours, back) {
    this.#host = host;
    this.#colours = colours;
    this.#back = back;
  }

  get element() {
    return this.#el;
  }

  show(view) {
    const doc = this.#host.ownerDocument;
    if (doc.pointerLockElement) doc.exitPointerLock?.();
    const [bg, text, accent] = this.#colours;
    if (!this.#el) {
      const el = doc.createElement('div');
      el.className = 'reconnect-overlay';
      el.setAttribute('role', 'alertdialog');
      el.setAttribute('aria-live', 'assertive');
      Object.assign(el.style, {
        position: 'fixed', inset: '0', zIndex: '2147483000', display: 'flex', alignItems: 'center',
        justifyContent: 'center', textAlign: 'center', background: `var(${bg}, rgba(0,0,0,.78))`,
        color: `var(${text}, #e8e8e8)`, font: '16px system-ui, sans-serif', lineHeight: '1.4', padding: '16px',
        boxSizing: 'border-box',
      });
      this.#el = el;
    }
    if (!this.#el.isConnected) this.#host.appendChild(this.#el);
    clearInterval(this.#countdown);
    this.#countdown = undefined;

    const box = doc.createElement('div');
    box.style.maxWidth = '28em';
    const title = doc.createElement('div');
    title.className = 'reconnect-title';
    Object.assign(title.style, { fontSize: '1.25em', fontWeight: '600' });
    title.textContent = reconnectTitle(view);
    const detail = doc.createElement('div');
    detail.className = 'reconnect-detail';
    detail.textContent = reconnectDetail(view);
    const buttons = doc.createElement('div');
    buttons.style.marginTop = '12px';
    const button = (cls, label, action) => {
      const b = doc.createElement('button');
      b.type = 'button';
      b.className = cls;
      b.textContent = label;
      Object.assign(b.style, {
        background: 'transparent', color: 'inherit', border: `1px solid var(${accent}, #7fdbff)`,
        borderRadius: '4px', padding: '6px 14px', margin: '0 6px', cursor: 'pointer', font: 'inherit',
      });
      b.addEventListener('click', action);
      buttons.appendChild(b);
      return b;
    };
    const now = button('reconnect-now', 'Reconnect', () => view.retry?.());
    now.disabled = view.state === 'trying';
    if (view.state === 'gaveup' && this.#back) button('reconnect-back', 'Back to sign-in', () => this.#back());
    box.append(title, detail, buttons);
    this.#el.replaceChildren(box);

    if (view.state === 'waiting') {
      const until = Date.now() + view.inMs;
      this.#countdown = setInterval(() => {
        detail.textContent = reconnectDetail(view, until - Date.now());
      }, 500);
    }
    if (view.state !== 'trying') now.focus();
  }

  hide() {
    clearInterval(this.#countdown);
    this.#countdown = undefined;
    this.#el?.remove();
  }
}
