// A scripted Grimoire host for node: a small character with two spell
// lists, requests that record their calls and answer as told, and the
// confirmation dialog answering from a queue.
//
//   list slot 0: list 3 "Flame Law [Fire]"  Spark 1, Flare 2, Fire Bolt 3,
//                                           Inferno Cascade Wave 5
//   list slot 1: list 5 "Frost"             Chill 1, Ice Lance 3
//   GM:          Godly Gift (an Arch Magus only)

export const SPELLS = Object.freeze([
  { id: 101, name: 'Spark', list: 3, slot: 0, level: 1, listName: 'Flame Law [Fire]', kind: 'projectile', cost: 4 },
  { id: 102, name: 'Flare', list: 3, slot: 0, level: 2, listName: 'Flame Law [Fire]', kind: 'projectile', cost: 6, fatigue: 5 },
  { id: 103, name: 'Fire Bolt', list: 3, slot: 0, level: 3, listName: 'Flame Law [Fire]', kind: 'bolt', cost: 9, about: ['Hurls a bolt of fire.'] },
  { id: 104, name: 'Inferno Cascade Wave', list: 3, slot: 0, level: 5, listName: 'Flame Law [Fire]', kind: 'area', cost: 20 },
  { id: 201, name: 'Chill', list: 5, slot: 1, level: 1, listName: 'Frost', kind: 'projectile', cost: 3 },
  { id: 202, name: 'Ice Lance', list: 5, slot: 1, level: 3, listName: 'Frost', kind: 'bolt', cost: 8 },
  { id: 301, name: 'Godly Gift', list: 40, slot: -1, level: 1, listName: 'Godly Gifts', gm: true, kind: 'spell', cost: 0 },
]);

const LISTS = [{ index: 0, id: 3, name: 'Flame Law [Fire]' }, { index: 1, id: 5, name: 'Frost' }];

export function scriptedHost(options = {}) {
  const calls = [];
  const answers = [...(options.answers ?? [])];
  const fail = {};
  let record = { keys: options.keys ?? [], levels: options.levels ?? [3, 1] };
  let loadouts = options.loadouts;
  let quests = options.quests;
  const god = Boolean(options.god);
  const level = options.level ?? 20;
  const deferred = {};
  const reply = async (name, value) => {
    calls.push([name, ...(value ?? [])]);
    if (deferred[name]) await deferred[name];
    if (fail[name]) throw fail[name];
  };
  const canCast = (id, levels) => {
    const s = SPELLS.find((x) => x.id === id);
    if (!s) return false;
    if (god) return true;
    if (s.gm) return false;
    return s.level <= (levels[s.slot] ?? 1) && s.level <= level;
  };
  const host = {
    calls,
    fail,
    deferred,
    account: 'acct',
    name: options.name ?? 'Mira',
    discipline: 'Elementalist',
    level,
    realLevel: options.realLevel ?? level,
    slot: 2,
    god,
    statPoints: options.statPoints ?? 0,
    keyLabels: options.keyLabels ?? ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 'F1', 'F2'],
    get record() { return record; },
    setRecord(next) { record = next; },
    slotCount: options.slotCount ?? 12,
    known: (levels) => SPELLS.filter((s) => canCast(s.id, levels)),
    spell: (id) => SPELLS.find((s) => s.id === id),
    canCast,
    lists: (levels) => LISTS.map((l) => ({
      ...l,
      level: levels[l.index] ?? 1,
      stored: record.levels[l.index] ?? 1,
      outlook: SPELLS.filter((s) => s.slot === l.index).map((s) => ({
        position: s.level, name: s.name, state: s.level <= (levels[l.index] ?? 1) ? 'known' : 'locked', tip: s.tip, about: s.about,
      })),
    })),
    picksLeft: (levels) => Math.max(0, (options.picks ?? 3) - levels.reduce((n, l, i) => n + Math.max(0, ((l ?? 1) - (record.levels[i] ?? 1)) / 2), 0)),
    maxListLevel: 49,
    levelsPerPick: 2,
    async save(levels, keys) {
      await reply('save', [levels, keys]);
      record = { keys: [...keys], levels: [...levels] };
    },
    back() { calls.push(['back']); },
    async confirm(text, title, primary) {
      calls.push(['confirm', text, title, primary]);
      return answers.length ? answers.shift() : true;
    },
    loadouts: {
      state: () => loadouts,
      async list() { await reply('list'); loadouts = options.loadoutList ?? { loadouts: [], active: 255 }; return loadouts; },
      async load(i) {
        await reply('load', [i]);
        record = { ...record, keys: [...loadouts.loadouts[i].keys] };
        loadouts = { ...loadouts, active: i, note: 'Loaded.' };
        return loadouts;
      },
      async save(i, keys, name) {
        await reply('lo-save', [i, keys, name]);
        const next = [...loadouts.loadouts];
        next[i] = { name, keys };
        loadouts = { ...loadouts, loadouts: next, note: '' };
        return loadouts;
      },
      async rename(i, name) { await reply('rename', [i, name]); return loadouts; },
      async remove(i) { await reply('remove', [i]); return loadouts; },
    },
    get ultimates() { return { cls: options.cls ?? 0, level, choice: options.choice ?? 0 }; },
    async chooseUltimate(choice) { await reply('ultimate', [choice]); options.choice = choice; },
    chosenMage: options.chosenMage ?? 'male',
    slotMage: 'male',
    chosenTone: options.chosenTone,
    readyMages: options.readyMages ?? ['male', 'female', 'warden', 'seer', 'ember', 'tide', 'harvest-mage', 'frostveil-oracle', 'bard-mage'],
    isAdmin: Boolean(options.isAdmin),
    unlockedMages: options.unlockedMages ?? [],
    async saveMage(id) { await reply('mage', [id]); return { note: '' }; },
    async saveTone(id) { await reply('tone', [id]); return { note: '' }; },
    async appearances(look) { await reply('looks', look === undefined ? [] : [look]); return options.looks ?? { rows: [], current: '' }; },
    async quests() { await reply('quests'); return quests; },
    async reroll(index) { await reply('reroll', [index]); return quests; },
    async feats() { await reply('feats'); return options.feats; },
    openStats() { calls.push(['openStats']); },
    openReadied() { calls.push(['openReadied']); },
    openSkin() { calls.push(['openSkin']); },
  };
  return host;
}

// A deferred promise: {promise, resolve}.
export function gate() {
  let resolve;
  const promise = new Promise((r) => { resolve = r; });
  return { promise, resolve };
}
