// The build watch: when the reload banner shows.
import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { BuildWatch, watchServerBuild } from '../../../../../web/src/app/services/buildWatch.js';

function watch(page, inMatch = () => false) {
  const shown = [];
  const w = new BuildWatch({ page, inMatch, show: () => shown.push(true) });
  return { w, shown };
}

test('a server build equal to the page, or either unknown, never shows the banner', () => {
  for (const [page, server] of [['aa-1', 'aa-1'], ['dev', 'bb-2'], ['aa-1', 'dev'], ['', 'bb-2'], ['aa-1', '']]) {
    const { w, shown } = watch(page);
    w.server(server);
    w.safePoint();
    assert.equal(shown.length, 0, `${page} ${server}`);
    assert.equal(w.isPending, false);
  }
});

test('a newer build shows the banner at once, and only once', () => {
  const { w, shown } = watch('aa-1');
  w.server('bb-2');
  w.server('cc-3');
  w.safePoint();
  assert.equal(shown.length, 1);
  assert.equal(w.isShown, true);
  assert.equal(w.isPending, false);
});

test('a newer build noticed in a match waits for the next screen swap after it', () => {
  let playing = true;
  const { w, shown } = watch('aa-1', () => playing);
  w.server('bb-2');
  assert.equal(shown.length, 0);
  assert.equal(w.isPending, true);
  playing = false;
  w.safePoint();
  assert.equal(shown.length, 1);
  w.safePoint();
  assert.equal(shown.length, 1);
});

test('the browser poll hands the server build to the watch and ignores failures', async (t) => {
  mock.timers.enable({ apis: ['setInterval'] });
  t.after(() => mock.timers.reset());
  const seen = [];
  const asked = [];
  // Answers whose reading settles in microtasks, so one turn of the event
  // loop after each tick sees a poll through. The failures come first: the
  // poll goes on after them.
  const answers = [
    { ok: false, status: 500, json: async () => { throw new SyntaxError('x'); } },
    new Error('offline'),
    { ok: true, status: 200, json: async () => ({ build: 'bb-2' }) },
  ];
  const fetch = async (url, init) => {
    // Thrown here, a failed assertion would be swallowed as a failed poll.
    asked.push([url, init.cache]);
    const next = answers.shift();
    if (next instanceof Error) throw next;
    return next;
  };
  const stop = watchServerBuild({ server: (b) => seen.push(b) }, '/api/build', 5, fetch);
  const poll = async () => {
    mock.timers.tick(5);
    await new Promise((r) => setImmediate(r));
  };
  await poll();
  await poll();
  assert.deepEqual(seen, [], 'a 500 and a network error hand nothing over');
  await poll();
  assert.equal(answers.length, 0, 'every scripted answer was fetched');
  stop();
  await poll();
  assert.deepEqual(seen, ['bb-2']);
  assert.deepEqual(asked, [['/api/build', 'no-store'], ['/api/build', 'no-store'], ['/api/build', 'no-store']], 'nothing fetched after stop');
});
