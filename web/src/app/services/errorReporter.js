// Sends the page's unexpected errors to the game server, a few per page load.

const cut = (text, cap) => String(text ?? '').slice(0, cap);

function withoutQuery(text) {
  return String(text).replace(/[?#].*$/s, '');
}

function reasonMessage(reason) {
  if (reason && typeof reason === 'object' && 'message' in reason) return reason.message;
  return reason === undefined || reason === null ? '' : String(reason);
}

// The JSON record of an error event (or {message, error}) or of a rejection.
export function errorRecord(event, kind, build, page, account) {
  let message;
  let stack;
  let source = '';
  if (kind === 'unhandledrejection') {
    const reason = event?.reason;
    message = reasonMessage(reason);
    stack = reason?.stack;
  } else {
    message = event?.message || event?.error?.message || '';
    stack = event?.error?.stack;
    if (event?.filename) source = `${withoutQuery(event.filename)}:${event.lineno || 0}:${event.colno || 0}`;
  }
  const record = {
    kind: kind === 'unhandledrejection' ? 'unhandledrejection' : 'error',
    message: cut(message || '(no message)', 500),
    source: cut(source, 300),
    stack: cut(typeof stack === 'string' ? stack : '', 2000),
    build: cut(build || 'dev', 64),
    page: cut(withoutQuery(page ?? ''), 200),
  };
  if (account) record.account = cut(account, 64);
  return record;
}

function defaultSend(endpoint, record) {
  try {
    fetch(endpoint, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(record),
      keepalive: true,
      credentials: 'same-origin',
    }).catch(() => {}); // a report lost on its way has nowhere else to go
  } catch {
    // a lost report is not worth another error
  }
}

// Hands an error that was caught, and so raised no error event, to the page's
// error event: the reporter below sends it and the console shows it with its
// stack. Outside a page (node) it goes to the console.
export function reportCaught(error) {
  if (typeof globalThis.reportError === 'function') globalThis.reportError(error);
  else console.error(error);
}

export class ErrorReporter {
  #sent = 0;
  #lastAt = -Infinity;
  #seen = new Set();

  // `account` gives "session:{playerId}" when known. It listens to `target`'s
  // (the page's) error events from the start.
  constructor({
    build,
    account = () => undefined,
    endpoint = '/api/client-error',
    maxPerLoad = 10,
    minGapMs = 5000,
    send = defaultSend,
    now = () => Date.now(),
    target = globalThis.window,
  } = {}) {
    Object.assign(this, { build, account, endpoint, maxPerLoad, minGapMs, send, now });
    if (target) this.#listen(target);
  }

  report(record) {
    const at = this.now();
    const key = `${record.message}\n${record.source}`;
    if (this.#sent >= this.maxPerLoad || at - this.#lastAt < this.minGapMs || this.#seen.has(key)) return false;
    this.#seen.add(key);
    this.#sent += 1;
    this.#lastAt = at;
    this.send(this.endpoint, record);
    return true;
  }

  record(event, kind) {
    const page = typeof location !== 'undefined' ? location.pathname : '';
    return errorRecord(event, kind, this.build, page, this.account());
  }

  #listen(target) {
    target.addEventListener('error', (event) => {
      // Resource load failures reach here too; only real errors are sent.
      if (typeof ErrorEvent === 'function' && !(event instanceof ErrorEvent)) return;
      if (!event.message) return;
      this.report(this.record(event, 'error'));
    });
    target.addEventListener('unhandledrejection', (event) => {
      this.report(this.record(event, 'unhandledrejection'));
    });
  }
}
