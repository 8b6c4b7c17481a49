// Sums the results of every suite: CTest's JUnit file and node's TAP files.
// Prints one line per suite, in the order tools/test runs them, and, last,
// "N passed, N failed[, N skipped]".
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

const dir = process.argv[2];
const totals = { passed: 0, failed: 0, skipped: 0 };

function add(name, counts) {
  totals.passed += counts.passed;
  totals.failed += counts.failed;
  totals.skipped += counts.skipped;
  console.log(`${name}: ${line(counts)}`);
}

function line({ passed, failed, skipped }) {
  return `${passed} passed, ${failed} failed` + (skipped ? `, ${skipped} skipped` : '');
}

// tools/test's lanes in their order; a file of another name comes after them.
const LANES = ['ctest.xml', 'unit.tap', 'browser.tap', 'browser-arena.tap', 'app.tap'];
const rank = (file) => (LANES.includes(file) ? LANES.indexOf(file) : LANES.length);

for (const file of readdirSync(dir).sort((a, b) => rank(a) - rank(b) || a.localeCompare(b))) {
  const text = readFileSync(join(dir, file), 'utf8');
  if (file.endsWith('.xml')) {
    const counts = { passed: 0, failed: 0, skipped: 0 };
    for (const m of text.matchAll(/<testcase\b[^>]*\bstatus="([a-z]+)"/g)) {
      if (m[1] === 'run') counts.passed++;
      else if (m[1] === 'fail') counts.failed++;
      else counts.skipped++;
    }
    add('native', counts);
  } else if (file.endsWith('.tap')) {
    const count = (key) => Number((text.match(new RegExp(`^# ${key} (\\d+)$`, 'm')) || [0, 0])[1]);
    const failed = count('fail') + count('cancelled');
    const skipped = count('skipped') + count('todo');
    add(file.replace('.tap', ''), { passed: count('pass'), failed, skipped });
  }
}
console.log(line(totals));
process.exit(totals.failed ? 1 : 0);
