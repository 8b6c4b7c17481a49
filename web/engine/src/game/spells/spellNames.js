import { legacySpellNames, legacyAltSpellNames, fallbackSpellNames } from './spellNamesTable.js';
import { druidSpells, druidSpellNames, druidLists } from '../classes/druidTable.js';
import { bardSpells, bardSpellNames, bardLists } from '../classes/bardTable.js';
import { listNames } from '../classes/classesTable.js';

const namesOf = (spells) => Object.fromEntries(spells.map((s) => [s.id, s.name]));

// The game's names by spell id; a later table wins over an earlier one.
export const spellNames = Object.freeze({
  ...legacyAltSpellNames,
  ...legacySpellNames,
  ...druidSpellNames,
  ...namesOf(druidSpells),
  ...bardSpellNames,
  ...namesOf(bardSpells),
});

// The game's own list names, legacy, Druid and Bard.
const gameListNames = Object.freeze({
  ...listNames,
  ...Object.fromEntries(Object.values(druidLists).map((l) => [l.id, l.name])),
  ...Object.fromEntries(Object.values(bardLists).map((l) => [l.id, l.name])),
});

const LEGACY_LISTS = 17;

// `file`: the spell file, whose list N stands at position N - 1.
export function listLabel(list, file) {
  if (gameListNames[list]) return gameListNames[list];
  const name = file?.lists?.[list - 1]?.name;
  if (typeof name !== 'string') return `List ${list}`;
  // A test or beta copy of a legacy list ("Frost Lore [Beta]") is shown under
  // the game's name of that list, with its tag.
  const tagged = /^(.*?)\s*(\[[^\]]*\])$/.exec(name);
  if (tagged) {
    const before = tagged[1].trim();
    for (let id = 1; id <= LEGACY_LISTS; id += 1) {
      const fileName = file.lists[id - 1]?.name;
      if (typeof fileName === 'string' && fileName.trim() === before && before !== '') return `${listNames[id]} ${tagged[2]}`;
    }
  }
  return name;
}

// The key under which an effect spell's install name finds its parent's:
// lower case, with a trailing " eff", " effe", " effec" or " effect" (and
// whatever follows it) cut off.
export function installNameKey(installName) {
  const lower = String(installName ?? '').toLowerCase();
  const cut = /^(.*?)\s+eff(?:e|ec|ect)?(?:\s.*)?$/.exec(lower);
  return (cut ? cut[1] : lower).trim();
}

const EFFECT_PASSES = 4;

function effectIds(spell) {
  const rec = spell.rec ?? {};
  const num = (v) => (typeof v === 'number' ? v : 0);
  return [
    num(rec.caster_spell_effect),
    num(rec.target_spell_effect),
    num(rec.death_spell_effect),
    spell.areaEffectSpell ?? 0,
    spell.aura?.casterEffect ?? 0,
    spell.aura?.targetEffect ?? 0,
  ].filter((id) => id > 0);
}

// Display names for the spells (an array indexed by id, holes allowed), as a
// Map from id to name; spells the rules cannot name are left out and keep
// their install names.
export function resolveSpellNames(spells, isDerived) {
  const names = new Map();
  const all = spells.filter(Boolean);
  for (const s of all) if (spellNames[s.id]) names.set(s.id, spellNames[s.id]);
  for (const s of all) if (!names.has(s.id) && fallbackSpellNames[s.id]) names.set(s.id, fallbackSpellNames[s.id]);

  const byInstallName = new Map();
  for (const s of all) {
    if (!spellNames[s.id] || isDerived(s.id)) continue;
    const key = s.installName.toLowerCase();
    if (!byInstallName.has(key)) byInstallName.set(key, spellNames[s.id]);
  }
  for (const s of all) {
    if (names.has(s.id) || isDerived(s.id)) continue;
    const name = byInstallName.get(installNameKey(s.installName));
    if (name) names.set(s.id, name);
  }

  // A name moves one link down an effect chain per pass: what a pass names
  // passes its name on only in the next pass.
  for (let pass = 0; pass < EFFECT_PASSES; pass += 1) {
    const given = new Map();
    for (const s of all) {
      const name = names.get(s.id);
      if (!name) continue;
      for (const id of effectIds(s)) {
        if (spells[id] && !names.has(id) && !given.has(id)) given.set(id, name);
      }
    }
    if (given.size === 0) break;
    for (const [id, name] of given) names.set(id, name);
  }
  return names;
}
