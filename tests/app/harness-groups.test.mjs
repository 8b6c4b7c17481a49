// A test file the runner stops (its time limit sends SIGTERM) ends the
// process groups it started: the display, the bus, the driver and the app
// under it do not outlive it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { eventually } from './harness.mjs';

const HARNESS = new URL('./harness.mjs', import.meta.url).href;

// Whether any process of group `pgid` is left.
function groupAlive(pgid) {
  try {
    process.kill(-pgid, 0);
    return true;
  } catch (error) {
    if (error.code === 'ESRCH') return false;
    throw error;
  }
}

for (const [signal, code] of [['SIGTERM', 143], ['SIGINT', 130]]) {
  test(`a file stopped by ${signal} ends the groups it started, and says so`, async () => {
    // A stand-in test file: two groups started (one with a child of its own),
    // then it waits for good.
    const file = spawn(process.execPath, ['--input-type=module', '-e', `
      const { startGroup, until } = await import(${JSON.stringify(HARNESS)});
      await until('the stand-in ready', () => true);
      const a = startGroup('sh', ['-c', 'sleep 1000 & wait'], { stdio: 'ignore' });
      const b = startGroup('sleep', ['1000'], { stdio: 'ignore' });
      console.log(JSON.stringify([a.pid, b.pid]));
      setInterval(() => {}, 1000);
    `], { stdio: ['ignore', 'pipe', 'pipe'] });
    let err = '';
    file.stderr.on('data', (chunk) => { err += chunk; });
    const [line] = await once(file.stdout, 'data');
    const groups = JSON.parse(String(line));
    for (const pgid of groups) assert.ok(groupAlive(pgid), `group ${pgid} runs before the stop`);
    const ended = once(file, 'exit');
    file.kill(signal);
    const [exitCode] = await ended;
    assert.equal(exitCode, code);
    assert.match(err, new RegExp(`stopped by ${signal} \\(last waiting for: the stand-in ready\\): ending 2 process group\\(s\\) started here`));
    await eventually('the groups ended', () => groups.every((pgid) => !groupAlive(pgid)));
  });
}
