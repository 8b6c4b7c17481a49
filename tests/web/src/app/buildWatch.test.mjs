// The build watch: when the reload banner shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BuildWatch, watchServerBuild } from '../../../../web/src/app/buildWatch.js';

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

test('the browser poll hands the server build to the watch and ignores failures', async () => {
  const seen = [];
  const answers = [new Response('{"build":"bb-2"}', { status: 200 }), new Response('x', { status: 500 }), new Error('offline')];
  const fetch = async (url, init) => {
    assert.equal(url, '/api/build');
    assert.equal(init.cache, 'no-store');
    const next = answers.shift();
    if (next instanceof Error) throw next;
    return next;
  };
  const stop = watchServerBuild({ server: (b) => seen.push(b) }, '/api/build', 5, fetch);
  await new Promise((r) => setTimeout(r, 60));
  stop();
  assert.deepEqual(seen, ['bb-2']);
});
