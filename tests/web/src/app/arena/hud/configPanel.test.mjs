// The Config panel of the arena's gear menu opens the menu through its one
// port; a panel wired without it fails as it is made, not at the first press.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { initConfigPanel } from '../../../../../../web/src/app/arena/hud/configPanel.js';

test('the Config panel wired without the gear menu\'s openMenu fails, naming it', () => {
  assert.throws(() => initConfigPanel({ o: {} }, {}), / made without openMenu$/);
});
