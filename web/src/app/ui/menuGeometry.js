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

// The height a scrolling list keeps so that its lower edge falls under a
// whole row, not through one: the bottom of the last row that fits in
// `room` (the bottoms measured from the list's top), or `room` itself when
// every row fits or none does.
export function wholeRowsHeight(rowBottoms, room) {
  const fits = rowBottoms.filter((b) => b <= room);
  if (fits.length === 0 || fits.length === rowBottoms.length) return room;
  return Math.max(...fits);
}
