// Reads the front end's modules with a real JavaScript parser (rollup's, which
// the build already brings) and answers two questions about their wiring:
// which optional calls (`x.name?.()`, `name?.()`) name something no module
// defines, and which exports nothing the page runs reads: an export counts
// as read only when code reachable from the page's entries reads it, so an
// export read only by a listed export or by a module nothing imports is loose
// too.
import { createRequire } from 'node:module';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = fileURLToPath(new URL('../../..', import.meta.url));
const web = join(root, 'web');
const { parseAst } = createRequire(join(web, 'package.json'))('rollup/parseAst');

// The front end proper (its optional calls are checked) and the build scripts
// beside it (their exports count, and so do their imports).
export const FRONT_END = ['src', 'engine'];
const BUILD = ['build', 'art-src'];
const EXTRA_FILES = ['vite.config.js'];

function walkFiles(dir, out) {
  for (const name of readdirSync(dir)) {
    if (name === 'node_modules') continue;
    const path = join(dir, name);
    if (statSync(path).isDirectory()) walkFiles(path, out);
    else if (/\.(m?js)$/.test(name)) out.push(path);
  }
  return out;
}

// Every source module as { file (relative to web/), code }.
export function sourceModules() {
  const files = [];
  for (const dir of [...FRONT_END, ...BUILD]) walkFiles(join(web, dir), files);
  for (const name of EXTRA_FILES) files.push(join(web, name));
  return files.map((path) => ({ file: relative(web, path), code: readFileSync(path, 'utf8') }));
}

export const isFrontEnd = (file) => FRONT_END.some((dir) => file.startsWith(`${dir}/`));

function lineOf(starts, offset) {
  let lo = 0;
  let hi = starts.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (starts[mid] <= offset) lo = mid;
    else hi = mid - 1;
  }
  return lo + 1;
}

function lineStarts(code) {
  const starts = [0];
  for (let i = 0; i < code.length; i++) if (code[i] === '\n') starts.push(i + 1);
  return starts;
}

// Children of an ESTree node, with the key they hang under.
function* children(node) {
  for (const key of Object.keys(node)) {
    if (key === 'type' || key === 'start' || key === 'end') continue;
    const value = node[key];
    if (Array.isArray(value)) {
      for (const item of value) if (item && typeof item.type === 'string') yield [key, item];
    } else if (value && typeof value.type === 'string') {
      yield [key, value];
    }
  }
}

const keyName = (key, computed) => {
  if (!computed && key?.type === 'Identifier') return key.name;
  if (key?.type === 'Literal' && typeof key.value === 'string') return key.value;
  if (key?.type === 'PrivateIdentifier') return undefined;
  return undefined;
};

function patternNames(pattern, out) {
  if (!pattern) return out;
  if (pattern.type === 'Identifier') out.push(pattern.name);
  else if (pattern.type === 'AssignmentPattern') patternNames(pattern.left, out);
  else if (pattern.type === 'RestElement') patternNames(pattern.argument, out);
  else if (pattern.type === 'ArrayPattern') for (const el of pattern.elements) patternNames(el, out);
  else if (pattern.type === 'ObjectPattern') for (const p of pattern.properties) patternNames(p.type === 'RestElement' ? p : p.value, out);
  return out;
}

// Whether an identifier reads a binding (rather than naming a key, a member
// or the binding being declared).
function isReference(node, parent, key) {
  switch (parent?.type) {
    case 'MemberExpression':
      return key !== 'property' || parent.computed;
    case 'Property':
      return key === 'value' || parent.computed;
    case 'MethodDefinition':
    case 'PropertyDefinition':
      return key !== 'key' || parent.computed;
    case 'FunctionDeclaration':
    case 'FunctionExpression':
    case 'ClassDeclaration':
    case 'ClassExpression':
    case 'VariableDeclarator':
      return key !== 'id';
    case 'ImportSpecifier':
    case 'ImportDefaultSpecifier':
    case 'ImportNamespaceSpecifier':
    case 'ExportSpecifier':
    case 'LabeledStatement':
    case 'BreakStatement':
    case 'ContinueStatement':
      return false;
    default:
      return true;
  }
}

// The module a `new URL('./x.worker.js', import.meta.url)` names, the way a
// worker is started (`new Worker(new URL(…))`): the page loads it as surely as
// an import.
function moduleUrl(node) {
  const [source, base] = node.arguments;
  if (node.callee.type !== 'Identifier' || node.callee.name !== 'URL') return undefined;
  if (source?.type !== 'Literal' || typeof source.value !== 'string' || !/\.m?js$/.test(source.value)) return undefined;
  if (base?.type !== 'MemberExpression' || base.object.type !== 'MetaProperty') return undefined;
  return source.value;
}

function resolveImport(fromFile, source) {
  if (!source.startsWith('.')) return undefined;
  return relative(web, resolve(web, dirname(fromFile), source));
}

// One module's facts: names it defines, optional calls it makes, its exports
// and what it takes from other modules.
export function indexModule({ file, code }) {
  const ast = parseAst(code);
  const starts = lineStarts(code);
  const at = (node) => lineOf(starts, node.start);
  const defines = new Set();
  // A positional parameter is filled by position, so it answers a bare
  // `name?.()` but never a member's.
  const params = new Set();
  const positional = (list) => {
    for (const param of list) {
      const p = param.type === 'AssignmentPattern' ? param.left : param;
      if (p.type === 'Identifier') params.add(p.name);
    }
  };
  const optionalCalls = [];
  const exports = [];
  // Module path → Set of names taken, or '*' for everything, whoever takes.
  const uses = new Map();
  const take = (target, name) => {
    if (!target) return;
    if (uses.get(target) === '*') return;
    if (name === '*') {
      uses.set(target, '*');
      return;
    }
    if (!uses.has(target)) uses.set(target, new Set());
    uses.get(target).add(name);
  };
  // Names read in this module, for exports that serve the module itself.
  const refs = new Set();
  // Namespace imports: local name → module; their member reads name the export.
  const namespaces = new Map();
  // Modules loaded with import(): what comes back is handed around as a
  // value (awaited, gathered, passed to callbacks), so any member this module
  // reads by name, or takes apart by key, counts as read from each of them.
  const loaded = new Set();
  const memberNames = new Set();
  // For reachability: what each top-level declaration reads, and what the
  // module's own statements read when it runs (the part under '').
  // An owner is {refs, takes [[module, name]], loads}; several names declared
  // together share one.
  const newOwner = () => ({ refs: new Set(), takes: [], loads: new Set() });
  const running = newOwner();
  const owners = new Map();
  let owner = running;
  // Imported bindings: local name → {target, name}.
  const imported = new Map();
  // Exports: exported name → {local} or {target, name} for a re-export.
  const exportOf = new Map();
  const starFrom = [];
  // Modules this one loads by being loaded (static imports, bare ones too).
  const runsWith = new Set();
  const ownTake = (target, name) => {
    take(target, name);
    if (target) owner.takes.push([target, name]);
  };

  const visit = (node, parent, parentKey) => {
    switch (node.type) {
      case 'FunctionDeclaration':
      case 'FunctionExpression':
      case 'ClassDeclaration':
      case 'ClassExpression':
        if (node.id) defines.add(node.id.name);
        positional(node.params ?? []);
        break;
      case 'ArrowFunctionExpression':
        positional(node.params);
        break;
      case 'VariableDeclarator':
        if (node.id.type === 'Identifier') defines.add(node.id.name);
        break;
      case 'MethodDefinition':
      case 'PropertyDefinition': {
        const name = keyName(node.key, node.computed);
        if (name) defines.add(name);
        break;
      }
      case 'Property': {
        // Object literal keys define; object-pattern keys only read.
        if (parent?.type === 'ObjectExpression') {
          const name = keyName(node.key, node.computed);
          if (name) defines.add(name);
        }
        break;
      }
      case 'AssignmentExpression': {
        const left = node.left;
        if (left.type === 'Identifier') defines.add(left.name);
        else if (left.type === 'MemberExpression') {
          const name = keyName(left.property, left.computed);
          if (name) defines.add(name);
        }
        break;
      }
      case 'CallExpression':
        if (node.optional) {
          const callee = node.callee;
          let name;
          if (callee.type === 'Identifier') name = callee.name;
          else if (callee.type === 'MemberExpression') name = keyName(callee.property, callee.computed);
          if (name) optionalCalls.push({ name, line: at(node), bare: callee.type === 'Identifier' });
        }
        break;
      case 'ImportDeclaration': {
        const target = resolveImport(file, node.source.value);
        if (target) runsWith.add(target);
        for (const specifier of node.specifiers) {
          if (specifier.type === 'ImportSpecifier') {
            take(target, keyName(specifier.imported, false));
            imported.set(specifier.local.name, { target, name: keyName(specifier.imported, false) });
          } else if (specifier.type === 'ImportDefaultSpecifier') {
            take(target, 'default');
            imported.set(specifier.local.name, { target, name: 'default' });
          } else if (specifier.type === 'ImportNamespaceSpecifier') namespaces.set(specifier.local.name, target);
        }
        break;
      }
      case 'ExportNamedDeclaration': {
        const target = node.source ? resolveImport(file, node.source.value) : undefined;
        if (node.declaration) {
          const d = node.declaration;
          const names = d.type === 'VariableDeclaration' ? d.declarations.flatMap((v) => patternNames(v.id, [])) : [d.id.name];
          for (const name of names) {
            exports.push({ name, line: at(node) });
            exportOf.set(name, { local: name });
          }
        }
        for (const specifier of node.specifiers) {
          const exportedName = keyName(specifier.exported, false);
          const localName = keyName(specifier.local, false);
          exports.push({ name: exportedName, line: at(specifier) });
          if (target) take(target, localName);
          exportOf.set(exportedName, node.source ? { target, name: localName } : { local: localName });
        }
        if (node.source && target) runsWith.add(target);
        break;
      }
      case 'ExportDefaultDeclaration':
        exports.push({ name: 'default', line: at(node) });
        exportOf.set('default', { local: 'default' });
        break;
      case 'ExportAllDeclaration': {
        const target = resolveImport(file, node.source.value);
        take(target, '*');
        if (target) {
          runsWith.add(target);
          if (node.exported) exportOf.set(keyName(node.exported, false), { target, name: '*' });
          else starFrom.push(target);
        }
        break;
      }
      case 'Identifier':
        if (isReference(node, parent, parentKey)) {
          refs.add(node.name);
          owner.refs.add(node.name);
        }
        // A namespace used other than by reading a named member hands out
        // everything it holds.
        if (namespaces.has(node.name) && parentKey !== 'local' && !(parent?.type === 'MemberExpression' && parentKey === 'object' && !parent.computed)) {
          ownTake(namespaces.get(node.name), '*');
        }
        break;
      case 'MemberExpression':
        if (node.object.type === 'Identifier' && namespaces.has(node.object.name) && !node.computed) {
          ownTake(namespaces.get(node.object.name), node.property.name);
        }
        if (!node.computed && node.property.type === 'Identifier') memberNames.add(node.property.name);
        break;
      case 'ObjectPattern':
        for (const property of node.properties) {
          const name = property.type === 'Property' ? keyName(property.key, property.computed) : undefined;
          if (name) memberNames.add(name);
        }
        break;
      case 'ImportExpression':
        if (node.source.type === 'Literal' && typeof node.source.value === 'string') {
          const target = resolveImport(file, node.source.value);
          loaded.add(target);
          if (target) owner.loads.add(target);
        }
        break;
      case 'NewExpression': {
        const started = moduleUrl(node);
        const target = started && resolveImport(file, started);
        if (target) owner.loads.add(target);
        break;
      }
      default:
        break;
    }
    for (const [key, child] of children(node)) visit(child, node, key);
  };
  // Imports come first in a module but may sit anywhere; collect them first
  // so namespace reads before them still count.
  for (const statement of ast.body) {
    if (statement.type === 'ImportDeclaration') visit(statement, ast, 'body');
  }
  // The names a top-level statement declares: [names], or none when it is a
  // statement that runs with the module.
  const declared = (statement) => {
    const d = statement.type === 'ExportNamedDeclaration' || statement.type === 'ExportDefaultDeclaration' ? statement.declaration : statement;
    if (!d) return statement.type === 'ExportNamedDeclaration' ? [] : undefined;
    if (statement.type === 'ExportDefaultDeclaration') return ['default', ...(d.id ? [d.id.name] : [])];
    if (d.type === 'FunctionDeclaration' || d.type === 'ClassDeclaration') return [d.id.name];
    if (d.type === 'VariableDeclaration') return d.declarations.flatMap((v) => patternNames(v.id, []));
    return undefined;
  };
  for (const statement of ast.body) {
    if (statement.type === 'ImportDeclaration') continue;
    const names = declared(statement);
    owner = running;
    if (names?.length) {
      owner = newOwner();
      for (const name of names) owners.set(name, owner);
    }
    visit(statement, ast, 'body');
  }
  owner = running;
  for (const target of loaded) for (const name of memberNames) take(target, name);
  return {
    file, defines, params, optionalCalls, exports, uses, refs,
    reach: { running, owners, imported, namespaces, exportOf, starFrom, runsWith, memberNames },
  };
}

// Optional calls whose name no module defines and the platform does not offer.
export function undefinedOptionalCalls(indexes, platformNames, { checked = (file) => isFrontEnd(file) } = {}) {
  const defined = new Set();
  const params = new Set();
  for (const index of indexes) {
    for (const name of index.defines) defined.add(name);
    for (const name of index.params) params.add(name);
  }
  const found = [];
  for (const index of indexes) {
    if (!checked(index.file)) continue;
    for (const call of index.optionalCalls) {
      const known = defined.has(call.name) || (call.bare && params.has(call.name)) || platformNames.has(call.name);
      if (!known) found.push({ file: index.file, line: call.line, name: call.name });
    }
  }
  return found;
}

// The page's entries: the page's script, the workers (`*.worker.js`, beside
// the engine code that starts them) and the static pages' build
// (vite.config.js loads it by a computed file URL). What they export is read
// by whoever runs them.
export const isPageEntry = (file) => file === 'src/app/main.js' || file.endsWith('.worker.js') || file === 'build/staticPages.mjs';

// The exports that code reachable from the entries reads: a set of
// "<file> <export>". A module's own statements run once it is loaded; a
// declaration counts only once something that runs reads it.
export function readExports(indexes, entries = isPageEntry) {
  const byFile = new Map(indexes.map((index) => [index.file, index]));
  const read = new Set();
  const ran = new Set();
  const done = new Set();
  const work = [];
  const exportsOf = (file) => byFile.get(file)?.exports.map((e) => e.name) ?? [];
  const markExport = (file, name) => {
    const index = byFile.get(file);
    if (!index) return;
    if (name === '*') {
      for (const each of exportsOf(file)) markExport(file, each);
      for (const target of index.reach.starFrom) markExport(target, '*');
      return;
    }
    const key = `${file} ${name}`;
    if (read.has(key)) return;
    read.add(key);
    work.push(() => {
      runModule(file);
      const found = index.reach.exportOf.get(name);
      if (found?.local !== undefined) markLocal(file, found.local);
      else if (found) markExport(found.target, found.name);
      else for (const target of index.reach.starFrom) markExport(target, name);
    });
  };
  const runOwner = (file, owner) => {
    if (done.has(owner)) return;
    done.add(owner);
    const { reach } = byFile.get(file);
    for (const name of owner.refs) markLocal(file, name);
    for (const [target, name] of owner.takes) markExport(target, name);
    for (const target of owner.loads) {
      runModule(target);
      for (const name of reach.memberNames) markExport(target, name);
    }
  };
  // Local name → the names it is exported under, by module.
  const exportedAs = new Map(indexes.map((index) => {
    const names = new Map();
    for (const [exportName, found] of index.reach.exportOf) {
      if (found.local !== undefined) names.set(found.local, [...(names.get(found.local) ?? []), exportName]);
    }
    return [index.file, names];
  }));
  const markLocal = (file, name) => {
    const { reach } = byFile.get(file);
    // Its own module's running code reads the export too.
    for (const exportName of exportedAs.get(file).get(name) ?? []) read.add(`${file} ${exportName}`);
    const from = reach.imported.get(name);
    if (from) markExport(from.target, from.name);
    const owner = reach.owners.get(name);
    if (owner) work.push(() => runOwner(file, owner));
  };
  const runModule = (file) => {
    const index = byFile.get(file);
    if (!index || ran.has(file)) return;
    ran.add(file);
    for (const target of index.reach.runsWith) runModule(target);
    work.push(() => runOwner(file, index.reach.running));
  };
  for (const index of indexes) {
    if (!entries(index.file)) continue;
    runModule(index.file);
    markExport(index.file, '*');
  }
  while (work.length) work.pop()();
  return read;
}

// Exports of the front end that nothing reachable from the page's entries
// reads, less the allowed ones; and the allowed ones that no longer apply.
// The build's own scripts (each one run by the build or by hand) answer for
// their exports among themselves; what only they read from the front end is
// no part of the page.
export function unusedExports(indexes, allowed = new Map(), { entries = isPageEntry } = {}) {
  const pageRead = readExports(indexes, entries);
  const toolRead = readExports(indexes, (file) => !isFrontEnd(file));
  const read = { has: (key) => (isFrontEnd(key.split(' ')[0]) ? pageRead : toolRead).has(key) };
  const unused = [];
  const stale = [];
  const exported = new Set();
  for (const index of indexes) {
    for (const { name, line } of index.exports) {
      const key = `${index.file} ${name}`;
      exported.add(key);
      const used = read.has(key);
      if (!used && !allowed.has(key)) unused.push({ file: index.file, line, name });
      if (used && allowed.has(key)) stale.push({ file: index.file, line, name, why: 'is used now' });
    }
  }
  for (const key of allowed.keys()) {
    if (!exported.has(key)) {
      const [file, name] = key.split(' ');
      stale.push({ file, line: 0, name, why: 'is no export' });
    }
  }
  return { unused, stale };
}

// The allow-list: "<file> <export>: <reason>" a line; "#" starts a comment.
export function readAllowList(text) {
  const allowed = new Map();
  const errors = [];
  text.split('\n').forEach((raw, i) => {
    const line = raw.trim();
    if (!line || line.startsWith('#')) return;
    const m = line.match(/^(\S+)\s+([\w$]+):\s*(\S.*)$/);
    if (!m) errors.push(`line ${i + 1}: expected "<file> <export>: <reason>"`);
    else allowed.set(`${m[1]} ${m[2]}`, m[3]);
  });
  return { allowed, errors };
}

// The modules one module imports, statically, with import() or by starting
// a worker on it, each with the line of its import and whether it loads
// later than the module (import(), a worker):
// [{ target (relative to web/), line, later }].
export function importsOf({ file, code }) {
  const ast = parseAst(code);
  const starts = lineStarts(code);
  const out = [];
  const visit = (node) => {
    const source = (node.type === 'ImportDeclaration' || node.type === 'ExportAllDeclaration' || node.type === 'ExportNamedDeclaration'
      || node.type === 'ImportExpression') ? node.source : undefined;
    const named = source?.type === 'Literal' && typeof source.value === 'string' ? source.value
      : node.type === 'NewExpression' ? moduleUrl(node) : undefined;
    if (named !== undefined) {
      const target = resolveImport(file, named.split('?')[0]);
      if (target) out.push({ target, line: lineOf(starts, node.start), later: node.type === 'ImportExpression' || node.type === 'NewExpression' });
    }
    for (const [, child] of children(node)) visit(child);
  };
  visit(ast);
  return out;
}
