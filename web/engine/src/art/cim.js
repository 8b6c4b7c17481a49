// CIM sprite sheets: frames packed column by column, each column a run of
// palette indices (0 transparent) between a bottom and a top margin.

const HEADER = 20;
const MAX_COLUMNS = 1 << 22;
const MAX_FRAMES = 1 << 20;

// The most pixels one decoded frame may take: a frame taller or wider than
// any sprite would only exhaust memory.
export const CIM_MAX_FRAME_PIXELS = 1 << 24;

const MARGIN_WIDTHS = [2, 3, 1, 0, 4];
const OFFSET_WIDTHS = [2, 4, 1];

function layoutSize(k, w, numColumns, numFrames, dataSize) {
  return HEADER + k * numColumns + 10 * numFrames + w * (numColumns + 1) + dataSize;
}

// Finds how many bytes per column the margin block takes (K) and how wide the
// column offsets are (W): the pair whose total matches the file.
function findLayout(size, numColumns, numFrames, dataSize) {
  const defaultW = dataSize < 65536 ? 2 : 4;
  if (layoutSize(2, defaultW, numColumns, numFrames, dataSize) === size) return { k: 2, w: defaultW };
  for (const k of MARGIN_WIDTHS) {
    for (const w of OFFSET_WIDTHS) {
      if (layoutSize(k, w, numColumns, numFrames, dataSize) === size) return { k, w };
    }
  }
  throw new Error(
    `CIM: no layout fits ${size} bytes (numColumns=${numColumns}, numFrames=${numFrames}, dataSize=${dataSize})`,
  );
}

// A copy of `count` bytes at `offset`, zero past the end of the file: with a
// narrow margin block the top margins reach beyond it.
function bytesAt(bytes, offset, count) {
  const out = new Uint8Array(count);
  out.set(bytes.subarray(Math.min(offset, bytes.length), Math.min(offset + count, bytes.length)));
  return out;
}

export function readCim(bytes) {
  if (bytes.length < HEADER) throw new Error(`CIM: ${bytes.length} bytes is too short for a header`);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const sheetCols = view.getUint32(0, true);
  const sheetRows = view.getUint32(4, true);
  const numColumns = view.getUint32(8, true);
  const numFrames = view.getUint32(12, true);
  const dataSize = view.getUint32(16, true);
  if (numColumns > MAX_COLUMNS || numFrames > MAX_FRAMES) {
    throw new Error(`CIM: implausible header ${numColumns}/${numFrames}`);
  }
  const { k, w } = findLayout(bytes.length, numColumns, numFrames, dataSize);

  const botMargin = bytesAt(bytes, HEADER, numColumns);
  const topMargin = bytesAt(bytes, HEADER + numColumns, numColumns);
  let p = HEADER + k * numColumns;
  const firstColumn = new Uint32Array(numFrames);
  for (let f = 0; f < numFrames; f++, p += 4) firstColumn[f] = view.getUint32(p, true);
  const numCols = bytes.slice(p, p + numFrames);
  p += numFrames;
  const xCenterOffset = new Int8Array(bytes.slice(p, p + numFrames).buffer);
  p += numFrames;
  p += 4 * numFrames; // frame byte sizes: not needed to draw
  const columnOffset = new Uint32Array(numColumns + 1);
  for (let c = 0; c <= numColumns; c++, p += w) {
    columnOffset[c] = w === 1 ? bytes[p] : w === 2 ? view.getUint16(p, true) : view.getUint32(p, true);
  }
  const pixels = bytes.slice(p);
  if (pixels.length !== dataSize) throw new Error(`CIM: pixel block is ${pixels.length} bytes, header says ${dataSize}`);

  let hpixels = 0;
  for (let c = 0; c < numColumns; c++) {
    const start = columnOffset[c];
    const end = columnOffset[c + 1];
    if (start === end) continue;
    // The frame height comes from this column, so its pixels must lie in the
    // pixel block; garbage offsets would otherwise ask for a frame billions of
    // rows tall.
    if (end < start || end > dataSize) {
      throw new Error(`CIM: column ${c} spans bytes ${start} to ${end} of a ${dataSize}-byte pixel block`);
    }
    hpixels = botMargin[c] + (end - start) + topMargin[c];
    break;
  }

  return {
    sheetCols,
    sheetRows,
    numColumns,
    numFrames,
    dataSize,
    botMargin,
    topMargin,
    firstColumn,
    numCols,
    xCenterOffset,
    columnOffset,
    pixels,
    hpixels,
  };
}

export function cimFrame(sheet, f, width = 0) {
  if (!Number.isInteger(f) || f < 0 || f >= sheet.numFrames) {
    throw new Error(`CIM: frame ${f} out of range (${sheet.numFrames} frames)`);
  }
  const given = Math.trunc(Number(width) || 0);
  const cols = sheet.numCols[f];
  const outWidth = given > 0 ? given : Math.max(cols, 1);
  const height = sheet.hpixels;
  if (outWidth * height > CIM_MAX_FRAME_PIXELS) {
    throw new Error(`CIM: frame of ${outWidth}x${height} pixels is too large`);
  }
  const x0 = given > 0 ? sheet.xCenterOffset[f] + Math.trunc((given - cols) / 2) : 0;
  const indices = new Uint8Array(outWidth * height);
  const { columnOffset, pixels, topMargin } = sheet;
  for (let c = 0; c < cols; c++) {
    const column = sheet.firstColumn[f] + c;
    if (column + 1 >= columnOffset.length) break;
    const start = columnOffset[column];
    const end = Math.min(columnOffset[column + 1], pixels.length);
    if (end <= start) continue;
    const x = x0 + c;
    if (x < 0 || x >= outWidth) continue;
    let row = topMargin[column];
    for (let i = start; i < end && row < height; i++, row++) {
      const index = pixels[i];
      if (index !== 0) indices[row * outWidth + x] = index;
    }
  }
  return { width: outWidth, height, indices };
}
