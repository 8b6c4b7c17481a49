import { test } from "node:test";
import assert from "node:assert/strict";

import { loadArenaList, readArenas } from "../../../../../web/engine/src/world/arenasFile.js";

const ARENAS = `
[Arena1]
name = Cinder Hollow
short_name = Hollow
description = A burnt glade.
grid = Grid07
[settings]
name = not an arena
[ARENA12]
grid = grid181
[arena3]
name = first body
[arena3]
name = second body
`;

test("readArenas lists the arena sections in file order, with defaults", () => {
  assert.deepEqual(readArenas(ARENAS), [
    { index: 1, name: "Cinder Hollow", shortName: "Hollow", description: "A burnt glade.", grid: "Grid07" },
    { index: 12, name: "ARENA12", shortName: "", description: "", grid: "grid181" },
    { index: 3, name: "second body", shortName: "", description: "", grid: "" },
  ]);
});

test("loadArenaList reads Arenas.dat from a source, and a missing file is an empty list", async () => {
  const bytes = new TextEncoder().encode("[Arena2]\nname=Moss Ring\n");
  const source = { read: async (path) => (path === "Arenas.dat" ? bytes : undefined) };
  assert.deepEqual(await loadArenaList(source), [{ index: 2, name: "Moss Ring", shortName: "", description: "", grid: "" }]);
  assert.deepEqual(await loadArenaList({ read: async () => undefined }), []);
});
