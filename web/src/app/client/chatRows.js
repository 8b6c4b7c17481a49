// The dispatcher's rows for chat: every incoming chat, tavern, moderation,
// direct and guild message turned into a chat line for the open chat view
// and, outside an arena, kept among the tavern's lines. Keyed by the server
// message each takes, as the other rows are.

export const EARLY_MAX = 20;
const SYSTEM_PREFIX = /^\[System\]\s*/;
const ADMIN_PREFIX = /^\[Admin[\],]/;

const inArena = (client) => client.arenaId !== 0;

function onlineOf(client, name) {
  const n = String(name).toLowerCase();
  return client.online.find((p) => p.name.toLowerCase() === n);
}

// A direct message ("dm") or a guild line ("guild"), sent or received.
function personal(client, m, kind) {
  const dir = m.flags & 1 ? 'out' : 'in';
  if (dir === 'in' && client.ignoreList.has(m.name)) return;
  const line = { from: -1, name: m.name, chatType: kind === 'dm' ? 3 : 0, text: m.text, [kind]: dir, at: client.now() };
  client.news.tell('chat', line);
  if (!inArena(client)) client.keepTavern(line);
  if (kind === 'dm' && dir === 'in') client.onDirectMessage?.(m.name, m.text);
}

export const chatRows = {
  chat(client, m) {
    const system = m.from === 0;
    const name = client.nameOf(m.from);
    if (!system && client.ignoreList.has(name)) return;
    const line = {
      from: m.from, name, chatType: m.chatType, text: system ? m.text.replace(SYSTEM_PREFIX, '') : m.text,
      system, at: client.now(),
    };
    // A system line before the arena's chat view listens waits for it.
    if (client.news.heard('chat')) client.news.tell('chat', line);
    else if (system && inArena(client) && client.earlyLines.length < EARLY_MAX) client.earlyLines.push(line);
    if (inArena(client)) return;
    const tavern = { ...line };
    if (system) {
      if (ADMIN_PREFIX.test(m.text)) tavern.admin = true;
    } else {
      const who = onlineOf(client, name);
      if (who) {
        tavern.class = who.class;
        tavern.level = who.level;
      }
    }
    client.keepTavern(tavern);
  },
  tavernLine(client, m) {
    const admin = (m.flags & 1) !== 0;
    if (!admin && client.ignoreList.has(m.name)) return;
    const at = m.at * 1000;
    const line = admin
      ? { from: 0, name: 'Admin', chatType: 0, text: `[Admin] ${m.text}`, system: true, admin: true, at }
      : {
        from: -1, name: m.name, chatType: 0, text: m.text, class: m.class, level: m.level, rank: m.rank || undefined,
        dev: (m.flags & 2) !== 0, cm: (m.flags & 4) !== 0, at,
      };
    if (line.rank === undefined) delete line.rank;
    if (client.rejoinBacklog) client.rejoinBacklog.push(line);
    else client.keepTavern(line);
  },
  // 1 clears the tavern's lines; 2 takes a player's last `count` lines.
  chatModeration(client, m) {
    if (m.action === 1) {
      client.tavernChat = [];
    } else if (m.action === 2) {
      const name = m.name.toLowerCase();
      let left = m.count;
      for (let i = client.tavernChat.length - 1; i >= 0 && left > 0; i--) {
        const l = client.tavernChat[i];
        if (l.system || l.dm || String(l.name).toLowerCase() !== name) continue;
        client.tavernChat.splice(i, 1);
        left -= 1;
      }
    }
    client.tavernReset();
  },
  directMessage: (client, m) => personal(client, m, 'dm'),
  guildChat: (client, m) => personal(client, m, 'guild'),
};
