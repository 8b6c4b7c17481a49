import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { CLIENT_CONFIG_EVERY_MS, CLIENT_CONFIG_RETRY_MS, RemotePlayers, easeToward } from '../../../../../web/src/app/arena/remotePlayers.js';
import { adoptClientConfig, askClientConfig, gpuPolicy, remoteMotionSettings } from '../../../../../web/src/app/services/clientConfig.js';
import { RemoteMotion } from '../../../../../web/engine/src/rules/remoteMotion.js';

const OFF = { gpuDefault: 'everyone', remoteInterp: false };

beforeEach(() => adoptClientConfig(OFF));

describe('the fall-back easing', () => {
  const cases = [
    ['nothing shown yet: at the report', undefined, { x: 10, y: 20, z: 5 }, 0.016, 256, { x: 10, y: 20, z: 5 }],
    ['a gap beyond 256 units: a jump', { x: 0, y: 0, z: 0 }, { x: 300, y: 0, z: 8 }, 0.016, 256, { x: 300, y: 0, z: 8 }],
    ['14 × dt of the way otherwise', { x: 0, y: 0, z: 0 }, { x: 100, y: -50, z: 10 }, 0.05, 256, { x: 70, y: -35, z: 7 }],
    ['the step is at most 0.1 s, so it lands', { x: 0, y: 0, z: 0 }, { x: 100, y: 0, z: 0 }, 1, 256, { x: 100, y: 0, z: 0 }],
    ["the goblin's 600 units are eased", { x: 0, y: 0, z: 0 }, { x: 600, y: 0, z: 0 }, 0.05, 1024, { x: 420, y: 0, z: 0 }],
  ];
  for (const [name, shown, to, dt, snap, expected] of cases) {
    test(name, () => {
      const out = easeToward(shown && { ...shown }, to, dt, snap);
      for (const axis of ['x', 'y', 'z']) assert.ok(Math.abs(out[axis] - expected[axis]) < 1e-9, `${axis}: ${out[axis]}`);
    });
  }
});

// The part over a stand-in controller, with the part's operations and its
// shown bodies at hand.
function controllerWith(client, load = async () => undefined, now = 0) {
  const c = { running: true, answered: 0 };
  const part = new RemotePlayers({ client, running: () => c.running, clientConfigAnswered: () => { c.answered += 1; } }, { now, load });
  c.placeRemotes = (at, dt) => part.placeRemotes(at, dt);
  c.clientConfigTick = (at) => part.clientConfigTick(at);
  c.shown = part.shownBodies();
  return c;
}

function fakeClient() {
  return { arenaPlayerId: 11, players: new Map(), motion: new RemoteMotion(), arenaEvents: { goblin: undefined } };
}

const player = (id, x, y, z = 0) => ({ id, x, y, z, placed: true });

describe('placing remote bodies', () => {
  test('without interpolation bodies ease toward their reports; the own body and unplaced ones are left out', () => {
    const client = fakeClient();
    client.players.set(5, player(5, 100, 100));
    client.players.set(11, player(11, 0, 0));
    client.players.set(6, { ...player(6, 1, 1), placed: false });
    const c = controllerWith(client);
    assert.deepEqual(c.placeRemotes(1000, 0.016).map((p) => p.id), [5]);
    assert.deepEqual(c.shown.get(5), { x: 100, y: 100, z: 0 });
    client.players.get(5).x = 200;
    c.placeRemotes(1016, 0.05);
    assert.ok(Math.abs(c.shown.get(5).x - 170) < 1e-9);
    assert.deepEqual([...c.shown.keys()], [5]);
  });

  test('a body the buffer places is drawn there; when it leaves its shown place goes', () => {
    const client = fakeClient();
    const c = controllerWith(client);
    client.motion.configure({ enabled: true });
    client.players.set(5, player(5, 500, 0));
    client.motion.push(5, 40, 0, 0, 0x8000 | 100, 1000);
    client.motion.frame(1010);
    c.placeRemotes(1010, 0.016);
    assert.deepEqual(c.shown.get(5), { x: 40, y: 0, z: 0 }, 'the snapshot, not the record');
    client.players.delete(5);
    c.placeRemotes(1026, 0.016);
    assert.equal(c.shown.has(5), false);
  });

  test('the goblin eases over a 600-unit gap instead of jumping', () => {
    const client = fakeClient();
    client.arenaEvents.goblin = { id: 5 };
    client.players.set(5, player(5, 0, 0));
    const c = controllerWith(client);
    c.placeRemotes(1000, 0.016);
    client.players.get(5).x = 600;
    c.placeRemotes(1050, 0.05);
    assert.ok(Math.abs(c.shown.get(5).x - 420) < 1e-9);
  });
});

describe('the remote-motion settings', () => {
  test('configured at start, when the configuration answers, and every 120 s of frames while running', async () => {
    const client = fakeClient();
    const answers = [
      { gpuDefault: 'off', remoteInterp: true, remoteInterpMinMs: 90, remoteInterpMaxMs: 140 },
      { gpuDefault: 'admins', remoteInterp: true, remoteInterpMinMs: 100 },
      { gpuDefault: 'everyone', remoteInterp: false },
    ];
    let loads = 0;
    let answered;
    const load = () => {
      const record = answers[loads++];
      answered = Promise.resolve().then(() => adoptClientConfig(record));
      return answered;
    };
    const settled = async () => {
      await answered;
      await Promise.resolve();
    };
    const c = controllerWith(client, load, 1000);
    assert.equal(client.motion.enabled, false, 'the settings held so far: off');
    await settled();
    assert.deepEqual([client.motion.enabled, client.motion.minDelay, client.motion.maxDelay], [true, 90, 140]);
    assert.equal(c.answered, 1, 'the renderer choice hears the answer');
    c.clientConfigTick(1000 + CLIENT_CONFIG_EVERY_MS - 1);
    assert.equal(loads, 1, 'not before two minutes');
    c.clientConfigTick(1000 + CLIENT_CONFIG_EVERY_MS);
    await settled();
    assert.deepEqual([client.motion.minDelay, client.motion.maxDelay], [100, 150]);
    c.running = false;
    c.clientConfigTick(1000 + 2 * CLIENT_CONFIG_EVERY_MS);
    await settled();
    assert.equal(client.motion.enabled, true, 'an answer after the controller stopped configures nothing');
  });
  test('an ask that got no answer is made again after 5 s of frames, then every 120 s once answered', async () => {
    const client = fakeClient();
    // The first ask times out (no answer adopted), the second is answered.
    const answers = [false, true];
    let loads = 0;
    let answered;
    const load = () => {
      const record = answers[loads++];
      answered = Promise.resolve().then(() => record && adoptClientConfig({ gpuDefault: 'off', remoteInterp: true }));
      return answered;
    };
    const settled = async () => {
      await answered;
      await Promise.resolve();
    };
    const c = controllerWith(client, load, 1000);
    await settled();
    assert.equal(client.motion.enabled, false, 'nothing heard yet');
    c.clientConfigTick(1000 + CLIENT_CONFIG_RETRY_MS - 1);
    assert.equal(loads, 1);
    c.clientConfigTick(1000 + CLIENT_CONFIG_RETRY_MS);
    assert.equal(loads, 2, 'asked again after five seconds');
    await settled();
    assert.equal(client.motion.enabled, true);
    c.clientConfigTick(1000 + 2 * CLIENT_CONFIG_RETRY_MS);
    c.clientConfigTick(1000 + CLIENT_CONFIG_RETRY_MS + CLIENT_CONFIG_EVERY_MS - 1);
    assert.equal(loads, 2, 'answered: not again before two minutes');
  });
});

describe('the client configuration', () => {
  const answers = [
    ['a valid answer is adopted', { status: 200, json: { gpuDefault: 'off', remoteInterp: true, remoteInterpMinMs: 95, remoteInterpMaxMs: 'x' } },
      'off', { enabled: true, minDelayMs: 95, maxDelayMs: undefined }],
    ['no gpuDefault: nothing changes', { status: 200, json: { remoteInterp: true } }, 'everyone', { enabled: false, minDelayMs: undefined, maxDelayMs: undefined }],
    ['a policy outside the three: nothing changes', { status: 200, json: { gpuDefault: 'all', remoteInterp: true } }, 'everyone', { enabled: false, minDelayMs: undefined, maxDelayMs: undefined }],
    ['"true" as text is not on', { status: 200, json: { gpuDefault: 'admins', remoteInterp: 'true' } }, 'admins', { enabled: false, minDelayMs: undefined, maxDelayMs: undefined }],
    ['a failed status keeps the values', { status: 503, json: { gpuDefault: 'off', remoteInterp: true } }, 'everyone', { enabled: false, minDelayMs: undefined, maxDelayMs: undefined }],
    ['a network failure keeps the values', { fail: true }, 'everyone', { enabled: false, minDelayMs: undefined, maxDelayMs: undefined }],
    ['a body that is not JSON keeps the values', { status: 200, body: '<html>' }, 'everyone', { enabled: false, minDelayMs: undefined, maxDelayMs: undefined }],
  ];
  for (const [name, answer, policy, settings] of answers) {
    test(name, async () => {
      const asked = [];
      const fetchFn = async (url, init) => {
        asked.push({ url, init });
        if (answer.fail) throw new TypeError('network');
        return new Response(answer.body ?? JSON.stringify(answer.json), { status: answer.status });
      };
      assert.equal(await askClientConfig(fetchFn).then(gpuPolicy), policy);
      assert.deepEqual(remoteMotionSettings(), settings);
      assert.equal(asked[0].url, '/api/client-config');
      assert.equal(asked[0].init.cache, 'no-store');
    });
  }
});
