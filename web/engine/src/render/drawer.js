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
//   setView(view)                            the frame's view record (below), before `render`
//   render(cam, billboards, now)             one frame; true when it drew
//   dispose()                                lets go of the world and the canvas's resources
//
// The view record, made anew for every frame by the view that owns the
// drawer; nobody sets a drawer's properties one by one. A drawer reads the
// fields it draws with and says in its head comment which it leaves out.
//
//   fov          the horizontal field of view, radians
//   bufferSize   {width, height} of the drawn buffer
//   sky          the arena's sky, or null
//   tint         the colour laid over the whole view (a ghost's), or null
//   post         the post-effect settings, or null
//   graphics     the graphics preset
//   spellWalls   the spell walls' faces of this frame
//   perspective  true for the look's true perspective, false for the retail shear
//   names        {canvas, scale, sizeWidth, shadow}: where the name plates go
//                (canvas null for none), their scale, the width they are
//                sized for and their shadow colour
//
// The camera stays `render`'s own argument: the strip pool and the hit scan
// take it without the rest.
//
// Statistics and what a drawer keeps between frames are its own.

export const DRAWER_METHODS = Object.freeze([
  "setWorld", "setDoors", "setLighting", "setTranslucency", "setMood", "setView", "render", "dispose",
]);

export const VIEW_FIELDS = Object.freeze([
  "fov", "bufferSize", "sky", "tint", "post", "graphics", "spellWalls", "perspective", "names",
]);

// `view` itself, or an error naming the fields it lacks (a field may be
// null, never left out).
export function requireView(view, who = "view record") {
  const missing = VIEW_FIELDS.filter((name) => view?.[name] === undefined);
  if (missing.length) throw new Error(`${who} lacks ${missing.join(", ")}`);
  return view;
}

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
