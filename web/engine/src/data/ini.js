// The legacy definition files: sections in square brackets, lines of key = value,
// ";" comments. Reading never fails; lines that fit no form are skipped.

const SECTION = /^\[([^\]]*)\]\s*(?::.*)?$/;

export function parseIni(text) {
  // Null-prototype records: section and key names come from the file, and a
  // name such as "__proto__" must stay an ordinary entry.
  const sections = Object.create(null);
  const order = [];
  let current = null;
  for (const rawLine of String(text ?? "").split("\n")) {
    let line = rawLine.endsWith("\r") ? rawLine.slice(0, -1) : rawLine;
    const comment = line.indexOf(";");
    if (comment >= 0) line = line.slice(0, comment);
    line = line.trim();
    if (line === "") continue;
    const section = SECTION.exec(line);
    if (section) {
      const name = section[1].trim();
      current = Object.create(null);
      sections[name] = current;
      order.push(name);
      continue;
    }
    const eq = line.indexOf("=");
    if (eq < 0 || current === null) continue;
    const key = line.slice(0, eq).trim().toLowerCase();
    if (key === "") continue;
    current[key] = line.slice(eq + 1).trim();
  }
  return { sections, order };
}

function leadingInt(text) {
  const match = /^[+-]?\d+/.exec(String(text).trim());
  return match ? Number(match[0]) : undefined;
}

export function iniInt(section, key, fallback = 0) {
  const value = section?.[key];
  if (value === undefined) return fallback;
  return leadingInt(value) ?? fallback;
}

export function iniNumbers(section, key) {
  const value = section?.[key];
  if (value === undefined) return [];
  const numbers = [];
  for (const piece of String(value).split(/[\s,]+/)) {
    if (piece === "") continue;
    const n = leadingInt(piece);
    if (n !== undefined) numbers.push(n);
  }
  return numbers;
}
