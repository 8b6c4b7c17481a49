// The arena's replacement art packs: switched on when the arena starts, tried
// once more after two seconds, their state kept on the sprite bank, failures
// warned about once.
import { test, mock, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";

import { initPackArt } from "../../../../../../web/src/app/arena/view/packArt.js";
import { hdArt, spellArt } from "../../../../../../web/src/app/display/displayPrefs.js";
import { installMemoryStorage } from "../../memoryStorage.mjs";

const flush = () => new Promise((resolve) => setImmediate(resolve));

// A controller with a recording sprite bank; `loaders` answer from scripts.
function controller() {
  const calls = [];
  const sprites = {
    states: {},
    setSkinArt: (lib) => calls.push(["skins", Boolean(lib)]),
    setSpellFx: (pack) => calls.push(["spellFx", pack]),
    setPackState(name, state, reason) {
      this.states[name] = reason === undefined ? state : `${state}: ${reason}`;
    },
    warmFx: (spell) => calls.push(["warm", spell]),
    setProps: (p) => calls.push(["props", p]),
    setObjects: (o) => calls.push(["objects", o]),
  };
  const lines = [];
  const c = {
    arena: { sprites, gridId: 7, textures: { setHd: (t) => ({ slots: t ? 1 : 0 }) }, sky: null },
    renderer: {},
    pool: () => undefined,
    spellKeys: () => [10, 0, 12],
    logLine: (text) => lines.push(text),
  };
  return { c, sprites, calls, lines, stop: () => c.art.dispose() };
}

// A loader answering each call from `answers` (a value, or an Error to throw).
function scripted(answers) {
  const fn = async () => {
    fn.calls += 1;
    const answer = answers.shift();
    if (answer instanceof Error) throw answer;
    return answer;
  };
  fn.calls = 0;
  return fn;
}

let warnings;
beforeEach(() => {
  mock.timers.enable({ apis: ["setTimeout"] });
  warnings = [];
  mock.method(console, "warn", (text) => warnings.push(text));
});
afterEach(() => {
  mock.timers.reset();
  mock.restoreAll();
});

test("spell effects load into the sprite bank and the readied spells are warmed", async () => {
  const { c, sprites, calls, stop } = controller();
  const pack = { name: "fx" };
  c.art = initPackArt(c, { loadSpells: scripted([pack]), loadHd: scripted([{ failed: [] }]) });
  assert.equal(sprites.states.spellFx, undefined, "started on the next microtask");
  await flush();
  assert.equal(sprites.states.spellFx, "ready");
  assert.deepEqual(calls.filter(([k]) => k === "spellFx").at(-1), ["spellFx", pack]);
  assert.deepEqual(calls.filter(([k]) => k === "warm"), [["warm", 10], ["warm", 12]]);
  assert.deepEqual(calls[0], ["skins", true]);
  assert.deepEqual([sprites.states.props, sprites.states.objects], ["ready", "ready"]);
  assert.deepEqual(warnings, []);
  stop();
  assert.deepEqual(calls.filter(([k]) => k === "spellFx").at(-1), ["spellFx", undefined], "stopping takes the art away");
  assert.deepEqual(calls.filter(([k]) => k === "props").at(-1), ["props", null]);
});

test("a failed load is tried once more after 2 s; a second failure is kept with its reason and told once", async () => {
  const { c, sprites, lines } = controller();
  const loadSpells = scripted([new Error("Spell effect artwork unavailable (503)"), new Error("Spell effect artwork unavailable (503)")]);
  const loadHd = scripted([new Error("textures: x; sky: y"), { failed: [] }]);
  c.art = initPackArt(c, { loadSpells, loadHd });
  await flush();
  assert.equal(loadSpells.calls, 1);
  assert.equal(sprites.states.spellFx, "loading", "still loading while the retry waits");
  mock.timers.tick(1999);
  await flush();
  assert.equal(loadSpells.calls, 1);
  mock.timers.tick(1);
  await flush();
  assert.equal(loadSpells.calls, 2);
  assert.equal(sprites.states.spellFx, "failed: Spell effect artwork unavailable (503)");
  assert.deepEqual(warnings, ["[art] the spell effects pack did not load"]);
  assert.deepEqual(lines, ["The spell effects could not load yet. Spells show no effects until they do; trying again."]);
  assert.equal(loadHd.calls, 2);
  assert.deepEqual([sprites.states.props, sprites.states.objects], ["ready", "ready"], "the HD art loaded on its retry");
});

test("HD art that loads in part marks its failed kinds, warns with them and is loaded afresh next time", async () => {
  const { c, sprites, lines } = controller();
  c.art = initPackArt(c, { loadSpells: scripted([{}]), loadHd: scripted([{ failed: ["props: HD props unavailable", "sky: HD sky checksum mismatch"] }]) });
  await flush();
  assert.deepEqual([sprites.states.props, sprites.states.objects], ["failed: HD props unavailable", "ready"]);
  assert.deepEqual(warnings, ["[art] the arena textures, sky or props did not load (props, sky)"]);
  assert.deepEqual(lines, ["The arena textures could not load yet. Plain walls are drawn until they do; trying again."]);
});

test("an arena stopped before its art arrives installs nothing and cancels the retry", async () => {
  const { c, sprites, calls, stop } = controller();
  const loadSpells = scripted([new Error("down"), {}]);
  c.art = initPackArt(c, { loadSpells, loadHd: scripted([{ failed: [] }]) });
  await flush();
  stop();
  mock.timers.tick(5000);
  await flush();
  assert.equal(loadSpells.calls, 1);
  assert.equal(sprites.states.spellFx, "loading");
  assert.ok(calls.filter(([k, v]) => k === "spellFx" && v).length === 0);
});

test("the art settings: a pack that is off is not fetched and marked off; switched on in the arena it loads, off again it goes", async () => {
  installMemoryStorage();
  try {
    spellArt.set(false);
    const { c, sprites, calls, stop } = controller();
    const loadSpells = scripted([{ name: "fx" }]);
    const loadHd = scripted([{ failed: [] }]);
    c.art = initPackArt(c, { loadSpells, loadHd });
    await flush();
    assert.equal(loadSpells.calls, 0);
    assert.equal(sprites.states.spellFx, "off");
    assert.deepEqual([sprites.states.props, sprites.states.objects], ["ready", "ready"]);
    c.art.retries.spells();
    await flush();
    assert.equal(loadSpells.calls, 0, "the retry ticker leaves a pack that is off alone");

    spellArt.set(true);
    await flush();
    assert.equal(loadSpells.calls, 1);
    assert.equal(sprites.states.spellFx, "ready");
    assert.deepEqual(calls.filter(([k]) => k === "spellFx").at(-1), ["spellFx", { name: "fx" }]);

    hdArt.set(false);
    await flush();
    assert.deepEqual([sprites.states.props, sprites.states.objects], ["off", "off"]);
    assert.deepEqual(calls.filter(([k]) => k === "props").at(-1), ["props", null], "the plain art is back");
    hdArt.set(true);
    await flush();
    assert.equal(loadHd.calls, 1, "the HD art loaded before is put back without a fetch");
    assert.deepEqual([sprites.states.props, sprites.states.objects], ["ready", "ready"]);

    stop();
    spellArt.set(false);
    spellArt.set(true);
    await flush();
    assert.equal(loadSpells.calls, 1, "a stopped arena no longer follows the settings");
  } finally {
    delete globalThis.localStorage;
  }
});
