import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { installFakeDom } from '../fakeDom.mjs';
import { StripWorkers } from '../../../../../web/src/app/arena/view/stripWorkers.js';
import { ArtReadiness } from '../../../../../web/src/app/arena/view/artReadiness.js';

installMemoryStorage();
installFakeDom();

// Each part of the arena made as an object, with a stand-in for every port
// it is written to take: a port left out fails when the part is made, naming
// it, and not when play first needs it. Options keep the page's own
// sources out.
const PARTS = [
  ['The strip workers', StripWorkers, { arena: {}, renderer: {}, hdArt: () => undefined, presented: () => {} }],
  ['The art readiness', ArtReadiness, {
    arena: {}, client: {}, character: {}, book: {}, bodyDetail: null, running: () => true, artRetries: () => ({}), presented: () => 0,
  }, { sources: { icons: { load: () => undefined } }, onNetwork: () => () => {} }],
];

test('a part of the arena is not made without each of its ports, and says which is missing', () => {
  for (const [title, Part, ports, options] of PARTS) {
    assert.deepEqual(Object.keys(ports).sort(), [...Part.PORTS].sort(), `${title}: the stand-ins cover the written ports`);
    new Part(ports, options).dispose?.();
    for (const name of Part.PORTS) {
      const given = { ...ports };
      delete given[name];
      assert.throws(() => new Part(given, options), new RegExp(`^Error: ${title} is made without ${name}$`), `${title}: ${name}`);
    }
  }
});
