import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { partMade } from '../../../../../web/src/app/arena/controllerParts.js';
import { ArenaSheet } from '../../../../../web/src/app/arena/sheet/characterSheet.js';
import { ArenaPanels } from '../../../../../web/src/app/arena/hud/panelPlacement.js';
import { OwnMovement } from '../../../../../web/src/app/arena/input/ownMovement.js';
import { fakeMoveLink } from './input/fakeInput.mjs';

// The parts of the arena made as objects of their own, each with a full set
// of ports (every one a stand-in; a row gives real values, made once the
// page is there, where the part's constructor reads them).
const PARTS = [
  ['sheet', ArenaSheet, () => ({})],
  ['panels', ArenaPanels, () => ({ root: document.createElement('div'), column: [] })],
  ['movement', OwnMovement, () => ({ client: { moveLink: fakeMoveLink } })],
];

const stand = (Part, given) => ({ ...Object.fromEntries(Part.PORTS.map((name) => [name, () => {}])), ...given() });

test('each part is made with its full set of ports and holds to its operations', () => {
  installMemoryStorage();
  const page = installFakeDom();
  try {
    for (const [name, Part, given] of PARTS) assert.ok(partMade(name, new Part(stand(Part, given))), name);
  } finally {
    page.remove();
  }
});

test('a part made without one of its ports fails as it is made, naming the port', () => {
  installMemoryStorage();
  const page = installFakeDom();
  try {
    for (const [name, Part, given] of PARTS) {
      for (const port of Part.PORTS) {
        const ports = stand(Part, given);
        delete ports[port];
        assert.throws(() => new Part(ports), new RegExp(` made without ${port}$`), `${name}: ${port}`);
      }
    }
  } finally {
    page.remove();
  }
});
