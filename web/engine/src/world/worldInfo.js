// An arena's World.dat (teams' start angles, pools, shrines, prop overrides)
// and the location codes kept in the grid cells.

import { iniInt, iniNumbers, parseIni } from "../data/ini.js";

export const TEAM_KEYS = Object.freeze(["noteam", "sable", "argent", "vert"]);

// Section names are matched exactly as written: the legacy game only knew them
// in lower case.
function numbered(sections, prefix) {
  const pattern = new RegExp(`^${prefix}(\\d+)$`);
  const found = [];
  for (const name of Object.keys(sections)) {
    const match = pattern.exec(name);
    if (match) found.push({ index: Number(match[1]), section: sections[name] });
  }
  return found.sort((a, b) => a.index - b.index);
}

function slotList(section, key) {
  return iniNumbers(section, key).filter((n) => n >= 0 && n <= 999);
}

export function readWorld(text) {
  const { sections } = parseIni(text);
  const teams = {};
  for (const key of TEAM_KEYS) {
    if (sections[key]) teams[key] = { startA: iniInt(sections[key], "starta", -1) };
  }
  const pools = numbered(sections, "earthblood").map(({ index, section }) => ({
    index,
    power: iniInt(section, "power", 0),
  }));
  const shrines = numbered(sections, "shrine").map(({ index, section }) => ({
    index,
    power: iniInt(section, "power", 0),
    alignment: String(section.alignment ?? "").toLowerCase(),
    bias: iniInt(section, "bias", 0),
  }));
  let props = null;
  if (sections.props) {
    const solid = slotList(sections.props, "solid");
    const nonsolid = slotList(sections.props, "nonsolid");
    if (solid.length || nonsolid.length) props = { solid, nonsolid };
  }
  return {
    teams,
    declaredPools: iniInt(sections.earthblooddefs, "numearthblood", 0),
    pools,
    shrines,
    props,
  };
}

export const ELYSIUM_CODE = 210;

// What a cell belongs to, from the low 16 bits of its field 8.
export function cellLocation(code) {
  const value = code & 0xffff;
  if (value === 0) return { kind: "none", id: 0 };
  if (value >= 120 && value <= 149) return { kind: "pool", id: value - 120 };
  if (value >= 150 && value <= 179) return { kind: "shrine", id: value - 150 };
  if (value === ELYSIUM_CODE) return { kind: "elysium", id: value };
  return { kind: "other", id: value };
}
