// The spellbook's side of the fake game server: a small spell file for two
// classes, and answers to saving a character, loadouts, the research and
// stat resets, the ultimate choice, looks and spell skins, over the
// characters of a `characterStore` (scripts.mjs). `push` sends a character
// update unasked, as the server does when something changes elsewhere.
import { spellFile } from '../web/engine/src/spellFileFixture.mjs';

const STATS = ['agility', 'constitution', 'memory', 'reasoning', 'discipline', 'empathy', 'intuition', 'presence', 'quickness', 'strength'];
const SAVED = 2;

// Spell ids of the fixture's lists: list 1 holds 10..21, list 2 holds
// 30..41 (Elementalist), list 5 holds 50..55 (Warden).
export const FIRE_SPELLS = Array.from({ length: 12 }, (_, i) => 10 + i);
export const AIR_SPELLS = Array.from({ length: 12 }, (_, i) => 30 + i);
export const WARD_SPELLS = Array.from({ length: 6 }, (_, i) => 50 + i);

export function spellbookSpellFile() {
  const spells = {};
  const name = (prefix) => (id, i) => { spells[id] = { name: `${prefix} ${i + 1}`, type: i % 3 === 1 ? 4 : 1, level: 1 + i }; };
  FIRE_SPELLS.forEach(name('Fire Dart'));
  AIR_SPELLS.forEach(name('Gust'));
  WARD_SPELLS.forEach(name('Ward'));
  return spellFile({
    spells,
    lists: { 1: { name: 'Fire', levels: FIRE_SPELLS }, 2: { name: 'Air', levels: AIR_SPELLS }, 5: { name: 'Wards', levels: WARD_SPELLS } },
    classLists: { thaumaturge: [1, 2, 3, 4], votary: [5, 6, 7, 8] },
  });
}

export const spellbookRoutes = () => ({ 'GET /game-derived/data/spells.json': { json: spellbookSpellFile() } });

const systemLine = (text) => ({ type: 'chat', from: 0, target: 0, chatType: 0, text: `[System] ${text}` });
const picksUsed = (c) => (c.lists ?? []).reduce((n, list, i) => (list > 0 ? n + Math.floor((c.listLevels?.[i] ?? 0) / 2) : n), 0);
const statOf = (c, name) => (Number.isInteger(c[name]) ? c[name] : 80);
const bytes10 = (list) => Array.from({ length: 10 }, (_, i) => Number(list?.[i] ?? 0) & 255);
const keysOf = (keys) => Array.from({ length: 14 }, (_, i) => ({ spell: Number(keys?.[i]?.spell ?? keys?.[i] ?? 0) }));

// A character record with its ten stats, each 80 unless `fields` gives it.
export const withStats = (fields) => ({ ...Object.fromEntries(STATS.map((name) => [name, 80])), ...fields });
// The fourteen spell keys, the first holding the spells `ids`, the rest none.
export const spellKeys = (...ids) => keysOf(ids);

// A full record as the server sends it.
export function fullRecord(c) {
  const out = { class: 0, level: 1, ...c, lists: bytes10(c.lists), listLevels: bytes10(c.listLevels), spellKeys: keysOf(c.spellKeys) };
  for (const s of STATS) out[s] = statOf(c, s);
  return out;
}

// store: a characterStore; options: looks (slot → {flags, current, rows}),
// skins (slot → {flags, current, rows}), loadouts (slot → {loadouts, active}).
export function spellbookServer(store, { looks = {}, skins = {}, loadouts = {} } = {}) {
  const state = { looks, skins, loadouts, received: [] };
  const refused = (m, session) => {
    const rule = store.refuse[m.type];
    const text = typeof rule === 'function' ? rule(m, store) : rule;
    if (text) session.send(systemLine(text));
    return Boolean(text);
  };
  const update = (session, slot, reason = SAVED) => session.send({
    type: 'characterUpdate', reason, newSpells: 0, slot, levelFrom: 0, character: fullRecord(store.characters[slot]),
  });
  const loadoutsMessage = (m, note = '') => {
    const s = state.loadouts[m.slot] ?? { loadouts: [], active: 255 };
    return { type: 'loadouts', slot: m.slot, action: m.action, index: m.index, active: s.active, loadouts: s.loadouts, note };
  };
  const creation = store.handlers.saveCharacter;
  state.handlers = {
    saveCharacter: (m, session) => {
      const c = store.characters[m.slot];
      if (!c || c.name.toLowerCase() !== String(m.name).toLowerCase()) {
        creation(m, session);
        return;
      }
      state.received.push(m);
      if (refused(m, session)) return;
      const before = picksUsed(c);
      const spent = STATS.reduce((n, s) => n + Math.max(0, m[s] - statOf(c, s)), 0);
      c.listLevels = [...m.listLevels];
      c.spellKeys = keysOf(m.spellKeys);
      for (const s of STATS) c[s] = m[s];
      c.spellPicks = Math.max(0, (c.spellPicks ?? 0) - (picksUsed(c) - before));
      c.statPoints = Math.max(0, (c.statPoints ?? 0) - spent);
      session.send({ type: 'saveSuccess', username: m.username, slot: m.slot });
      update(session, m.slot);
    },
    loadoutAction: (m, session) => {
      state.received.push(m);
      if (refused(m, session)) return;
      const s = (state.loadouts[m.slot] ??= { loadouts: [], active: 255 });
      const c = store.characters[m.slot];
      let note = '';
      const list = s.loadouts;
      switch (m.action) {
        case 1:
          list[m.index] = { name: m.name || list[m.index]?.name || `Loadout ${m.index + 1}`, keys: keysOf(m.spellKeys) };
          s.active = m.index;
          note = `Saved loadout ${m.index + 1}.`;
          break;
        case 2:
          c.spellKeys = keysOf(list[m.index]?.keys);
          s.active = m.index;
          note = `Loaded ${list[m.index]?.name}.`;
          update(session, m.slot);
          break;
        case 3:
          list[m.index] = { ...list[m.index], name: m.name };
          note = 'Renamed.';
          break;
        case 4:
          list[m.index] = null;
          if (s.active === m.index) s.active = 255;
          note = 'Deleted.';
          break;
        default:
      }
      session.send(loadoutsMessage(m, note));
    },
    respec: (m, session) => {
      state.received.push(m);
      if (refused(m, session)) return;
      const c = store.characters[m.slot];
      const refunded = picksUsed(c);
      c.listLevels = (c.lists ?? []).map((list) => (list > 0 ? 1 : 0));
      c.spellPicks = (c.spellPicks ?? 0) + refunded;
      update(session, m.slot);
      session.send({ type: 'respecDone', slot: m.slot, cleared: 0, refunded, picks: c.spellPicks, note: `Research reset: ${refunded} picks back.` });
    },
    resetStats: (m, session) => {
      state.received.push(m);
      if (refused(m, session)) return;
      const c = store.characters[m.slot];
      const spent = STATS.reduce((n, s) => n + Math.max(0, statOf(c, s) - 80), 0);
      for (const s of STATS) c[s] = 80;
      c.statPoints = (c.statPoints ?? 0) + spent;
      if (Number.isInteger(c.statResets) && c.statResets !== 255) c.statResets -= 1;
      update(session, m.slot);
    },
    ultimateChoice: (m, session) => {
      state.received.push(m);
      if (refused(m, session)) return;
      store.characters[m.slot].ultimate = m.choice;
      update(session, m.slot);
    },
    appearanceAction: (m, session) => {
      state.received.push(m);
      if (refused(m, session)) return;
      const v = (state.looks[m.slot] ??= { flags: 0, current: '', rows: [] });
      let note = '';
      if (m.action === 1) {
        v.current = m.id;
        note = `Wearing ${v.rows.find((r) => r.id === m.id)?.name ?? m.id}.`;
      } else if (m.action === 2) {
        v.current = '';
        note = 'Mage saved.';
      } else if (m.action === 3) {
        note = 'Tone saved.';
      }
      const rows = v.rows.map((r) => ({ ...r, flags: (r.flags & ~2) | (r.id === v.current ? 2 : 0) }));
      session.send({ type: 'appearances', slot: m.slot, flags: v.flags, current: v.current, note, rows });
    },
    skinAction: (m, session) => {
      state.received.push(m);
      if (refused(m, session)) return;
      const v = (state.skins[m.slot] ??= { flags: 0, current: '', rows: [] });
      let note = '';
      if (m.action === 1) {
        v.current = m.id;
        note = m.id ? `Equipped ${v.rows.find((r) => r.id === m.id)?.name ?? m.id}.` : 'Skin taken off.';
      }
      const rows = v.rows.map((r) => ({ ...r, flags: (r.flags & ~2) | (r.id === v.current ? 2 : 0) }));
      session.send({ type: 'spellSkins', slot: m.slot, flags: v.flags, current: v.current, note, rows });
    },
  };
  // A change made elsewhere (another window, an administrator): the record
  // changes and the update goes out unasked.
  state.push = (session, slot, changes = {}, reason = 1) => {
    Object.assign(store.characters[slot], changes);
    update(session, slot, reason);
  };
  return state;
}

// The statRules message of a server with stat effects on (flag 1) and the
// research reset (flag 2; flag 4 makes it free).
export function statRulesMessage({ flags = 1 | 2, maxLevel = 50 } = {}) {
  return {
    type: 'statRules', flags, featMaxStacked: 3, castDelayMs: 500, quicknessCast: 300, quicknessArea: 250, disciplineEffect: 300,
    disciplineFatigue: 300, memorySlotAt1: 120, memorySlotAt2: 160, mentalBarrierPct: 10, penetrateMindPct: 50, stunningForceChance: 10,
    energizedBoltsPct: 5, stunningForceMs: 300, bleedResistance1Pct: 10, bleedResistance2Pct: 20, exceptionalHealthPct: 5, maxLevel,
    manaCostPct: 100, featToastSec: 4, featLevelUpSec: 7, lateCostFrom: 33, lateCostPct: 75, spellCosts: [],
  };
}
