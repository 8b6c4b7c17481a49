// The page's model of every spell and of the lists through which characters
// learn them, built once from the derived spell file:
//   {records: [{index, name, type, ...numeric properties}], lists: [{id, name, levels}],
//    classLists: {classKey: [list ids]}, version}
import { SpellType, Friendliness, effectOverrides, spellOverrides, derivedSpellOverrides, runeAuras, secondaryPlaces } from './spellBookTable.js';
import { classes, tableClasses, ARCH_MAGUS } from '../classes/classesTable.js';
import { isTableClass } from '../classes/classes.js';
import { isDerivedSpell, grandLevelGate, rebirthSettings } from './spellRanks.js';
import { resolveSpellNames, listLabel } from './spellNames.js';

// A numeric property of a spell (or of a bare file record); 0 when missing.
export function spellProp(spell, field) {
  const rec = spell?.rec ?? spell;
  const value = rec?.[field];
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

// How the rules see an Arch Magus: this level on every god list.
const GOD_VIEW_LEVEL = 49;

const classKey = (cls) => classes.find((c) => c.id === cls)?.key;

function buildSpell(record) {
  const id = record.index + 1;
  const rec = effectOverrides[id] ? { ...record, ...effectOverrides[id] } : record;
  const flags = spellOverrides[id] ?? derivedSpellOverrides[id] ?? {};
  const fileFriendly = rec.friendly === Friendliness.Friendly || rec.friendly === Friendliness.FriendlyDead ? rec.friendly : Friendliness.NonFriendly;
  const installName = String(rec.name ?? '').trim();
  const spell = {
    id,
    name: installName,
    installName,
    type: rec.type,
    rec,
    element: spellProp(rec, 'element'),
    friendly: flags.friendly ?? fileFriendly,
    areaEffectSpell: flags.areaEffectSpell ?? 0,
    ethereal: flags.ethereal ?? false,
    damageByDistance: flags.damageByDistance ?? false,
  };
  if (rec.type === SpellType.Rune && runeAuras[id]) spell.aura = runeAuras[id];
  return spell;
}

const isSecondary = (id, place) => secondaryPlaces.some((s) => s.spell === id && s.list === place.list && s.position === place.level + 1);

export class SpellBook {
  constructor(file, { levelGate } = {}) {
    this.file = file ?? {};
    this.spells = [];
    for (const record of this.file.records ?? []) {
      if (!record || !Number.isInteger(record.index) || record.index < 0) continue;
      const spell = buildSpell(record);
      this.spells[spell.id] = spell;
    }
    for (const [id, name] of resolveSpellNames(this.spells, isDerivedSpell)) this.spells[id].name = name;

    this.places = new Map();
    (this.file.lists ?? []).forEach((list, i) => {
      (list?.levels ?? []).forEach((id, position) => {
        if (!(id > 0)) return;
        if (!this.places.has(id)) this.places.set(id, []);
        this.places.get(id).push({ list: i + 1, level: position });
      });
    });
    for (const [id, places] of this.places) {
      if (places.length < 2) continue;
      const secondary = places.filter((p) => isSecondary(id, p));
      if (secondary.length) this.places.set(id, [...places.filter((p) => !isSecondary(id, p)), ...secondary]);
    }

    this.levelGate = levelGate ?? grandLevelGate(() => rebirthSettings().grandLevel);
  }

  get(id) {
    return Number.isInteger(id) && id > 0 ? this.spells[id] : undefined;
  }

  knowsAt(spell, position, level, listLevel) {
    return position >= 1 && position <= listLevel && position <= level && level >= this.levelGate(spell);
  }

  classLists(cls) {
    return cls === ARCH_MAGUS ? this.godLists : this.tableLists(cls);
  }

  tableLists(cls) {
    if (!isTableClass(cls)) return [];
    const ids = this.file.classLists?.[classKey(cls)];
    if (!Array.isArray(ids)) return [];
    return ids.map((id) => (typeof id === 'number' && id > 0 ? id : 0));
  }

  get godLists() {
    if (!this._godLists) {
      const lists = [];
      for (const cls of tableClasses) {
        for (const id of this.tableLists(cls)) if (id > 0 && !lists.includes(id)) lists.push(id);
      }
      for (const id of this.gmLists) if (!lists.includes(id)) lists.push(id);
      this._godLists = Object.freeze(lists);
    }
    return this._godLists;
  }

  get gmLists() {
    if (!this._gmLists) {
      const classOwned = new Set(tableClasses.flatMap((cls) => this.tableLists(cls)));
      const lists = [];
      (this.file.lists ?? []).forEach((list, i) => {
        const id = i + 1;
        if (classOwned.has(id)) return;
        if ((list?.levels ?? []).some((spell) => this.get(spell) !== undefined)) lists.push(id);
      });
      this._gmLists = Object.freeze(lists);
    }
    return this._gmLists;
  }

  isGmList(list) {
    return this.gmLists.includes(list);
  }

  // Placed only on lists no class holds. A spell on no list at all is not
  // GM-only.
  gmOnly(spell) {
    if (!this._gmOnly) {
      const classOwned = new Set(tableClasses.flatMap((cls) => this.tableLists(cls)));
      this._gmOnly = new Set();
      for (const [id, places] of this.places) {
        if (!places.some((p) => classOwned.has(p.list))) this._gmOnly.add(id);
      }
    }
    return this._gmOnly.has(idOf(spell));
  }

  listClass(list) {
    return tableClasses.find((cls) => this.tableLists(cls).includes(list)) ?? -1;
  }

  spellView(character) {
    if (character.class === ARCH_MAGUS) {
      return { level: GOD_VIEW_LEVEL, lists: this.godLists, listLevels: this.godLists.map(() => GOD_VIEW_LEVEL), class: ARCH_MAGUS };
    }
    return { level: character.level, lists: character.lists ?? [], listLevels: character.listLevels ?? [], class: character.class };
  }

  listName(list) {
    return listLabel(list, this.file);
  }

  canCast(spell, character, isAdmin = false) {
    const id = idOf(spell);
    if (!this.get(id)) return false;
    if (isAdmin && !this.gmOnly(id)) return true;
    const view = this.spellView(character);
    for (const place of this.places.get(id) ?? []) {
      const slot = view.lists.indexOf(place.list);
      if (slot < 0) continue;
      return this.knowsAt(id, place.level + 1, view.level, view.listLevels[slot] ?? 0);
    }
    return false;
  }

  spellLevel(spell, character) {
    const places = this.places.get(idOf(spell)) ?? [];
    const lists = character?.class === ARCH_MAGUS ? this.godLists : (character?.lists ?? []);
    const mine = places.find((p) => lists.includes(p.list));
    if (mine) return mine.level + 1;
    return places.length ? places[0].level + 1 : 1;
  }

  known(character) {
    const view = this.spellView(character);
    const seen = new Set();
    const known = [];
    view.lists.forEach((list, slot) => {
      if (!(list > 0)) return;
      const levels = this.file.lists?.[list - 1]?.levels ?? [];
      levels.forEach((id, position) => {
        if (!(id > 0) || seen.has(id) || !this.get(id)) return;
        if (this.knowsAt(id, position + 1, view.level, view.listLevels[slot] ?? 0)) {
          seen.add(id);
          known.push({ spell: id, list, level: position });
        }
      });
    });
    return known;
  }

  // The spell that carries another spell's effect in a role ("death",
  // "area", "caster", "target").
  effectSpell(spell, role) {
    const s = typeof spell === 'object' ? spell : this.get(spell);
    if (!s) return undefined;
    switch (s.type) {
      case SpellType.Projectile:
        if (role === 'death') return this.get(spellProp(s, 'death_spell_effect'));
        if (role === 'area') return this.get(spellProp(this.get(s.areaEffectSpell), 'target_spell_effect'));
        return undefined;
      case SpellType.Rune:
        return role === 'death' ? this.get(spellProp(s, 'death_spell_effect')) : undefined;
      case SpellType.Target:
        if (role === 'caster') return this.get(spellProp(s, 'caster_spell_effect'));
        if (role === 'target') return this.get(spellProp(s, 'target_spell_effect'));
        return undefined;
      default:
        return s;
    }
  }
}

function idOf(spell) {
  return typeof spell === 'object' && spell !== null ? spell.id : spell;
}
