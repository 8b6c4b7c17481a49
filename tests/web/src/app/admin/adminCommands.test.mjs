import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  announceCommand, botLevelCommand, botSkillCommand, botsCommand, confirmationOf, delchatCommand, effectCommand, eventCommand, kickCommand,
  lightCommand, matchEndCommand, muteCommand, unmuteCommand, whoisCommand,
} from '../../../../../web/src/app/admin/adminCommands.js';

const out = (r) => r.command ?? `ERR ${r.error}`;

test('every builder gives a command or the error text', () => {
  const cases = [
    [eventCommand('chaos-goblin'), '/arena_event chaos-goblin'],
    [eventCommand('random'), '/arena_event random'],
    [eventCommand('finale:blood-moon'), '/arena_event finale blood-moon'],
    [eventCommand('finale:random'), '/arena_event finale random'],
    [eventCommand('tea-party'), 'ERR No such event: tea-party.'],
    [eventCommand('finale:tea'), 'ERR No such finale: tea.'],
    [lightCommand('night', ''), '/arena_night'],
    [lightCommand('night', '10'), '/arena_night 10'],
    [lightCommand('night', '11'), 'ERR Minutes: from 1 to 10.'],
    [lightCommand('night', '0'), 'ERR Minutes: from 1 to 10.'],
    [lightCommand('night', '2.5'), 'ERR Minutes: a whole number from 1 to 10.'],
    [lightCommand('halloween', '5'), '/arena_halloween 5'],
    [lightCommand('halloween', '6'), 'ERR Minutes: from 1 to 5.'],
    [effectCommand('fly', ''), '/arena_fly'],
    [effectCommand('elysium', '3'), '/arena_elysium 3'],
    [effectCommand('fly', '6'), 'ERR Minutes: from 1 to 5.'],
    [effectCommand('fly', 'x'), 'ERR Minutes: a whole number from 1 to 5.'],
    [matchEndCommand(''), '/match end'],
    [matchEndCommand('draw'), '/match end'],
    [matchEndCommand('sable'), '/match end sable'],
    [matchEndCommand('Moon Veil'), '/match end argent'],
    [matchEndCommand('reed'), '/match end vert'],
    [matchEndCommand('Purple'), 'ERR No such order: Purple. Winner: Cinder (Cinder Vow, 1), Veil (Moon Veil, 2), Reed (Reed Vigil, 3); nothing for a draw.'],
    [botsCommand(''), '/bots'],
    [botsCommand('0'), '/bots 0'],
    [botsCommand('8'), '/bots 8'],
    [botsCommand('9'), 'ERR Bots per team: 0 to 8.'],
    [botsCommand('-1'), 'ERR Bots per team: 0 to 8.'],
    [botLevelCommand('', 40), '/botlevel auto'],
    [botLevelCommand('AUTO', 40), '/botlevel auto'],
    [botLevelCommand('40', 40), '/botlevel 40'],
    [botLevelCommand('0', 40), 'ERR Bot level: 1 to 40, or auto.'],
    [botLevelCommand('41', 40), 'ERR Bot level: 1 to 40, or auto.'],
    [botSkillCommand('random'), '/botdiff random'],
    [botSkillCommand('5'), '/botdiff 5'],
    [botSkillCommand('6'), 'ERR Bot skill: 1 to 5, or random.'],
    [muteCommand('Bad Guy', '10m', ''), "ERR Mute: a player's name (no spaces)."],
    [muteCommand('a/b', '10m', ''), "ERR Mute: a player's name (no spaces)."],
    [muteCommand('a@b', '10m', ''), "ERR Mute: a player's name (no spaces)."],
    [muteCommand('x'.repeat(33), '10m', ''), "ERR Mute: a player's name (no spaces)."],
    [muteCommand('Griefer', '10x', ''), 'ERR Mute: how long, like 10m, 2h or 1d.'],
    [muteCommand('Griefer', '12345m', ''), 'ERR Mute: how long, like 10m, 2h or 1d.'],
    [muteCommand(' Griefer ', '2h', '  spam   in\tchat '), '/mute Griefer 2h spam in chat'],
    [muteCommand('Griefer', '1d', 'r'.repeat(130)), `/mute Griefer 1d ${'r'.repeat(120)}`],
    [unmuteCommand(''), "ERR Unmute: a player's name (no spaces)."],
    [unmuteCommand('Griefer'), '/unmute Griefer'],
    [kickCommand('Griefer', ''), '/kick Griefer'],
    [kickCommand('Griefer', 'afk  farming'), '/kick Griefer afk farming'],
    [kickCommand('Two Words', ''), "ERR Kick: a player's name (no spaces)."],
    [whoisCommand('Griefer'), '/whois Griefer'],
    [whoisCommand(''), "ERR Who is: a player's name (no spaces)."],
    [delchatCommand('Griefer', ''), '/delchat Griefer'],
    [delchatCommand('Griefer', '1'), '/delchat Griefer'],
    [delchatCommand('Griefer', '50'), '/delchat Griefer 50'],
    [delchatCommand('Griefer', '51'), 'ERR Delete lines: 1 to 50.'],
    [delchatCommand('Griefer', '0'), 'ERR Delete lines: 1 to 50.'],
    [delchatCommand('', '5'), "ERR Delete lines: a player's name (no spaces)."],
    [announceCommand(''), 'ERR Announce: write the text.'],
    [announceCommand('a'.repeat(181)), 'ERR Announce: at most 180 characters.'],
    [announceCommand('List of winners'), 'ERR Announce: that word starts a sub-command; reword it.'],
    [announceCommand('delete me'), 'ERR Announce: that word starts a sub-command; reword it.'],
    [announceCommand('Lists  are   out'), '/announce Lists are out'],
  ];
  cases.forEach(([got, want], i) => assert.equal(out(got), want, `case ${i}`));
});

test('the drastic commands ask first', () => {
  const cases = [
    ['/match end', 'End the match now for everyone in this arena?'],
    ['/match end sable', 'End the match now for everyone in this arena?'],
    ['/match restart', 'Restart the match now for everyone in this arena?'],
    ['/bots clear', 'Remove every bot from this arena?'],
    ['/clearchat', 'Clear the tavern chat for everyone?'],
    ['/kick Griefer', 'Send this player from their arena to the tavern?'],
    ['/announce Hello', 'Announce this to everyone online?'],
    ['/announce delete', undefined],
    ['/announce list', undefined],
    ['/match', undefined],
    ['/bots on', undefined],
  ];
  for (const [command, question] of cases) assert.equal(confirmationOf(command), question, command);
});
