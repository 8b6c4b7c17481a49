// What every drawer of the arena's view offers the view that owns it: the
// column renderer on the page thread and the WebGL2 renderer. The arena's
// renderer switch gives a drawer its world and calls it through these
// methods only, so a drawer that lacks one is refused when it is made rather
// than found out mid-match.
//
//   setWorld(grid, textureBank, spriteBank)  the level, its textures and sprites
//   setDoors(doors)                          the doors that move in it
//   setLighting(lighting)                    the light map and its moods
//   setTranslucency(table)                   the see-through blend tables, or null
//   setMood(code)                            the mood drawn this frame
//   render(cam, billboards, now)             one frame; true when it drew
//   dispose()                                lets go of the world and the canvas's resources
//
// Properties a drawer keeps beyond these (sky, spell walls, name plates,
// statistics) differ between drawers and are each drawer's own.

export const DRAWER_METHODS = Object.freeze([
  "setWorld", "setDoors", "setLighting", "setTranslucency", "setMood", "render", "dispose",
]);

// The declared methods `drawer` does not offer.
export function missingDrawerMethods(drawer) {
  return DRAWER_METHODS.filter((name) => typeof drawer?.[name] !== "function");
}

// `drawer` itself, or an error naming what it lacks.
export function requireDrawer(drawer, who = "drawer") {
  const missing = missingDrawerMethods(drawer);
  if (missing.length) throw new Error(`${who} lacks ${missing.join(", ")}`);
  return drawer;
}
