import test from 'node:test';
import assert from 'node:assert/strict';

// Each test takes its own instance of the cell, so the order of tests and
// the configuration module's own import do not matter.
let fresh = 0;
const freshCell = () => import(new URL(`../../../../../web/engine/src/game/gameConfig.js?case=${++fresh}`, import.meta.url));

test('gameConfig before any configuration names the missing import', async () => {
  const { gameConfig } = await freshCell();
  assert.throws(() => gameConfig(), {
    message: "gameConfig: the game's configuration is not set - this entry must import the game's configuration file first (engine/src/config)",
  });
});

test('setGameConfig accepts the same object or an equal copy, refuses other values', async () => {
  const { setGameConfig, gameConfig } = await freshCell();
  const first = { terms: { home: "your characters' screen" }, storage: { adminTz: 'mw.adminTz' } };
  setGameConfig(first);
  setGameConfig(first);
  setGameConfig(structuredClone(first));
  assert.equal(gameConfig(), first);
  const changed = structuredClone(first);
  changed.terms.home = 'home';
  assert.throws(() => setGameConfig(changed), {
    message: "setGameConfig: the game's configuration is already set, with other values",
  });
  assert.equal(gameConfig(), first);
});

test('setGameConfig refuses a value that is not a configuration', async () => {
  const { setGameConfig, gameConfig } = await freshCell();
  assert.throws(() => setGameConfig(undefined), TypeError);
  assert.throws(() => gameConfig(), /not set/);
});

test('importing the configuration module sets the configuration', async () => {
  const { GameConfig } = await import('../../../../../web/engine/src/game/config.js');
  const { gameConfig, setGameConfig } = await import('../../../../../web/engine/src/game/gameConfig.js');
  assert.equal(gameConfig(), GameConfig);
  assert.deepEqual(gameConfig().terms, {
    team: 'order',
    teams: ['Cinder Vow', 'Moon Veil', 'Reed Vigil'],
    classes: ['Elementalist', 'Runewright', 'Mindweaver', 'Warden'],
    home: "your characters' screen",
    godCharacter: 'Arch Magus character',
  });
  assert.deepEqual(gameConfig().storage, { adminTz: 'mw.adminTz', adminTzOld: 'menhirAdminTz' });
  // A second entry point with its own equal copy is accepted; a copy with a
  // changed `home` is not.
  setGameConfig(JSON.parse(JSON.stringify(GameConfig)));
  const changed = JSON.parse(JSON.stringify(GameConfig));
  changed.terms.home = 'the Sanctum';
  assert.throws(() => setGameConfig(changed), /already set, with other values/);
  assert.ok(Object.isFrozen(GameConfig.terms.teams));
});
