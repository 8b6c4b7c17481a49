// Legacy files are single-byte text: one character per byte, codes 0-255.

const CHUNK = 0x8000;

export function latin1Text(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += CHUNK) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, Math.min(bytes.length, i + CHUNK)));
  }
  return text;
}

// A fixed-size text field of a binary record: the bytes up to the first zero,
// with trailing whitespace removed.
export function fixedText(bytes, offset, size) {
  let end = offset;
  const limit = Math.min(bytes.length, offset + size);
  while (end < limit && bytes[end] !== 0) end++;
  return latin1Text(bytes.subarray(offset, end)).replace(/\s+$/, "");
}
