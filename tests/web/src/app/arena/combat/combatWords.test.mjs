// The words of the fight: the kill feed's lines in their order of rules,
// raises, heals and their notes, pools, Lantern Calls, Warfront toasts, and
// the hit and experience lines checked against the arena's wording.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  calledLine, escortEvent, healLine, healNoteText, killLine, ownRaise, partsText, poolLines, raiseLine, statusLine, ultimateFeedLine,
  warfrontToast,
} from '../../../../../../web/src/app/arena/combat/combatWords.js';
import { KillMemory } from '../../../../../../web/engine/src/rules/aim.js';
import { hitLine, expLine } from '../../../../../../web/engine/src/spells/spellText.js';
import { ultimateById } from '../../../../../../web/engine/src/game/spells/ultimates.js';
import { monsterByCode } from '../../../../../../web/engine/src/game/matches/monsters.js';

const ME = 1;
// Players 1 (me, order 1), 2 (order 2), 3 (order 1), 4 (order 2); 40 a Ghoul.
const NAMES = { 1: 'you', 2: 'Oren', 3: 'Mira', 4: 'Tam' };
const ORDERS = { 1: 1, 2: 2, 3: 1, 4: 2 };
const GHOUL = monsterByCode(1);
const nameOf = (id, cap) => {
  const n = NAMES[id] ?? `#${id}`;
  return cap ? n[0].toUpperCase() + n.slice(1) : n;
};
const ctx = (extra = {}) => ({
  me: ME, monsterOf: (id) => (id === 40 ? GHOUL : undefined), orderOf: (id) => ORDERS[id] ?? 0,
  spellName: (id) => ({ 10: 'Firebolt', 32514: 'Cataclysm' })[id], isUltimate: (id) => id > 32512, ...extra,
});
const text = (line) => partsText(line.parts, nameOf);

test('the kill feed: the first rule that matches gives the line, its class and banner mark', () => {
  const cases = [
    [{ victimId: 2, killerId: 40 }, 'Oren was slain by a Ghoul.', 'kill'],
    [{ victimId: ME, killerId: 40 }, 'You were slain by a Ghoul.', 'hurt'],
    [{ victimId: 40, killerId: ME }, 'You slew a Ghoul!', 'hit'],
    [{ victimId: 40, killerId: 2 }, 'Oren slew a Ghoul.', 'kill'],
    [{ victimId: 40, killerId: 0 }, 'A Ghoul died.', 'kill'],
    [{ victimId: ME, killerId: 0, cause: 1 }, 'You fell to your death.', 'hurt'],
    [{ victimId: 2, killerId: 0, cause: 1 }, 'Oren fell to their death.', 'kill'],
    [{ victimId: 2, killerId: 0, cause: 4 }, 'Oren burned in the lava.', 'kill'],
    [{ victimId: 2, killerId: ME, cause: 4 }, 'Oren burned in the lava: you get the kill!', 'hit'],
    [{ victimId: ME, killerId: 2, cause: 4 }, 'You burned in the lava: Oren gets the kill.', 'hurt'],
    [{ victimId: 2, killerId: ME, cause: 2 }, 'Oren fled the fight: you get the kill.', 'hit'],
    [{ victimId: ME, killerId: 0, cause: 3 }, 'You were caught in an exploding corpse.', 'hurt'],
    [{ victimId: 2, killerId: 0, cause: 3 }, 'Oren was caught in an exploding corpse.', 'kill'],
    [{ victimId: ME, killerId: 4, cause: 3 }, 'You were blown up by an exploding corpse: Tam gets the kill.', 'hurt'],
    [{ victimId: 2, killerId: 0, spellId: 10 }, 'Oren died with Firebolt.', 'kill'],
    [{ victimId: 2, killerId: 2 }, 'Oren died.', 'kill'],
    [{ victimId: 3, killerId: ME, spellId: 10 }, 'You killed your teammate Mira with Firebolt - no kill for it.', 'warn'],
    [{ victimId: ME, killerId: 3 }, 'Your teammate Mira killed you.', 'hurt'],
    [{ victimId: 4, killerId: 2 }, 'Oren killed teammate Tam.', 'kill'],
    [{ victimId: 2, killerId: ME, spellId: 10 }, 'You killed Oren with Firebolt!', 'hit'],
    [{ victimId: 2, killerId: 3 }, 'Mira killed Oren.', 'kill'],
    [{ victimId: ME, killerId: 2, spellId: 32514 }, 'Oren killed you with Cataclysm!', 'hurt'],
  ];
  for (const [ev, want, cls] of cases) {
    const line = killLine(ev, ctx());
    assert.equal(text(line), want, JSON.stringify(ev));
    assert.equal(line.cls, cls, want);
  }
  assert.equal(killLine({ victimId: ME, killerId: 2, spellId: 32514 }, ctx()).parts[0].icon, 'ult', 'an ultimate kill carries the icon');
  assert.equal(killLine({ victimId: 2, killerId: ME }, ctx()).banner, true);
  assert.equal(killLine({ victimId: 2, killerId: 3 }, ctx()).banner, false, 'others\' kills are no banner lines');
  assert.equal(killLine({ victimId: ME, killerId: 0, cause: 1 }, ctx()).banner, false, 'a fall has no real killer');
});

test('a kill line asked without one of its lookups fails, naming it', () => {
  for (const name of ['monsterOf', 'orderOf', 'spellName', 'isUltimate']) {
    assert.throws(() => killLine({ victimId: 2, killerId: 3 }, ctx({ [name]: undefined })), new RegExp(` made without ${name}$`), name);
  }
});

test('a kill after a raise by a player says " again"; after a rise at the shrine it does not', () => {
  const memory = new KillMemory();
  const line = (ev) => {
    const told = memory.kill(ev.victimId);
    return told.fresh ? text(killLine(ev, ctx({ again: told.again }))) : undefined;
  };
  assert.equal(line({ victimId: 2, killerId: ME }), 'You killed Oren!');
  assert.equal(line({ victimId: 2, killerId: ME }), undefined, 'a kill already told is not told again');
  memory.raised(2, 3);
  assert.equal(line({ victimId: 2, killerId: ME }), 'You killed Oren again!');
  memory.raised(2, 254);
  assert.equal(line({ victimId: 2, killerId: ME }), 'You killed Oren!');
  memory.raised(2, 3);
  assert.equal(line({ victimId: 2, killerId: ME, cause: 4 }), 'Oren burned in the lava: you get the kill again!');
});

test('own kills toast when banners are off, except a fall; a team kill always toasts', () => {
  assert.equal(partsText(killLine({ victimId: 2, killerId: ME, cause: 2 }, ctx()).toastIf.parts, nameOf), 'You killed Oren');
  assert.equal(killLine({ victimId: 2, killerId: ME, cause: 1 }, ctx()).toastIf, undefined);
  assert.equal(partsText(killLine({ victimId: 40, killerId: ME }, ctx()).toastIf.parts, nameOf), 'You slew a Ghoul');
  const team = killLine({ victimId: 3, killerId: ME }, ctx());
  assert.deepEqual([partsText(team.toast.parts, nameOf), team.toast.tone], ['You killed your teammate Mira', 'bad']);
});

test('raises: others\' raises are logged, the shrine\'s power toasts the order', () => {
  assert.equal(text(raiseLine({ sourceId: 3, targetId: 4 }, ME)), 'Mira raises Tam.');
  assert.equal(raiseLine({ sourceId: 254, targetId: 4 }, ME), undefined);
  assert.equal(raiseLine({ sourceId: 3, targetId: ME }, ME), undefined);
  const shrine = ownRaise({ sourceId: 254, targetId: ME }, 2);
  assert.equal(shrine.toast[0], 'You tap the power of Moon Veil and resurrect!');
  assert.match(shrine.line, /^You are in Elysium/);
  assert.equal(ownRaise({ sourceId: 254 }, 0).toast[0], 'You tap the power of your shrine and resurrect!');
  assert.equal(partsText(ownRaise({ sourceId: 3, targetId: ME }, 1).toast, nameOf), 'Mira raises you');
});

test('heal lines, their class and category, and the note under the crosshair', () => {
  const cases = [
    [{ kind: 2, otherId: 3, amount: 12, flags: 64 }, 'Your heal missed - nobody under your crosshair.', 'warn', 'healing'],
    [{ kind: 2, otherId: 3, amount: 0, flags: 16 }, 'Mira is already at full health.', 'warn', 'healing'],
    [{ kind: 2, otherId: ME, amount: 0, flags: 16 }, 'You are already at full health.', 'warn', 'healing'],
    [{ kind: 2, otherId: ME, amount: 9, flags: 1 }, 'You heal yourself for 9 (blast).', 'hit', 'healing'],
    [{ kind: 2, otherId: 3, amount: 14, exp: 3 }, 'You heal Mira for 14 (+3 exp).', 'hit', 'healing'],
    [{ kind: 3, otherId: 3, amount: 8, flags: 1 }, 'Mira heals you for 8 (blast).', 'exp', 'combat'],
    [{ kind: 3, otherId: 0, amount: 8 }, 'You are healed for 8.', 'exp', 'combat'],
    [{ kind: 6, otherId: 3, exp: 5 }, 'You raised Mira (+5 exp).', 'hit', 'healing'],
    [{ kind: 7, otherId: 3 }, 'You are raised by Mira.', 'exp', 'combat'],
  ];
  for (const [entry, want, cls, category] of cases) {
    const line = healLine(entry, ME);
    assert.deepEqual([text(line), line.cls, line.category], [want, cls, category]);
  }
  assert.equal(healLine({ kind: 0 }, ME), undefined);
  assert.deepEqual(healNoteText({ kind: 2, otherId: 3, flags: 16 }, ME, 'Mira'), { text: 'Mira: full health', cls: 'full' });
  assert.deepEqual(healNoteText({ kind: 2, otherId: 3, amount: 14 }, ME, 'Mira'), { text: 'Healed Mira +14', cls: '' });
  assert.deepEqual(healNoteText({ kind: 2, otherId: 3, flags: 64 }, ME, 'Mira'), { text: 'Missed', cls: 'full' });
  assert.equal(healNoteText({ kind: 2, otherId: 3, amount: 4, flags: 1 }, ME, 'Mira'), undefined, 'a blast heal has no note');
});

test('hit and experience lines read as the arena words them', () => {
  const monsterOf = (id) => (id === 40 ? GHOUL : id === 41 ? monsterByCode(2) : undefined);
  const line = (hit, spell) => partsText(hitLine(hit, spell, monsterOf).parts, (id, cap) => (cap ? 'Oren' : 'Oren'));
  const cases = [
    [{ kind: 0, otherId: 2, amount: 12 }, undefined, 'You hit Oren for 12.'],
    [{ kind: 0, otherId: 2, amount: 12, power: 3, flags: 1 }, 'Firebolt', 'You hit Oren for 12 and drain 3 spell points with Firebolt (blast).'],
    [{ kind: 0, otherId: 2, amount: 5, flags: 4 }, undefined, 'You hit Oren for 5 (invulnerable).'],
    [{ kind: 0, otherId: 2, amount: 5, flags: 8 }, undefined, 'You hit Oren for 5 (protected: Arch Magus testing).'],
    [{ kind: 0, otherId: 2, power: 1 }, 'Drain', 'You drain Oren of 1 spell point with Drain.'],
    [{ kind: 0, otherId: 2 }, undefined, 'Oren resists your spell.'],
    [{ kind: 1, otherId: 40, amount: 7 }, undefined, 'The Ghoul claws you for 7.'],
    [{ kind: 1, otherId: 41, amount: 7 }, undefined, "The Banshee's wail hits you for 7."],
    [{ kind: 1, otherId: 0, amount: 4 }, undefined, 'Something hits you for 4.'],
    [{ kind: 1, otherId: 2, power: 2 }, undefined, 'Oren drains you of 2 spell points.'],
  ];
  for (const [hit, spell, want] of cases) assert.equal(line(hit, spell), want);
  const names = (id) => ({ 2: 'Oren', 40: 'Ghoul' })[id];
  assert.equal(expLine({ amount: 12, kind: 1, otherId: 2, gapPct: 20 }, () => false, names), '+12 exp (kill Oren; level gap −20%)');
  assert.equal(expLine({ amount: 30, kind: 6, otherId: 40 }, (id) => id === 40, names), '+30 exp (Ghoul slain)');
  assert.equal(expLine({ amount: -5, kind: 7 }, () => false, names), '-5 exp (death)');
});

test('pools: full, neutral and first bias lines and toasts, seen by the biaser or someone in the pool', () => {
  const words = (ev, inPool = false) => poolLines(ev, { me: ME, ownOrder: 1, inPool: () => inPool });
  assert.equal(text(words({ id: 1, amount: 0, playerId: ME })), 'Your bias attempt failed.');
  const full = words({ id: 1, amount: 100, team: 1, playerId: ME });
  assert.deepEqual([text(full), full.toast, full.tone, full.biasSound], ['You fully bias the pool towards Cinder Vow.', 'The pool is fully Cinder Vow', 'good', true]);
  const theirs = words({ id: 1, amount: 100, team: 2, playerId: 2 });
  assert.deepEqual([text(theirs), theirs.toast], ['Oren fully biases a pool to Moon Veil!', undefined]);
  const neutral = words({ id: 1, amount: 156, team: 0, prevTeam: 1, playerId: 2 }, true);
  assert.deepEqual([text(neutral), neutral.toast, neutral.tone], ['Oren eliminates the Cinder Vow bias on a pool!', 'The pool is neutral', 'bad']);
  const first = words({ id: 1, amount: 20, team: 2, prevTeam: 0, playerId: 2 }, true);
  assert.deepEqual([text(first), first.toast], ['Oren biases the pool to Moon Veil.', 'Moon Veil is biasing the pool']);
  assert.equal(words({ id: 1, amount: 20, team: 2, prevTeam: 0, playerId: 2 }, false), undefined, 'nobody near sees a first bias');
});

test('Lantern Call, statuses, escort and Warfront words', () => {
  assert.equal(text(calledLine({ casterId: ME, targetId: 3, kind: 1 }, ME)), "You teleport to Mira's ghost.");
  const called = calledLine({ casterId: 2, targetId: ME, kind: 2 }, ME);
  assert.deepEqual([text(called), partsText(called.toast, nameOf)], ['Oren calls your ghost!', 'Oren calls your ghost']);
  assert.equal(text(calledLine({ casterId: 2, targetId: 4, kind: 2 }, ME)), "Oren calls Tam's ghost.");
  const statusOf = () => ({ name: 'Stunned', help: "You can't move or cast." });
  assert.equal(text(statusLine({ body: ME, kind: 1, source: 2 }, { me: ME, statusOf })), "Oren: Stunned - You can't move or cast.");
  assert.equal(text(statusLine({ body: 2, kind: 2, source: ME, remainingMs: 1250 }, { me: ME, statusOf })), 'You root Oren (1.3 s).');
  const names = (o) => ['Neutral', 'Cinder Vow', 'Moon Veil'][o];
  const swap = escortEvent({ attackers: 1, defenders: 2 }, 5, 0, 'attacker', names);
  assert.equal(swap[0].log, '[Escort] New round - Cinder Vow attack, Moon Veil defend.');
  assert.deepEqual([swap[1].toast, swap[1].announcer], ['Attack! Escort the Keystone Cradle to the Moon Veil shrine', 'offense']);
  assert.equal(escortEvent({}, 2, 1, 'defender', names)[0].toast, 'Checkpoint B reached - more time');
  assert.deepEqual(escortEvent({}, 9, 5, 'other', names), [{ setupCount: 5 }]);
  assert.equal(warfrontToast(4, false, 'Moon Veil', 'Old Mill'), undefined, 'an enemy stone under attack shows nothing');
  assert.deepEqual(warfrontToast(4, true, 'Cinder Vow', 'Old Mill'), { text: 'Our waystone is under attack: Old Mill', tone: 'bad' });
  assert.deepEqual(warfrontToast(2, false, 'Moon Veil', ''), { text: 'Moon Veil took a waystone', tone: '' });
});

test('ultimate feed lines by phase and side', () => {
  const mercy = ultimateFeedLine({ phase: 0, caster: 3, count: 2 }, ultimateById(4), 'ally');
  assert.deepEqual([text(mercy), mercy.cls, mercy.category], ['Mira grants Mercy (2 brought back)!', 'exp', 'kills']);
  assert.equal(text(ultimateFeedLine({ phase: 0, caster: ME }, ultimateById(2), 'mine')), 'You call down a Cataclysm!');
  const cut = ultimateFeedLine({ phase: 3, caster: 2 }, ultimateById(2), 'enemy');
  assert.deepEqual([text(cut), cut.cls], ["Oren's Cataclysm was interrupted!", 'kill']);
  assert.equal(ultimateFeedLine({ phase: 4, caster: 2 }, ultimateById(2), 'enemy'), undefined);
});
