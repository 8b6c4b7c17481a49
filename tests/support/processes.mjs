// The machine's processes as /proc shows them, for tests and benchmarks that
// look for the processes a program started (the web engine's children, the
// threads whose time a benchmark counts).
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { basename } from 'node:path';

// pid → { parent, name (the kernel's short name), program (the file run) }.
export function processTable() {
  const table = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'latin1');
      // The name may hold spaces and parentheses: the fields start after the last ')'.
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const name = readFileSync(`/proc/${entry}/comm`, 'latin1').trim();
      const program = basename(readFileSync(`/proc/${entry}/cmdline`, 'latin1').split('\0')[0]);
      table.set(Number(entry), { parent, name, program });
    } catch {
      // ended meanwhile
    }
  }
  return table;
}

// The ids of the processes running one of `programs` (file names) whose
// environment sets `variable` to `value`: an app and its web engine's
// helpers, told apart from another test's copies by their data folder. The
// engine's helpers outlive the app by a moment and may still write to it.
export function processesWith(programs, variable, value) {
  const found = [];
  const wanted = `${variable}=${value}`;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const program = basename(readlinkSync(`/proc/${entry}/exe`).replace(/ \(deleted\)$/, ''));
      if (!programs.includes(program)) continue;
      if (readFileSync(`/proc/${entry}/environ`, 'latin1').split('\0').includes(wanted)) found.push(Number(entry));
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
  return found;
}
