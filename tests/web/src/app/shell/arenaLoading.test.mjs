import { describe, test, beforeEach, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';

import { installFakeDom } from '../fakeDom.mjs';
import { ArenaLoadingModel, ArenaLoadingPanel } from '../../../../../web/src/app/shell/arenaLoading.js';

function model() {
  const clock = { t: 1000 };
  const m = new ArenaLoadingModel({ now: () => clock.t });
  return { m, clock };
}

describe('ArenaLoadingModel', () => {
  test('each stage owns its share of the bar', () => {
    const cases = [
      // [stage, fraction, progress]
      ['map', 0.5, 0.05],
      ['map', 1, 0.1],
      ['textures', 0.5, 0.4],
      ['opening', 0, 0.7],
      ['opening', 1, 0.85],
      ['joining', 0.4, 0.91],
      ['joining', 1, 1],
    ];
    const { m } = model();
    for (const [stage, fraction, progress] of cases) {
      assert.equal(m.set(stage, fraction), true, `${stage} ${fraction}`);
      assert.ok(Math.abs(m.progress - progress) < 1e-12, `${stage} ${fraction}: ${m.progress}`);
      assert.equal(m.stage, stage);
    }
  });

  test('an earlier stage, or the same stage without going further, changes nothing', () => {
    const { m, clock } = model();
    m.set('textures', 0.5);
    const at = m.changedAt;
    clock.t += 100;
    assert.equal(m.set('map', 1), false);
    assert.equal(m.set('textures', 0.5), false);
    assert.equal(m.set('textures', 0.2), false);
    assert.equal(m.set('nowhere', 1), false);
    assert.deepEqual([m.stage, m.fraction, m.changedAt], ['textures', 0.5, at]);
    assert.equal(m.set('textures', 0.6), true);
    assert.equal(m.changedAt, 1100);
  });

  test('a later stage at zero keeps the progress made; fractions are clamped', () => {
    const { m } = model();
    m.set('map', 2);
    assert.equal(m.fraction, 1);
    m.set('textures', -1);
    assert.equal(m.progress, 0.1);
    assert.equal(m.stage, 'textures');
  });

  test('files counts done of total, and no files as nothing done', () => {
    const { m } = model();
    assert.equal(m.files('map', 0, 0), true, 'the first stage is taken even at 0');
    assert.equal(m.progress, 0);
    m.files('map', 3, 4);
    assert.ok(Math.abs(m.progress - 0.075) < 1e-12);
    m.files('textures', 2, 8);
    assert.ok(Math.abs(m.progress - 0.25) < 1e-12);
  });

  test('a stall needs a cancellable load and more than the stall time without change, capped by the art idle time', () => {
    const { m, clock } = model();
    m.set('map', 0.2);
    clock.t += 10000;
    assert.equal(m.checkStall(10000, true), false, 'exactly the stall time is not yet a stall');
    clock.t += 1;
    assert.equal(m.checkStall(10000, false), false, 'not cancellable');
    assert.equal(m.stalled, false);
    assert.equal(m.checkStall(10000, true, 4000), false, 'art arrived 4 s ago');
    assert.equal(m.checkStall(10000, true), true);
    assert.equal(m.stalled, true);
    assert.equal(m.checkStall(10000, true), false, 'no change to tell');
    m.set('map', 0.3);
    assert.equal(m.checkStall(10000, true), true);
    assert.equal(m.stalled, false);
    clock.t += 20000;
    m.finish();
    assert.equal(m.checkStall(10000, true), false, 'a finished load never stalls');
  });

  test('the retry label lasts its time and counts as a change', () => {
    const { m, clock } = model();
    m.set('textures', 0.1);
    assert.equal(m.label, 'Loading textures…');
    clock.t += 9000;
    m.retrying();
    assert.equal(m.changedAt, clock.t);
    assert.equal(m.label, 'Loading textures… (connection trouble, trying again)');
    assert.equal(m.snapshot().retrying, true);
    clock.t += 3499;
    assert.equal(m.isRetrying, true);
    clock.t += 1;
    assert.equal(m.label, 'Loading textures…');
    assert.equal('retrying' in m.snapshot(), false, 'present only while true');
    m.retrying(100);
    clock.t += 99;
    assert.equal(m.isRetrying, true);
  });

  test('finish sets the progress to 1 and later stages are ignored', () => {
    const { m } = model();
    m.set('opening', 0.5);
    m.finish();
    assert.equal(m.progress, 1);
    assert.equal(m.set('joining', 1), false);
    assert.deepEqual(m.snapshot(), { stage: 'opening', label: 'Opening arena…', progress: 1, art: undefined, finished: true, stalled: false });
  });

  test('art changes only when the summary differs', () => {
    const { m } = model();
    assert.equal(m.art(undefined), false);
    assert.equal(m.art({ progress: 0.5, done: false, failed: false }), true);
    assert.equal(m.art({ progress: 0.5, done: false, failed: false }), false);
    assert.equal(m.art({ progress: 0.5, done: false, failed: true }), true);
    assert.deepEqual(m.snapshot().art, { progress: 0.5, done: false, failed: true });
  });
});

describe('ArenaLoadingPanel', () => {
  let page;
  let clock;
  let heard;
  const listen = (e) => heard.push(e.detail);
  beforeEach(() => {
    page = installFakeDom();
    clock = { t: 0 };
    heard = [];
    addEventListener('vq-loading', listen);
    mock.timers.enable({ apis: ['setInterval', 'setTimeout'] });
  });
  afterEach(() => {
    mock.timers.reset();
    removeEventListener('vq-loading', listen);
    page.remove();
  });

  function panel(options = {}) {
    const calls = { cancel: 0, retry: 0 };
    const p = new ArenaLoadingPanel({
      title: '<b>Moor</b>', onCancel: () => { calls.cancel += 1; }, onRetry: () => { calls.retry += 1; }, now: () => clock.t, ...options,
    });
    return { p, calls, part: (selector) => p.el.querySelector(selector) };
  }

  test('it draws the stage and percentage, and tells the page each change', () => {
    const { p, part } = panel();
    assert.equal(part('.al-title').textContent, '<b>Moor</b>', 'a title is text');
    assert.equal(part('.al-title').children.length, 0);
    p.files('map', 1, 2);
    assert.equal(part('.al-line').textContent, 'Loading map… 5%');
    assert.equal(part('.al-bar').getAttribute('aria-valuetext'), 'Loading map… 5%');
    p.stage('map', 0.2);
    assert.deepEqual(heard.map((s) => s.progress), [0, 0.05], 'a step back is not drawn');
  });

  test('the art line', () => {
    const { p, part } = panel();
    assert.equal(part('.al-art').hidden, true);
    const cases = [
      [{ progress: 0.42, done: false, failed: false }, 'Loading arena art… 42%'],
      [{ progress: undefined, done: false, failed: false }, 'Loading arena art…'],
      [{ progress: 1, done: false, failed: true }, 'Some arena art could not load - the original is drawn there'],
      [{ progress: 1, done: true, failed: false }, 'Arena art ready'],
    ];
    for (const [summary, text] of cases) {
      p.art(summary);
      assert.equal(part('.al-art').textContent, text);
      assert.equal(part('.al-art').hidden, false);
    }
  });

  test('ten quiet seconds show the slow row; cancel and retry work only before joining', () => {
    const { p, calls, part } = panel();
    p.stage('map', 0.1);
    clock.t = 10001;
    assert.equal(part('.al-slow').hidden, true);
    mock.timers.tick(500);
    assert.equal(part('.al-slow').hidden, false);
    assert.equal(heard.at(-1).stalled, true);
    part('.al-retry').click();
    part('.al-back').click();
    assert.deepEqual(calls, { cancel: 1, retry: 1 });
    p.joining = true;
    part('.al-back').click();
    part('.al-retry').click();
    assert.deepEqual(calls, { cancel: 1, retry: 1 });
    mock.timers.tick(500);
    assert.equal(part('.al-slow').hidden, true, 'a joining load is never stalled');

    const plain = panel({ onRetry: undefined });
    assert.equal(plain.p.retry, undefined, 'no retry to offer');
    assert.equal(plain.part('.al-retry'), null);
    assert.ok(plain.part('.al-back'));
  });

  test('a retry shows its label for 3.5 s and then goes', () => {
    const { p, part } = panel();
    p.stage('textures', 0.5);
    p.retrying();
    assert.equal(part('.al-line').textContent, 'Loading textures… (connection trouble, trying again) 40%');
    clock.t = 3500;
    mock.timers.tick(500);
    assert.equal(part('.al-line').textContent, 'Loading textures… 40%');
  });

  test('a failure stays shown over a stall until "Try again" resolves it or "Back to the tavern" cancels; the retry action tries again', async () => {
    const { p, calls, part } = panel();
    p.stage('textures', 1);
    let tried = 0;
    const failure = p.failed('Part of the game did not load.').then(() => { tried += 1; });
    assert.equal(part('.al-failed').hidden, false);
    assert.equal(part('.al-failed-text').textContent, 'Part of the game did not load.');
    assert.equal(heard.at(-1).error, 'Part of the game did not load.');
    assert.equal(p.snapshot().error, 'Part of the game did not load.');
    clock.t = 10001;
    mock.timers.tick(500);
    assert.equal(part('.al-slow').hidden, true, 'the failure, not the stall, is shown');
    part('.al-failed-back').click();
    assert.equal(calls.cancel, 1);
    part('.al-try-again').click();
    await failure;
    assert.equal(tried, 1);
    assert.equal(part('.al-failed').hidden, true);
    assert.equal(heard.at(-1).error, undefined);
    assert.match(part('.al-line').textContent, /trying again/);
    part('.al-try-again').click();
    assert.equal(calls.retry, 0, 'nothing to try again once it went');

    // The painted stage's "Retry" is the panel's retry: during a failure it tries again.
    const again = p.failed('Still not loaded.');
    p.retry();
    await again;
    assert.equal(calls.retry, 0);
    p.retry();
    assert.equal(calls.retry, 1, 'then the art\'s retry again');
  });

  test('closing finished shows 100% and fades out; closing failed goes at once; either tells closed once', () => {
    const done = panel();
    done.p.stage('joining', 0.8);
    done.p.close();
    done.p.close();
    assert.equal(done.part('.al-line').textContent, 'Ready 100%');
    assert.ok(done.p.el.classList.contains('al-out'));
    assert.equal(done.p.el.parentNode, page.document.body);
    mock.timers.tick(220);
    assert.equal(done.p.el.parentNode, null);
    assert.deepEqual(heard.filter((s) => s.closed).map((s) => [s.progress, s.finished]), [[1, true]]);
    done.p.stage('joining', 1);
    assert.equal(heard.at(-1).closed, true, 'nothing after closing');

    heard.length = 0;
    const failed = panel();
    failed.p.stage('textures', 0.5);
    failed.p.close(false);
    assert.equal(failed.p.el.parentNode, null);
    assert.deepEqual(heard.filter((s) => s.closed).map((s) => [s.progress, s.finished]), [[0.4, false]]);
    assert.equal(failed.p.isClosed, true);
  });
});
