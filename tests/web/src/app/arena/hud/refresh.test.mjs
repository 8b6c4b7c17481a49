// The name under the crosshair, from a client state fed the server's
// messages: monsters with their health and wind-up, the Chaos Goblin's share
// of health, players with the Arch Magus mark, their class and level.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { freshPageEachTest } from '../../memoryStorage.mjs';
import { ChatState } from '../../../../../../web/src/app/client/chatState.js';
import { hudOver } from '../fakeParts.mjs';
import { MatchMode } from '../../../../../../web/engine/src/game/matches/matchModes.js';
import { VitalsHud } from '../../../../../../web/src/app/arena/hud/vitals/vitalsHud.js';
import { expEventFrom } from '../../../../../../web/src/app/client/records/lobbyRecords.js';
import { UltimateEffect } from '../../../../../../web/engine/src/game/spells/ultimatesTable.js';

freshPageEachTest();

const ARENA = 5;
const ME = 11;
const join = (playerId, name, cls, level, team = 1, look = 0) => ({
  type: 'playerJoin', playerId, worldId: ARENA, team, name, class: cls, level, opLevel: 0, look, skin: 0, mage: 0, tone: 0,
});
// The Chaos Goblin's body, worn by no player.
const GOBLIN_LOOK = 252;

function aiming() {
  const client = new ChatState();
  client.arenaId = ARENA;
  client.arenaPlayerId = ME;
  const c = { o: { client, team: 1 }, running: true, aimTarget: undefined };
  const hud = hudOver(c, { matchMode: () => MatchMode.Conquest });
  const root = document.createElement('div');
  hud.start(root);
  const at = (id) => {
    c.aimTarget = id;
    hud.refreshHud(performance.now(), true);
    const target = root.querySelector('.target-name');
    return [target.textContent, target.className];
  };
  return { client, at };
}

test('players: the Arch Magus mark, the class and level; " (dead)" for a ghost', () => {
  const { client, at } = aiming();
  client.track(join(20, 'Oren', 4, 40, 2));
  client.track(join(21, 'Mira', 0, 12, 1));
  assert.deepEqual(at(20), ['[ARCH] Oren - Arch Magus 40', 'target-name t2']);
  assert.deepEqual(at(21), ['Mira - Elementalist 12', 'target-name t1']);
  client.players.get(21).dead = true;
  assert.deepEqual(at(21), ['Mira (dead) - Elementalist 12', 'target-name t1']);
  assert.deepEqual(at(undefined), ['', 'target-name']);
});

test('a monster reads as its plate: health and wind-up from the monsters report, the bare name once dead', () => {
  const { client, at } = aiming();
  client.track(join(30, 'Ghoul', 0, 1, 0));
  client.track({ type: 'monsters', monsters: [{ id: 30, kind: 1, hpPct: 64, flags: 1 }] });
  assert.equal(at(30)[0], 'Ghoul 64% !');
  client.track({ type: 'monsters', monsters: [{ id: 30, kind: 1, hpPct: 0, flags: 0 }] });
  assert.equal(at(30)[0], 'Ghoul 1%');
  client.players.get(30).dead = true;
  assert.equal(at(30)[0], 'Ghoul');
});

test("the Chaos Goblin shows its share of health from the arena events, at least 1%, none once dead", () => {
  const { client, at } = aiming();
  client.track(join(40, 'Chaos Goblin', 0, 1, 0, GOBLIN_LOOK));
  const events = (hp) => ({ type: 'arenaEvents', goblinId: 40, bountyId: 0, finale: 0, goblinHp: hp, goblinMaxHp: 900, events: [] });
  client.track(events(450));
  assert.equal(at(40)[0], 'Chaos Goblin 50%');
  client.track(events(2));
  assert.equal(at(40)[0], 'Chaos Goblin 1%');
  client.players.get(40).dead = true;
  assert.equal(at(40)[0], 'Chaos Goblin');
});

// The effect list as the HUD shows it: each row's name and time.
function listing(arenaId) {
  const client = new ChatState();
  client.arenaId = ARENA;
  client.arenaPlayerId = ME;
  let now = Date.UTC(2026, 5, 1, 12);
  client.clock = () => now;
  const c = hudOver({ o: { client, team: 1, listing: { id: arenaId } } });
  const vitals = new VitalsHud();
  const shown = (later = 0) => {
    now += later;
    vitals.effectList(c.effectRows(c.hudNow()));
    return [...vitals.effects.querySelectorAll('.eff-name')].map((el) => el.textContent);
  };
  return { client, hud: vitals, shown, at: () => now };
}

test('the own ultimate effects show with time left, the shield and the aegis with their amounts, being slowed never', () => {
  const { client, shown } = listing(ARENA);
  client.track({ type: 'ultimateEffects', effects: [
    { kind: UltimateEffect.Slowed, remainingMs: 9000, amount: 0 },
    { kind: UltimateEffect.Confused, remainingMs: 1500, amount: 0 },
    { kind: UltimateEffect.Aegis, remainingMs: 6000, amount: 120 },
    { kind: UltimateEffect.Empowered, remainingMs: 4000, amount: 0 },
    { kind: UltimateEffect.Shield, remainingMs: 3000, amount: 250 },
    { kind: UltimateEffect.Silenced, remainingMs: 2000, amount: 0 },
  ] });
  assert.deepEqual(shown(), ['Empowered', 'Dawn Ward shield (250)', 'Ley Aegis (120)', 'Silenced', 'Confused (left / right swapped)']);
  assert.deepEqual(shown(2500), ['Empowered', 'Dawn Ward shield (250)', 'Ley Aegis (120)']);
  assert.deepEqual(shown(3000), ['Ley Aegis (120)']);
  assert.deepEqual(shown(1000), []);
});

test('the experience event shows in its own arena with its time left and title, and in no other', () => {
  const event = (at) => expEventFrom({ multiplier: 2, arenaId: ARENA, endsAt: Math.floor(at / 1000) + 3600, label: 'Double Days', alsoMultiplier: 1 });
  const here = listing(ARENA);
  here.client.expEvent = event(here.at());
  assert.deepEqual(here.shown(), ['XP \u00d72']);
  const row = here.hud.effects.querySelector('button.eff-xp-row');
  assert.equal(row.getAttribute('title'), 'Double Days: 2x experience in this arena - ends in 1 h');
  assert.match(row.querySelector('.eff-time').textContent, /\S/);
  const elsewhere = listing(ARENA + 1);
  elsewhere.client.expEvent = event(elsewhere.at());
  assert.deepEqual(elsewhere.shown(), []);
});
