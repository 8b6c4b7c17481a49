// The chat commands that the page answers itself (ignore, unignore) or looks
// at before sending (report), and the ignore list kept in the browser's
// storage.

export const IGNORE_MAX = 200;
export const REPORT_REASON_MAX = 200;

// After optional blanks, a slash and the command word in any case, ending at a
// word boundary; the argument is the rest after the blanks behind the word.
// `.` and `$` keep the argument to one line: a line break in it makes the text
// ordinary chat.
const COMMAND = /^\s*\/(ignore|unignore|report)\b\s*(.*)$/i;

// {cmd: "ignore"|"unignore", name}, {cmd: "ignore-list"},
// {cmd: "report", reason}, or undefined for an ordinary chat line.
export function parseIgnoreCommand(text) {
  const m = COMMAND.exec(String(text ?? ''));
  if (!m) return undefined;
  const cmd = m[1].toLowerCase();
  const arg = m[2].trim();
  // Counted in characters, so a cut never splits one in two.
  if (cmd === 'report') return { cmd, reason: [...arg].slice(0, REPORT_REASON_MAX).join('') };
  return arg ? { cmd, name: arg } : { cmd: 'ignore-list' };
}

const normalise = (name) => String(name ?? '').trim().toLowerCase();

function pageStorage() {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

// Names kept trimmed and in lower case under `key` in `store` as a JSON array,
// in the order they were added. The limit stops adding, never loading: a list
// stored earlier is kept whole. A missing or failing store leaves the list
// working for this page alone.
export class IgnoreList {
  constructor(key, store = pageStorage(), max = IGNORE_MAX) {
    this.key = key;
    this.store = store;
    this.max = max;
    this.names = new Set();
    let stored;
    try {
      stored = JSON.parse(this.store?.getItem(key) ?? 'null');
    } catch {
      return;
    }
    if (!Array.isArray(stored)) return;
    for (const name of stored) {
      if (typeof name === 'string' && name.trim()) this.names.add(normalise(name));
    }
  }

  save() {
    try {
      this.store?.setItem(this.key, JSON.stringify([...this.names]));
    } catch {
      // kept for this page only
    }
  }

  add(name) {
    const n = normalise(name);
    if (!n || this.names.has(n) || this.names.size >= this.max) return false;
    this.names.add(n);
    this.save();
    return true;
  }

  remove(name) {
    const removed = this.names.delete(normalise(name));
    if (removed) this.save();
    return removed;
  }

  has(name) {
    const n = normalise(name);
    return n !== '' && this.names.has(n);
  }

  // By character codes.
  list() {
    return [...this.names].sort();
  }
}
