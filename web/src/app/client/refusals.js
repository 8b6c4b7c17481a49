// Which server chat lines refuse a pending request. A request that may be
// refused waits for its answer or a system line; shrine announcements and
// level-up lines are system lines too but refuse nothing.

const SYSTEM = /^\[System\]\s*/;
const TIME = String.raw`\d+(?::\d\d)+`;
const NOT_REFUSALS = [
  /^Shrines can now be attacked!$/,
  new RegExp(`^Shrines are protected for ${TIME} more\\.$`),
  new RegExp(`^Shrines are protected for ${TIME} - fight, raise and take pools; no shrine can be brought down until then\\.$`),
  /^Level up! You are now level \d+\.$/,
];

// The refusal text of a message, or undefined when it refuses nothing.
export function refusalOf(message) {
  if (message?.type !== 'chat' || message.from !== 0) return undefined;
  const text = String(message.text ?? '');
  if (!SYSTEM.test(text)) return undefined;
  const bare = text.replace(SYSTEM, '');
  if (NOT_REFUSALS.some((re) => re.test(bare))) return undefined;
  return bare;
}

// Tabs and line breaks become blanks, other characters outside printable
// ASCII are dropped, blank runs become one and the ends are trimmed.
export function cleanLoadoutName(name) {
  return String(name ?? '')
    .replace(/[\t\r\n]/g, ' ')
    .replace(/[^\x20-\x7e]/g, '')
    .replace(/ {2,}/g, ' ')
    .trim();
}

const LEVEL_SYNC = /^\[Level sync\] ((?:Done|Not changed): .*)$/s;

// The text after "[Level sync] " of the level sync's answer, else undefined.
export function levelSyncAnswer(message) {
  if (message?.type !== 'chat' || message.from !== 0) return undefined;
  const m = LEVEL_SYNC.exec(String(message.text ?? ''));
  return m ? m[1] : undefined;
}
