// How other players' guilds show beside their names: the stored mode, its
// listeners, the tag beside a name, and the select and row the settings
// screens place.

import { dom } from '../ui/dom.js';
import { prefs } from '../services/prefs.js';
import { Listeners } from '../client/listeners.js';
import { GUILD_NAMES_MODES, guildTexts as T } from '../client/records/guildTable.js';
import { guildTagSuffix } from './guildRules.js';

const KEY = 'guildNames';
const ids = GUILD_NAMES_MODES.map((m) => m.id);
const heard = new Listeners();
// Kept for the page's life where the storage cannot be written.
let memory;

export function guildNamesMode() {
  const stored = prefs.get(KEY);
  if (ids.includes(stored)) return stored;
  return memory ?? 'tag';
}

export function setGuildNamesMode(mode) {
  const value = ids.includes(mode) ? mode : 'tag';
  memory = value;
  prefs.set(KEY, value);
  heard.call(value);
  return value;
}

export const onGuildNamesMode = (listener) => heard.add(listener);

// The display select; `dispose` stops it following the mode.
export function guildNamesSelect() {
  const select = dom('select.gd-display', { 'aria-label': T.namesLabel, title: T.namesTitle },
    GUILD_NAMES_MODES.map((m) => dom('option', { value: m.id }, m.label)));
  select.value = guildNamesMode();
  select.addEventListener('change', () => setGuildNamesMode(select.value));
  const off = onGuildNamesMode((mode) => { select.value = mode; });
  select.dispose = off;
  return select;
}

// The select in a settings row labelled "Guild names".
export function guildNamesRow() {
  const select = guildNamesSelect();
  const row = dom('label.audio-row.view-row', { title: T.namesTitle }, dom('span', null, T.namesLabel), select);
  row.dispose = () => select.dispose();
  return row;
}

// A player's guild tag beside a name in lists and chat lines: a span with
// the guild's name as its title, or nothing in the "none" mode or without
// a tag.
export function guildTagMark(guild) {
  const suffix = guildTagSuffix(guild, guildNamesMode());
  return suffix ? dom('span.guild-tag', { title: guild.name ?? '' }, suffix) : undefined;
}
