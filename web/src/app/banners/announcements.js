// The strip of server announcements outside a match: at most three, each
// gone after five minutes or when closed.

const LIFETIME_MS = 300000;
const MAX_SHOWN = 3;

const two = (n) => String(n).padStart(2, '0');

export class Announcements {
  #strip;

  show(text, at = Date.now()) {
    if (!this.#strip?.isConnected) {
      this.#strip = document.createElement('div');
      this.#strip.className = 'announcements';
      this.#strip.setAttribute('role', 'status');
      this.#strip.setAttribute('aria-live', 'assertive');
      document.body.appendChild(this.#strip);
    }
    const item = document.createElement('div');
    item.className = 'announcement';
    const close = document.createElement('button');
    close.type = 'button';
    close.className = 'an-close';
    close.textContent = '×';
    close.title = 'Dismiss';
    close.setAttribute('aria-label', 'Dismiss the announcement');
    const head = document.createElement('div');
    head.className = 'an-head';
    const title = document.createElement('span');
    title.className = 'an-title';
    title.textContent = 'Server announcement';
    const time = document.createElement('span');
    time.className = 'an-time';
    const when = new Date(at);
    time.textContent = `${two(when.getHours())}:${two(when.getMinutes())}`;
    head.append(title, time);
    const body = document.createElement('div');
    body.className = 'an-text';
    body.textContent = String(text);
    item.append(close, head, body);
    const timer = setTimeout(() => this.dismiss(item), LIFETIME_MS);
    item.addEventListener('mw-dismiss', () => clearTimeout(timer), { once: true });
    close.addEventListener('click', () => this.dismiss(item));
    this.#strip.appendChild(item);
    while (this.#strip.children.length > MAX_SHOWN) this.dismiss(this.#strip.firstElementChild);
    return item;
  }

  dismiss(item) {
    if (!item) return;
    item.dispatchEvent(new Event('mw-dismiss'));
    item.remove();
    if (this.#strip && this.#strip.children.length === 0) {
      this.#strip.remove();
      this.#strip = undefined;
    }
  }
}
