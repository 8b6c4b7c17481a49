// Where a top-bar drop-down list goes. Pure: sizes in CSS pixels.

const EDGE = 16;

export function menuMaxWidth(viewportWidth) {
  return Math.max(160, viewportWidth - 2 * EDGE);
}

// `menu` is the menu's bounding box, `listWidth` the list's natural width.
export function menuPlacement({ viewportWidth, viewportHeight, menu, listWidth }) {
  const maxWidth = menuMaxWidth(viewportWidth);
  const width = Math.min(listWidth, maxWidth);
  let left = menu.right - width;
  left = Math.min(left, viewportWidth - EDGE - width);
  left = Math.max(EDGE, left);
  const top = menu.bottom + 6;
  const maxHeight = Math.max(120, viewportHeight - EDGE - top);
  return { left, top, width, maxWidth, maxHeight };
}
