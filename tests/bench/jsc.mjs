// Runs a front-end bench in JavaScriptCore, the engine of the desktop
// window's web view, instead of node's V8: the bench module and its imports
// are bundled into one script (esbuild, which the front end's build brings)
// and handed to jsc_run, built here from jsc_run.cpp when it is missing or
// older than its source. The bench may use console.log and performance.now
// only.
//
//   node tests/bench/jsc.mjs tests/bench/wire_decode.bench.mjs

import { execFileSync, spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const root = resolve(here, '../..');
const esbuild = createRequire(join(root, 'web', 'package.json'))('esbuild');

function mtime(path) {
  try {
    return statSync(path).mtimeMs;
  } catch {
    return -1;
  }
}

function runner() {
  const source = join(here, 'jsc_run.cpp');
  const dir = join(tmpdir(), `mw-bench-jsc-${process.getuid?.() ?? 'user'}`);
  const exe = join(dir, 'jsc_run');
  if (mtime(exe) >= mtime(source)) return exe;
  mkdirSync(dir, { recursive: true });
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'javascriptcoregtk-4.1'], { encoding: 'utf8' })
    .trim()
    .split(/\s+/);
  execFileSync('c++', ['-std=c++20', '-O2', source, '-o', exe, ...flags], { stdio: 'inherit' });
  return exe;
}

const bench = process.argv[2];
if (!bench) {
  console.error('usage: node tests/bench/jsc.mjs <bench module>');
  process.exit(2);
}
const { outputFiles } = esbuild.buildSync({
  entryPoints: [resolve(bench)],
  bundle: true,
  format: 'iife',
  platform: 'neutral',
  write: false,
  logLevel: 'warning',
});
const work = mkdtempSync(join(tmpdir(), 'mw-bench-'));
try {
  const script = join(work, 'bench.js');
  writeFileSync(script, outputFiles[0].contents);
  const { status } = spawnSync(runner(), [script], { stdio: 'inherit' });
  process.exitCode = status ?? 1;
} finally {
  rmSync(work, { recursive: true, force: true });
}
