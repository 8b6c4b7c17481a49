import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { partMade } from '../../../../../web/src/app/arena/controllerParts.js';
import { ArenaSheet } from '../../../../../web/src/app/arena/sheet/characterSheet.js';
import { ArenaPanels } from '../../../../../web/src/app/arena/hud/panelPlacement.js';
import { OwnMovement } from '../../../../../web/src/app/arena/input/ownMovement.js';
import { StripWorkers } from '../../../../../web/src/app/arena/view/stripWorkers.js';
import { ArtReadiness } from '../../../../../web/src/app/arena/view/artReadiness.js';
import { RendererChoice } from '../../../../../web/src/app/arena/view/rendererSwitch.js';
import { RemotePlayers } from '../../../../../web/src/app/arena/remotePlayers.js';
import { ArenaCasting } from '../../../../../web/src/app/arena/combat/casting.js';
import { ArenaHud } from '../../../../../web/src/app/arena/hud/refresh.js';
import { ArenaMatch } from '../../../../../web/src/app/arena/match/matchWiring.js';
import { ArenaInput } from '../../../../../web/src/app/arena/input/input.js';
import { EffectDrawers } from '../../../../../web/src/app/arena/view/effectDrawers.js';
import { FrameBillboards } from '../../../../../web/src/app/arena/view/frameBillboards.js';
import { ArenaObjectives } from '../../../../../web/src/app/arena/objectives/objectivesWiring.js';
import { ServerEvents } from '../../../../../web/src/app/arena/serverEvents.js';
import { ArenaFeed } from '../../../../../web/src/app/arena/combat/feed.js';
import { ClientState } from '../../../../../web/src/app/client/clientState.js';
import { ChatState } from '../../../../../web/src/app/client/chatState.js';
import { fakeMoveLink } from './input/fakeInput.mjs';
import { vitalsPieces } from './fakeParts.mjs';

// The parts of the arena made as objects of their own, each with a full set
// of ports (every one a stand-in; a row gives real values, made once the
// page is there, where the part's constructor reads them) and the options
// that keep the page's own sources out.
const PARTS = [
  ['sheet', ArenaSheet, () => ({})],
  ['panels', ArenaPanels, () => ({ root: document.createElement('div'), column: [] })],
  ['movement', OwnMovement, () => ({ client: { moveLink: fakeMoveLink } })],
  ['stripWorkers', StripWorkers, () => ({ arena: {}, renderer: {}, hdArt: () => undefined })],
  ['artReadiness', ArtReadiness, () => ({ arena: {}, client: {}, character: {}, book: {}, bodyDetail: null, running: () => true, artRetries: () => ({}), presented: () => 0 }),
    { sources: { icons: { load: () => undefined } }, onNetwork: () => () => {} }],
  ['remotePlayers', RemotePlayers, () => ({ client: { motion: { configure() {} } } }), { now: 0, load: async () => undefined }],
  ['rendererChoice', RendererChoice, () => ({ client: {}, arena: {}, view: null, names: null, renderer: {}, stripWorkers: {}, autoScale: {} })],
  ['casting', ArenaCasting, () => ({ arena: {}, spellKeys: () => [] })],
  ['hud', ArenaHud, () => ({})],
  ['match', ArenaMatch, () => ({ client: new ChatState(), root: document.createElement('div'), configRows: [] })],
  ['controls', ArenaInput, () => ({ client: {}, view: null, root: document.createElement('div'), pose: { yaw: 0, pitch: 0 } })],
  ['effectDrawers', EffectDrawers, () => ({ client: {}, arena: {}, book: null, sounds: null, character: null, pose: { body: null, crouching: false } })],
  ['frameBillboards', FrameBillboards, () => ({ client: {}, arena: {}, pose: {} })],
  ['objectives', ArenaObjectives, () => ({ client: {}, arena: {}, pose: {}, root: document.createElement('div') })],
  ['serverEvents', ServerEvents, () => {
    const pieces = vitalsPieces();
    return {
      client: new ClientState(), book: null, sounds: null, arena: {}, listing: null, team: 1, character: null, slot: 0, root: document.createElement('div'),
      topBar: document.createElement('div'), pieces: () => pieces, arenaFeed: new ArenaFeed(),
    };
  }, { loadIcons: () => {} }],
];

const stand = (Part, given) => ({ ...Object.fromEntries(Part.PORTS.map((name) => [name, () => {}])), ...given() });

function onPage(run) {
  installMemoryStorage();
  const page = installFakeDom();
  try {
    run();
  } finally {
    page.remove();
  }
}

test('each part is made with its full set of ports and holds to its operations', () => onPage(() => {
  for (const [name, Part, given, options] of PARTS) {
    const part = new Part(stand(Part, given), options);
    assert.ok(partMade(name, part), name);
    if (['artReadiness', 'casting', 'match', 'frameBillboards', 'objectives', 'serverEvents'].includes(name)) part.dispose();
  }
}));

test('a part made without one of its ports fails as it is made, naming the port', () => onPage(() => {
  for (const [name, Part, given, options] of PARTS) {
    for (const port of Part.PORTS) {
      const ports = stand(Part, given);
      delete ports[port];
      assert.throws(() => new Part(ports, options), new RegExp(` made without ${port}$`), `${name}: ${port}`);
    }
  }
}));
