// How the arena's HUD looks to this player: team colours for colour-blind
// players, the order marks before names, teammates' health bars, the
// experience numbers, the player list's form and softened darkness. Each
// setting is kept through the shell's `prefs`, read when needed (the three
// team settings once, as one `TeamLook`), written by its options row or by
// anyone else, and announced to its subscribers so that open views follow.
//
// Each setting record: {key, label, title, options, read (), save (value)
// → the value kept, subscribe (listener) → unsubscribe}.

import { Listeners } from '../client/listeners.js';
import { prefs } from '../services/prefs.js';
import { orderByTeam } from '../../../engine/src/game/matches/orders.js';
import { checkboxRow, rowGroup, selectRow } from './optionRows.js';
import {
  EMBLEM_COLOUR, OFF_TEXT, ON_TEXT, REDUCED_MOTION_QUERY, WARDEN_CLASSES, allyBarsDef, emblemPath,
  expNumbersDef, reduceDarkDef, rosterDef, teamColoursDef, teamMarkLetters, teamMarksDef,
} from './hudSettingsTable.js';


const idsOf = (def) => def.options.map((o) => o.id);
const choice = (def, text) => (idsOf(def).includes(text) ? text : def.fallback);

function choiceSetting(def) {
  const heard = new Listeners();
  return {
    key: def.key,
    label: def.label,
    title: typeof def.title === 'function' ? def.title() : def.title,
    options: def.options,
    read: () => choice(def, prefs.get(def.key)),
    save(value) {
      const kept = choice(def, String(value));
      prefs.set(def.key, kept);
      heard.call(kept);
      return kept;
    },
    subscribe: (listener) => heard.add(listener),
  };
}

// ---- The team look ----

// {mode "normal" | "allies", marks (boolean), allyBars "votaries" | "always"
// | "off"} as a store {get (key)} holds it.
export function teamLookFrom(store = prefs) {
  return {
    mode: choice(teamColoursDef, store.get(teamColoursDef.key)),
    marks: store.get(teamMarksDef.key) !== teamMarksDef.offText,
    allyBars: choice(allyBarsDef, store.get(allyBarsDef.key)),
  };
}

let look;
const lookHeard = new Listeners();

export function teamLook() {
  look ??= teamLookFrom(prefs);
  return { ...look };
}

// Writes the three team settings together with `changes` applied, tells the
// team-look subscribers and puts the team colours in force.
export function saveTeamLook(changes = {}) {
  const next = { ...teamLook() };
  if ('mode' in changes) next.mode = choice(teamColoursDef, changes.mode);
  if ('marks' in changes) next.marks = Boolean(changes.marks);
  if ('allyBars' in changes) next.allyBars = choice(allyBarsDef, changes.allyBars);
  prefs.set(teamColoursDef.key, next.mode);
  prefs.set(teamMarksDef.key, next.marks ? ON_TEXT : OFF_TEXT);
  prefs.set(allyBarsDef.key, next.allyBars);
  look = next;
  lookHeard.call({ ...next });
  applyTeamColours(undefined, next);
  return { ...next };
}

export const onTeamLook = (listener) => lookHeard.add(listener);

function teamPart(def, field, { toId, fromId } = {}) {
  return {
    key: def.key,
    label: def.label,
    title: def.title,
    options: def.options,
    toId,
    fromId,
    read: () => teamLook()[field],
    save: (value) => saveTeamLook({ [field]: value })[field],
    subscribe: (listener) => onTeamLook((l) => listener(l[field])),
  };
}

export const teamColoursSetting = teamPart(teamColoursDef, 'mode');
export const teamMarksSetting = teamPart(teamMarksDef, 'marks', {
  toId: (marks) => (marks ? 'on' : 'off'),
  fromId: (id) => id === 'on',
});
export const allyBarsSetting = teamPart(allyBarsDef, 'allyBars');

// ---- The other settings ----

export const expNumbersSetting = choiceSetting(expNumbersDef);
export const rosterSetting = choiceSetting(rosterDef);

const darkHeard = new Listeners();
export const reduceDarkSetting = {
  key: reduceDarkDef.key,
  label: reduceDarkDef.label,
  title: reduceDarkDef.title,
  read: () => prefs.get(reduceDarkDef.key) === reduceDarkDef.onText,
  save(on) {
    const kept = Boolean(on);
    prefs.set(reduceDarkDef.key, kept ? ON_TEXT : OFF_TEXT);
    darkHeard.call(kept);
    return kept;
  },
  subscribe: (listener) => darkHeard.add(listener),
};

// ---- Team colours on the page ----

let context;
let applied = { teamColours: null, ally: null, ffa: null };
const colourHeard = new Listeners();

const ATTRIBUTES = { teamColours: 'data-team-colours', ally: 'data-ally', ffa: 'data-ffa' };

// Puts the team colours in force on the page's root: with "Allies &
// enemies" in a free for all or for an order 1..3, `data-team-colours`
// "allies", `data-ally` the player's order (0 in a free for all) and, in a
// free for all, `data-ffa` "1"; otherwise none of them. `ctx` {ffa, team} is
// kept for later calls without one. Subscribers hear of real changes only.
export function applyTeamColours(ctx, current = teamLook()) {
  if (ctx) context = { ffa: Boolean(ctx.ffa), team: ctx.team };
  const on = current.mode === 'allies' && context && (context.ffa || [1, 2, 3].includes(context.team));
  const next = on
    ? { teamColours: 'allies', ally: String(context.ffa ? 0 : context.team), ffa: context.ffa ? '1' : null }
    : { teamColours: null, ally: null, ffa: null };
  const root = globalThis.document?.documentElement;
  if (root) {
    for (const [field, name] of Object.entries(ATTRIBUTES)) {
      if (next[field] === null) root.removeAttribute(name);
      else root.setAttribute(name, next[field]);
    }
  }
  const changed = Object.keys(ATTRIBUTES).some((field) => next[field] !== applied[field]);
  applied = next;
  if (changed) colourHeard.call({ ...next });
  return { ...next };
}

export const onTeamColours = (listener) => colourHeard.add(listener);

// ---- Readings of the settings ----

export function showsAllyBars(setting, cls) {
  if (setting === 'always') return true;
  if (setting === 'off') return false;
  return WARDEN_CLASSES.includes(cls);
}

export function isAlly(myOrder, other, ffa) {
  return !ffa && [1, 2, 3].includes(myOrder) && other === myOrder;
}

export function teamMarkLetter(order, ffa) {
  return ffa ? undefined : teamMarkLetters[order];
}

// An order's emblem as a one-colour silhouette canvas, or undefined until
// its image has loaded (the first request starts the load) or when it
// failed. Kept per order and colour for the page's life.
const emblems = new Map();

export function orderEmblem(order, colour = EMBLEM_COLOUR) {
  const row = orderByTeam(order);
  if (!row) return undefined;
  const key = `${order}|${colour}`;
  if (emblems.has(key)) return emblems.get(key).canvas;
  if (typeof globalThis.Image !== 'function' || !globalThis.document) return undefined;
  const entry = { canvas: undefined };
  emblems.set(key, entry);
  const image = new Image();
  image.onload = () => {
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const g = canvas.getContext('2d');
    if (!g) return;
    g.drawImage(image, 0, 0);
    g.globalCompositeOperation = 'source-in';
    g.fillStyle = colour;
    g.fillRect(0, 0, canvas.width, canvas.height);
    entry.canvas = canvas;
  };
  image.src = emblemPath(row.key);
  return undefined;
}

// Whether the system asks for reduced motion; false when it cannot be asked.
export function prefersReducedMotion() {
  try {
    return Boolean(globalThis.matchMedia?.(REDUCED_MOTION_QUERY)?.matches);
  } catch {
    return false;
  }
}

// ---- Options rows ----

// The team settings' rows: all three in the arena, only "Team colours" in
// the tavern.
export function teamRows({ tavern = false } = {}) {
  const rows = [selectRow(teamColoursSetting)];
  if (!tavern) rows.push(selectRow(teamMarksSetting), selectRow(allyBarsSetting));
  return rowGroup(rows);
}

export function expNumbersRow() {
  return selectRow(expNumbersSetting);
}

// `keyLabel`: the label of the key that cycles the player list, if bound.
export function rosterRow(keyLabel) {
  return selectRow(rosterSetting, { title: rosterDef.title(keyLabel) });
}

export function reduceDarkRow() {
  return checkboxRow(reduceDarkSetting);
}
