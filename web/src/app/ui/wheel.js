// Reading wheels and drags as rows: notches for mice, pixels for trackpads.
// Pure: the callers hand in plain numbers.

// The browser's wheel delta modes.
const LINE = 1;
const PAGE = 2;

// A wheel event as { notches } or { pixels } or null (a sideways wheel
// without Shift does not scroll these lists).
export function wheelStep(event) {
  let delta = event.deltaY || 0;
  if (!delta) {
    if (!event.shiftKey) return null;
    delta = event.deltaX || 0;
  } else if (Math.abs(event.deltaX || 0) > Math.abs(delta) && !event.shiftKey) {
    return null;
  }
  if (!delta) return null;
  const sign = Math.sign(delta);
  if (event.deltaMode === LINE) return { notches: sign * Math.max(1, Math.round(Math.abs(delta) / 3)) };
  if (event.deltaMode === PAGE) return { notches: sign * 3 };
  if (Number.isInteger(delta) && Math.abs(delta) >= 40) return { notches: sign * Math.max(1, Math.round(Math.abs(delta) / 100)) };
  return { pixels: delta };
}

// Adds pixels up into whole rows of `rowPx`, keeping the rest.
export class RowAccumulator {
  constructor(rowPx) {
    this.rowPx = rowPx > 0 ? rowPx : 20;
    this.rest = 0;
  }

  add(pixels) {
    this.rest += pixels;
    const rows = Math.trunc(this.rest / this.rowPx);
    this.rest -= rows * this.rowPx;
    return rows;
  }

  reset() {
    this.rest = 0;
  }
}

// The row height of a scroll box: its data-row-px, else its first child's
// height when between 10 and 80, else 20.
export function rowHeightOf(dataRowPx, firstChildHeight) {
  const given = Number(dataRowPx);
  if (dataRowPx !== undefined && dataRowPx !== null && dataRowPx !== '' && given > 0) return given;
  if (firstChildHeight >= 10 && firstChildHeight <= 80) return firstChildHeight;
  return 20;
}

export function clampScroll(top, scrollHeight, clientHeight) {
  return Math.max(0, Math.min(top, Math.max(0, scrollHeight - clientHeight)));
}
