// The list of arenas (Arenas.dat at the root of the game files).

import { parseIni } from "../data/ini.js";
import { readLatin1 } from "../files/gameFileStore.js";

const ARENA_SECTION = /^arena(\d+)$/i;

export function readArenas(text) {
  const { sections, order } = parseIni(text);
  const entries = [];
  // A repeated section keeps only its last body, so it is listed once.
  const seen = new Set();
  for (const name of order) {
    const match = ARENA_SECTION.exec(name);
    if (!match || seen.has(name)) continue;
    seen.add(name);
    const section = sections[name];
    entries.push({
      index: Number(match[1]),
      name: section.name || name,
      shortName: section.short_name ?? "",
      description: section.description ?? "",
      grid: section.grid ?? "",
    });
  }
  return entries;
}

export async function loadArenaList(source) {
  const text = await readLatin1(source, "Arenas.dat");
  return text === undefined ? [] : readArenas(text);
}
