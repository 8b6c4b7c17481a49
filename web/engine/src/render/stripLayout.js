// The bytes of one strip as they travel between the page and a strip worker:
// a single buffer per strip, so that a frame moves one buffer per lane each
// way instead of one per kind of data. For n columns of H rows, in order:
// each column's nearest depth (n doubles), its translucent wall record
// (TRANS_PER_COLUMN doubles), then the colours (n * H words) and the surface
// distances (n * H floats), column after column.

export const TRANS_PER_COLUMN = 8;

export function stripBytes(n, H) {
  return 8 * n * (1 + TRANS_PER_COLUMN) + 8 * n * H;
}

// The views of a strip of n columns of H rows in `buffer` (at least
// stripBytes(n, H) long).
export function stripViews(buffer, n, H) {
  const cols = 8 * n * (1 + TRANS_PER_COLUMN);
  return {
    colDepth: new Float64Array(buffer, 0, n),
    trans: new Float64Array(buffer, 8 * n, n * TRANS_PER_COLUMN),
    cols: new Uint32Array(buffer, cols, n * H),
    depth: new Float32Array(buffer, cols + 4 * n * H, n * H),
  };
}
