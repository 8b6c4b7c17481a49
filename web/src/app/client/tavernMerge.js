// Merging the tavern lines received while re-entering the tavern after a
// reconnect into the lines the client kept. Pure: the kept lines that the
// server's backlog does not confirm are marked `unsent` in place.

export const TAVERN_KEEP = 500;
export const BACKLOG_FULL = 50;

const plain = (l) => !l.system && !l.dm && !l.guild && !l.echo && l.chatType === 0;
const lower = (s) => String(s ?? '').toLowerCase();
const same = (a, b) => lower(a.name) === lower(b.name) && a.text === b.text;

// kept: the tavern lines kept (oldest first); backlog: the lines received
// while re-entering (oldest first); me: the player's name; since: the time
// (ms) from which an unconfirmed own line counts as unsent.
// Gives {lines, changed}.
export function mergeTavernBacklog(kept, backlog, me, since) {
  const mine = (l) => lower(l.name) === lower(me);
  const keptOwn = [];
  const keptOthers = [];
  kept.forEach((l, i) => {
    if (!plain(l)) return;
    (mine(l) ? keptOwn : keptOthers).push(i);
  });

  // Own backlog lines, newest first, each paired with the newest kept twin.
  const pairedKept = new Set();
  const unpairedBacklog = new Set();
  for (let b = backlog.length - 1; b >= 0; b--) {
    const line = backlog[b];
    if (line.system || !mine(line)) continue;
    let partner = -1;
    for (let k = keptOwn.length - 1; k >= 0; k--) {
      const i = keptOwn[k];
      if (!pairedKept.has(i) && same(kept[i], line)) {
        partner = i;
        break;
      }
    }
    if (partner < 0) unpairedBacklog.add(b);
    else pairedKept.add(partner);
  }

  const keptSystemTexts = new Set(kept.filter((l) => l.system).map((l) => l.text));
  const before = [];
  const after = new Map();
  let anchor = -1;
  let firstAnchor = -1;
  let searchFrom = 0;
  let added = 0;
  const add = (line) => {
    added += 1;
    if (anchor < 0) before.push(line);
    else after.get(anchor).push(line);
  };
  backlog.forEach((line, b) => {
    if (line.system) {
      if (!keptSystemTexts.has(line.text)) add(line);
      return;
    }
    if (mine(line)) {
      if (unpairedBacklog.has(b)) add(line);
      return;
    }
    for (let k = searchFrom; k < keptOthers.length; k++) {
      const i = keptOthers[k];
      if (same(kept[i], line)) {
        anchor = i;
        if (firstAnchor < 0) firstAnchor = i;
        if (!after.has(i)) after.set(i, []);
        searchFrom = k + 1;
        return;
      }
    }
    add(line);
  });

  const full = backlog.filter((l) => !l.system).length >= BACKLOG_FULL;
  let marked = 0;
  for (const i of keptOwn) {
    const l = kept[i];
    if (pairedKept.has(i) || l.held || l.unsent || !(l.at >= since)) continue;
    if (full && (firstAnchor < 0 || i < firstAnchor)) continue;
    l.unsent = true;
    marked += 1;
  }

  const out = [];
  kept.forEach((l, i) => {
    if (i === firstAnchor) out.push(...before);
    out.push(l);
    if (after.has(i)) out.push(...after.get(i));
  });
  if (firstAnchor < 0) out.push(...before);
  return { lines: out.slice(-TAVERN_KEEP), changed: added > 0 || marked > 0 };
}
