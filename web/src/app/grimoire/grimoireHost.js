// The adapter between the Grimoire's model and the game: one character in
// one slot, read live from the game client and the spell book, and the
// requests that change it.
import { classById } from '../../../engine/src/game/classes/classes.js';
import { ARCH_MAGUS } from '../../../engine/src/game/classes/classesTable.js';
import { spiritCompanionSpell } from '../../../engine/src/game/classes/druidTable.js';
import { highestListLevel, listLevelsPerPick } from '../../../engine/src/rules/progressionRulesTable.js';
import { listSpellStates } from '../../../engine/src/rules/progressionRules.js';
import { COST_SCALE, hundredthsText } from '../../../engine/src/rules/vitals.js';
import { isGrandRebirth, rebirthSettings } from '../../../engine/src/game/spells/spellRanks.js';
import { companionFormLine } from '../../../engine/src/spells/spellText.js';
import { keyBindings, slotKeyLabels } from '../input/keyBindings.js';
import { mageOf, toneOf } from '../character/spells/slotRules.js';
import { keysOf, picksLeftOf, slotCount, statPointsOf, statsOf, workingCharacter } from '../character/spells/spellbookRules.js';
import { costsOf, descriptionLines, scopeTag, spellName, typeName } from '../character/spells/spellInfo.js';
import { mageById } from '../../../engine/src/game/classes/mages.js';
import { tones } from '../../../engine/src/game/classes/magesTable.js';

const COMPANION_HINT = 'Change it with /companion in the tavern, or in the readied spells list.';

// One spell as the Grimoire shows it, for a character at pending levels.
export function spellEntry(book, id, character, tuning) {
  const s = book?.get(id);
  if (!s) return undefined;
  const god = character?.class === ARCH_MAGUS;
  const places = book.places?.get(id) ?? [];
  const lists = god ? book.godLists : character?.lists ?? [];
  const list = (places.find((p) => lists.includes(p.list)) ?? places[0])?.list;
  const costs = costsOf(book, id, character, tuning);
  let cost = costs ? hundredthsText(costs.sp / COST_SCALE) : '0';
  if (isGrandRebirth(id)) {
    const pct = rebirthSettings().costSpellPointsPct;
    cost = pct >= 100 ? 'all' : `${pct}% of your`;
  }
  const form = id === spiritCompanionSpell ? companionFormLine(character?.companion, COMPANION_HINT) : '';
  return {
    id,
    name: spellName(book, id, character?.companion),
    listName: list ? book.listName(list) : '',
    level: book.spellLevel(id, character),
    list,
    gm: book.gmOnly(id),
    cost,
    kind: typeName(book, id),
    scope: scopeTag(book, id),
    tip: form || s.tip || '',
    about: descriptionLines(book, id, character, tuning).filter((line) => !line.startsWith('Cost:')),
    fatigue: costs ? Math.round(costs.fatigue / COST_SCALE) : 0,
  };
}

// The spells known at the given levels, each once; an Arch Magus first
// every spell of the class lists, then those of every GM list.
export function knownEntries(book, character, tuning) {
  if (!book) return [];
  const god = character?.class === ARCH_MAGUS;
  const known = book.known(character).filter((k) => !(god && book.isGmList(k.list)));
  const ids = known.map((k) => k.spell);
  if (god) {
    for (const list of book.gmLists) {
      for (const id of book.file?.lists?.[list - 1]?.levels ?? []) if (id > 0 && book.get(id) && !ids.includes(id)) ids.push(id);
    }
  }
  return ids.map((id) => spellEntry(book, id, character, tuning)).filter(Boolean);
}

// options: onChanged (listener), openStats, openReadied, openSkin,
// openRanks (state), openTitles (state), openRespec (dirty), back,
// confirm (text, title, primary), figureName (mage id).
export function grimoireHost(place, book, character, slot, options = {}) {
  const client = place.client;
  const record = () => client.characters?.get(slot) ?? character;
  const working = (levels) => workingCharacter(record(), levels);
  const god = record()?.class === ARCH_MAGUS;
  const tuning = () => client.spellCosts;
  const host = {
    get account() { return client.username ?? ''; },
    get name() { return record()?.name ?? ''; },
    get discipline() { return classById(record()?.class)?.name ?? ''; },
    get level() { return record()?.level ?? 1; },
    get realLevel() { return Math.max(record()?.realLevel ?? 0, record()?.level ?? 1); },
    slot,
    god,
    get statPoints() { return god ? 0 : statPointsOf(record()); },
    get keyLabels() { return slotKeyLabels(keyBindings()); },
    get record() {
      const c = record();
      return { keys: keysOf(c?.spellKeys), levels: [...(c?.listLevels ?? [])] };
    },
    get slotCount() { return slotCount(statsOf(record()), client.statRules); },
    known: (levels) => knownEntries(book, working(levels), tuning()),
    spell: (id) => spellEntry(book, id, working(), tuning()),
    canCast: (id, levels) => Boolean(book?.canCast(id, working(levels), client.isAdmin)),
    lists: (levels) => {
      const c = record();
      const stored = c?.listLevels ?? [];
      return Array.from(c?.lists ?? [], (id, index) => ({ id, index })).filter((l) => l.id > 0).map(({ id, index }) => {
        const level = levels?.[index] > 0 ? levels[index] : 1;
        return {
          index, id, name: book.listName(id), level, stored: stored[index] > 0 ? stored[index] : 1,
          outlook: listSpellStates(book, id, level, c.level).map((s) => {
            const entry = spellEntry(book, s.spell, working(levels), tuning());
            return { position: s.position, name: entry?.name ?? `#${s.spell}`, state: s.state, tip: entry?.tip, about: entry?.about };
          }),
        };
      });
    },
    picksLeft: (levels) => (god ? 0 : picksLeftOf(working(levels))),
    maxListLevel: highestListLevel,
    levelsPerPick: listLevelsPerPick,
    async save(levels, keys) {
      const c = record();
      const changes = { listLevels: [...levels], spellKeys: keys.map((spell) => ({ spell })) };
      await client.saveCharacter(c, slot, changes);
      // The record as the server now keeps it, until its next update.
      const left = picksLeftOf(working(levels));
      Object.assign(c, changes, { spellPicks: left });
    },
    back: () => options.back?.(),
    confirm: (text, title, primary) => options.confirm(text, title, primary),
    loadouts: {
      state: () => client.loadouts?.get(slot),
      list: () => client.loadoutAction(slot, 'list'),
      load: (i) => client.loadoutAction(slot, 'load', i),
      save: (i, keys, name) => client.loadoutAction(slot, 'save', i, { name, keys }),
      rename: (i, name) => client.loadoutAction(slot, 'rename', i, { name }),
      remove: (i) => client.loadoutAction(slot, 'delete', i),
    },
    get ultimates() {
      const c = record();
      return { cls: c?.class, level: c?.level ?? 1, choice: c?.ultimate ?? 0 };
    },
    chooseUltimate: (choice) => client.chooseUltimate(slot, choice, record()?.ultimate),
    get chosenMage() { return mageById(mageOf(record())?.id)?.id; },
    get slotMage() { return mageOf(record())?.id; },
    get chosenTone() { return toneOf(record()); },
    get wornLook() { return record()?.look; },
    async saveMage(id) {
      const answer = await client.chooseBody(slot, 'mage', id);
      const wire = mageById(id)?.wire;
      if (wire) record().mage = wire;
      return answer;
    },
    async saveTone(tone) {
      const answer = await client.chooseBody(slot, 'tone', tone);
      record().tone = tone ? tones.indexOf(tone) + 1 : 0;
      return answer;
    },
    appearances: (look) => client.appearances(slot, look),
    readyMages: options.readyMages,
    get isAdmin() { return Boolean(client.isAdmin); },
    get unlockedMages() { return client.unlockedMages ?? []; },
    quests: () => client.questState(),
    reroll: (index) => client.questReroll(index),
    onQuests: (listener) => client.onQuests(listener),
    feats: () => client.feats({ slot }),
    figureName: options.figureName,
    openSkin: options.openSkin,
    openStats: options.openStats,
    openReadied: options.openReadied,
    openRanks: options.openRanks,
    openTitles: options.openTitles,
  };
  if (client.respecRules?.enabled && !god && options.openRespec) host.openRespec = options.openRespec;
  return host;
}

