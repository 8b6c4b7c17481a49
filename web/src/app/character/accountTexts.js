// The account panels' texts that depend on the data: a character card's
// account line and sentence, the rename date, the deletion list and the
// typed-name check. No elements here.
import { FULL_MONTHS, deleteTexts as D } from './accountTable.js';

// "A", "A and B", "A, B and C".
export function joinNames(names) {
  const list = (names ?? []).map(String);
  if (list.length <= 1) return list.join('');
  return `${list.slice(0, -1).join(', ')} and ${list[list.length - 1]}`;
}

// "Account <account>" with " · also plays <names>", or empty when the
// account is not shown.
export function accountLine(card) {
  if (!card?.account) return '';
  const others = card.others ?? [];
  return `Account ${card.account}${others.length ? ` · also plays ${joinNames(others)}` : ''}`;
}

export function accountSentence(card) {
  const name = card?.name ?? '';
  if (!card?.account) return `${name}'s player does not show their account.`;
  const others = card.others ?? [];
  return `${name} is played by ${card.account}${others.length ? `, who also plays ${joinNames(others)}` : ''}.`;
}

// "<day> <full month> <year>" in UTC, `days` after `now` (milliseconds).
export function renameDate(now, days) {
  const d = new Date(now + days * 86400000);
  return `${d.getUTCDate()} ${FULL_MONTHS[d.getUTCMonth()]} ${d.getUTCFullYear()}`;
}

// The typed name confirms only as the exact account name, blanks around it
// aside.
export function deleteNameMatches(typed, name) {
  return typeof typed === 'string' && typeof name === 'string' && name !== '' && typed.trim() === name;
}

// The lines of "This permanently deletes:".
export function deletionList(info) {
  const characters = info?.characters ?? [];
  const restorable = info?.restorable ?? [];
  const guilds = info?.guilds ?? [];
  let characterLine = D.noCharacters;
  if (characters.length === 1) characterLine = D.oneCharacter;
  else if (characters.length > 1) characterLine = D.allCharacters(characters.length);
  return [
    D.yourAccount(info?.username ?? ''),
    characterLine,
    D.feats,
    D.chronicles,
    restorable.length ? D.restorable(restorable.join(', ')) : null,
    guilds.length ? D.guilds(guilds.join(', ')) : D.noGuilds,
    D.looks,
    info?.discord ? D.discordLink : D.passwordSignIn,
  ].filter(Boolean);
}
