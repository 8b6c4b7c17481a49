// Text operations on chat shared by the game client, the arena's chat box
// and the tavern screens: command recognition, chat targets and line texts.
// Pure apart from the remembered chat target in local storage.

export const UNSENT_NOTE = 'not sent - press Enter to resend';
export const TARGET_KEY = 'vq.chat.to';
const TARGETS = ['all', 'team', 'guild'];
const TARGET_LABELS = { all: 'All', team: 'Team', guild: 'Guild' };

const GUILD = /^\/(?:g|guild)(?:\s+([\s\S]*))?$/i;
const DIRECT = /^\/(?:dm|w|msg|tell)(?!\w)\s*([\s\S]*)$/i;
const REPLY = /^\/(?:r|reply)(?!\w)\s*([\s\S]*)$/i;
const AT = /^@(\S[\s\S]*)$/;

export function guildCommand(text) {
  const m = GUILD.exec(String(text ?? '').trim());
  return m ? (m[1] ?? '').trim() : undefined;
}

export function guildLine(line) {
  return `[Guild] ${line.name}: ${line.text}`;
}

function nameAndText(rest) {
  const trimmed = rest.trim();
  const space = trimmed.search(/\s/);
  const word = space < 0 ? trimmed : trimmed.slice(0, space);
  const text = space < 0 ? '' : trimmed.slice(space).trim();
  return { name: word.replace(/[,:;.!?]+$/, ''), text };
}

export function directCommand(text, allowAt = true) {
  const t = String(text ?? '').trim();
  let m = DIRECT.exec(t);
  if (m) return { kind: 'dm', ...nameAndText(m[1]), via: 'slash' };
  m = REPLY.exec(t);
  if (m) return { kind: 'reply', text: m[1].trim() };
  if (allowAt) {
    m = AT.exec(t);
    if (m) return { kind: 'dm', ...nameAndText(m[1]), via: 'at' };
  }
  return undefined;
}

export function directLine(line) {
  return line.dm === 'out' ? `To ${line.name}: ${line.text}` : `From ${line.name}: ${line.text}`;
}

export function isCommand(text) {
  return String(text ?? '').trimStart().startsWith('/');
}

function readTarget(storage) {
  try {
    return storage?.getItem(TARGET_KEY) ?? '';
  } catch {
    return '';
  }
}

const pageStorage = () => {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
};

export function chatTarget(storage = pageStorage()) {
  const t = readTarget(storage);
  return TARGETS.includes(t) ? t : 'all';
}

export function setChatTarget(target, storage = pageStorage()) {
  const t = TARGETS.includes(target) ? target : 'all';
  try {
    storage?.setItem(TARGET_KEY, t);
  } catch {
    // the choice lasts for this page only
  }
  return t;
}

export function chatTargets({ teamOk = false, guildOk = false } = {}) {
  const out = ['all'];
  if (teamOk) out.push('team');
  if (guildOk) out.push('guild');
  return out;
}

export function chatTargetLabel(target) {
  return TARGET_LABELS[target] ?? TARGET_LABELS.all;
}

export function addressed(text, target, { teamOk = false, guildOk = false } = {}) {
  const t = String(text ?? '').trim();
  if (!t || t.startsWith('/') || t.startsWith('@')) return t;
  if (target === 'guild' && guildOk) return `/g ${t}`;
  if (target === 'team' && teamOk) return `/t ${t}`;
  return t;
}

export const ignoreTexts = {
  list: (names) => (names.length
    ? `Ignoring: ${names.join(', ')}. /unignore <name> to hear them again.`
    : "You are ignoring nobody. /ignore <name> hides someone's chat on this browser."),
  added: (name) => `Ignoring ${name}: their chat is hidden on this browser. /unignore ${name} to undo.`,
  notAdded: (name) => `${name} is already ignored (or the list is full).`,
  removed: (name) => `No longer ignoring ${name}.`,
  notRemoved: (name) => `${name} was not ignored.`,
};

export const heldTexts = {
  refused: (text) => `Not sent (still reconnecting): ${text}`,
  leftArena: (text) => `Not sent (you left that arena): ${text}`,
};
