// Writes the server messages' decoders out as plain code: one function per
// message that reads its fields from fixed offsets into an object literal of
// one shape. The table walk of codec.js (readPayload) reads the same bytes,
// but per field it looks up the field's kind, offset and name, and its records
// are filled key by key; a written decoder does neither, which is most of the
// cost of decoding a busy match. The page's security policy forbids making
// code at run time, so the code is made here, when the front end is built, and
// kept in the tree (web/src/app/protocol/serverDecoders.js) so that the tests
// and the page read the same module. Messages whose layout the writer does not
// cover (optional parts, or fields after a text) keep the table walk.
//
//   node web/build/wireDecoders.mjs          (rewrites the module)
//
// The front-end build rewrites it when the table changed, and a test holds the
// kept module equal to what this writes.

import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { join } from 'node:path';
import { planOutline } from '../src/app/protocol/codec.js';
import { serverMessages } from '../src/app/protocol/serverMessages.js';

const here = fileURLToPath(new URL('.', import.meta.url));
const protocol = join(here, '..', 'src', 'app', 'protocol');
export const DECODERS_PATH = join(protocol, 'serverDecoders.js');

const HEADER = `// Written by web/build/wireDecoders.mjs from serverMessages.js; do not edit.
// Each decoder reads one server message's payload, held in b[p, end), whose
// length the caller has checked against the message's fixed part, and gives
// the message record: its type, the head byte's field, then its fields in
// wire order, as decodeServerPayload's table walk would.
`;

const identifier = (name) => (/^[A-Za-z_$][\w$]*$/.test(name) ? name : quoted(name));

// The expression of one fixed field read at b[p + offset].
const plus = (base, n) => (n === 0 ? base : `${base} + ${n}`);
const quoted = (text) => `'${text.replace(/[\\']/g, (c) => `\\${c}`)}'`;

function fieldExpression(field, base, records) {
  const at = (n) => `b[${plus(base, n)}]`;
  switch (field.kind) {
    case 'small': {
      const { at: first, second, shift, mask } = field;
      if (shift === 24 && mask === 0xff) return at(first);
      if (shift === 16 && mask === 0xffff) return `(${at(first)} << 8 | ${at(second)})`;
      if (shift === 16 && mask === -1) return `((${at(first)} << 24 | ${at(second)} << 16) >> 16)`;
      return `((${at(first)} << 24 | ${at(second)} << 16) >> ${shift} & ${mask})`;
    }
    case 'u32':
      return `((${at(field.at)} << 24 | ${at(field.at + 1)} << 16 | ${at(field.at + 2)} << 8 | ${at(field.at + 3)}) >>> 0)`;
    case 'i32':
      return `(${at(field.at)} << 24 | ${at(field.at + 1)} << 16 | ${at(field.at + 2)} << 8 | ${at(field.at + 3)})`;
    case 'z12':
      return `unpackZ12(${at(field.at)} << 8 | ${at(field.at + 1)})`;
    case 'z12c':
      return `unpackZ12c(${at(field.at)} << 8 | ${at(field.at + 1)})`;
    case 'str':
      return `textAt(b, ${plus(base, field.at)}, ${plus(base, field.at + field.width)})`;
    case 'bytes':
      return `b.slice(${plus(base, field.at)}, ${plus(base, field.at + field.width)})`;
    case 'records': {
      const reader = records(field.record);
      const items = [];
      for (let k = 0; k < field.width; k++) items.push(`${reader}(b, ${plus(base, field.at + k * field.record.size)})`);
      return `[${items.join(', ')}]`;
    }
    default:
      throw new Error(`no written read for ${field.kind}`);
  }
}

function entriesOf(run, base, records) {
  return run.fields.map((field) => `${identifier(field.name)}: ${fieldExpression(field, base, records)}`);
}

// The decoder's source for one message, or null when the table walk keeps it.
function decoderSource(fn, type, entry, outline, records) {
  let run = null;
  let tail = null;
  for (const step of outline) {
    if (step.kind === 'run' && run === null && tail === null) run = step;
    else if ((step.kind === 'text' || step.kind === 'open') && tail === null) tail = step;
    else return null;
  }
  const names = [...(run?.fields ?? []).map((f) => f.name), ...(tail ? [tail.name] : [])];
  // A head field that is also a payload field keeps its first place in the
  // table walk's record; not worth a special case here.
  if (entry.head !== undefined && names.includes(entry.head)) return null;
  if (new Set(names).size !== names.length || names.includes('type')) return null;
  const fields = [`type: ${quoted(type)}`];
  if (entry.head !== undefined) fields.push(`${identifier(entry.head)}: head`);
  if (run) fields.push(...entriesOf(run, 'p', records));
  const after = run ? run.size : 0;
  const lines = [];
  if (tail?.kind === 'open') {
    const reader = records(tail.run);
    const size = tail.run.size;
    lines.push('  const list = [];');
    if (size > 0) {
      lines.push(`  for (let q = ${plus('p', after)}; end - q >= ${size}; q += ${size}) {`);
      lines.push(`    if (!isZeroAt(b, q, ${size})) list.push(${reader}(b, q));`);
      lines.push('  }');
    }
    fields.push(`${identifier(tail.name)}: list`);
  } else if (tail?.kind === 'text') {
    fields.push(`${identifier(tail.name)}: textAt(b, ${plus('p', after)}, end)`);
  }
  const unused = tail === null ? ['end'] : [];
  const head = entry.head === undefined ? ['head'] : [];
  const params = ['b', 'p', 'end', 'head'].map((name) => ([...unused, ...head].includes(name) ? `_${name}` : name));
  return [
    `function ${fn}(${params.join(', ')}) {`,
    ...lines,
    `  return { ${fields.join(', ')} };`,
    '}',
  ].join('\n');
}

// The module's source for a message table.
export function writeDecoders(table, planOutline) {
  const parts = [];
  const recordReaders = new Map();
  const recordSources = [];
  const records = (run) => {
    const key = JSON.stringify(run);
    let name = recordReaders.get(key);
    if (name === undefined) {
      name = `record${recordReaders.size}`;
      recordReaders.set(key, name);
      const source = `function ${name}(b, p) {\n  return { ${entriesOf(run, 'p', records).join(', ')} };\n}`;
      recordSources.push(source);
    }
    return name;
  };
  const slots = [];
  for (const [type, entry] of Object.entries(table)) {
    const fn = `read${type[0].toUpperCase()}${type.slice(1)}`;
    const source = decoderSource(fn, type, entry, planOutline(entry.fields), records);
    if (source === null) continue;
    parts.push(source);
    slots.push(`serverDecoders[${entry.op}] = ${fn};`);
  }
  const uses = ['isZeroAt', 'textAt', 'unpackZ12', 'unpackZ12c'].filter((name) =>
    [...parts, ...recordSources].some((source) => source.includes(`${name}(`)),
  );
  return [
    HEADER,
    `import { ${uses.join(', ')} } from './codec.js';`,
    '',
    ...recordSources.flatMap((source) => [source, '']),
    ...parts.flatMap((source) => [source, '']),
    '// By function code; undefined where the table walk decodes.',
    'export const serverDecoders = new Array(256).fill(undefined);',
    ...slots,
    '',
  ].join('\n');
}

// The source the kept module should hold, from the table as it is now.
export async function currentDecoders() {
  return writeDecoders(serverMessages, planOutline);
}

// Rewrites the kept module when it differs; true when it was rewritten.
export async function refreshDecoders() {
  const source = await currentDecoders();
  let kept = null;
  try {
    kept = readFileSync(DECODERS_PATH, 'utf8');
  } catch {
    // not written yet
  }
  if (kept === source) return false;
  writeFileSync(DECODERS_PATH, source);
  return true;
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const rewritten = await refreshDecoders();
  console.log(rewritten ? `wrote ${DECODERS_PATH}` : `${DECODERS_PATH} is up to date`);
}
