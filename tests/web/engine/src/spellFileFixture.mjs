// Builds a small spell file in the shape the derived-data loader gives:
// records carry `index` = id - 1, and list N stands at position N - 1.
//   spellFile({ spells: {10: {name, type, ...props}}, lists: {1: {name, levels}}, classLists })

export function spellFile({ spells = {}, lists = {}, classLists = {} } = {}) {
  const records = Object.entries(spells)
    .map(([id, fields]) => ({ index: Number(id) - 1, name: `Spell ${id}`, type: 1, ...fields }))
    .sort((a, b) => a.index - b.index);
  const top = Math.max(0, ...Object.keys(lists).map(Number));
  const fileLists = [];
  for (let id = 1; id <= top; id += 1) {
    fileLists.push({ id, name: lists[id]?.name ?? `Filler ${id}`, levels: lists[id]?.levels ?? [] });
  }
  return { version: 1, records, lists: fileLists, classLists };
}

// `levels` for a list that holds `spell` at the 1-based `position`.
export function at(position, spell, levels = []) {
  const out = [...levels];
  while (out.length < position) out.push(0);
  out[position - 1] = spell;
  return out;
}
