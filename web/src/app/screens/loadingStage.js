// The painted loading stage that covers the plain arena-loading panel.
import { dom } from '../ui/dom.js';
import { openPaintedScreen, StageBar, styledText } from '../ui/stage.js';
import { textAt } from '../ui/layout.js';
import { fitText } from '../ui/fitText.js';
import { tipText, loadingView, isStalled } from './loadingModel.js';

let shownStages = 0;

export async function LoadingStage(options = {}) {
  const title = String(options.title ?? '');
  const opened = await openPaintedScreen('loading', 'mw-loading-stage', { skipLayer: (layer) => layer.kind === 'bar' });
  if (!opened) return null;
  const { stage, layout, art } = opened;
  const heading = styledText(stage, [320, 364], textAt(layout, 320, 364), `Attuning to ${title}…`,
    { align: 'mm', size: textAt(layout, 320, 364)?.size ?? 17, className: 'mw-loading-title', maxWidth: 420 });
  heading.style.whiteSpace = 'nowrap';
  heading.style.overflow = 'hidden';
  fitText(heading, 0.7);
  const barSpec = Array.isArray(layout.bars) ? layout.bars[0] : null;
  const bar = new StageBar(art, stage.canvas, barSpec || { rect: [170, 390, 300, 12] });
  bar.el.setAttribute('aria-label', `Loading ${title}`);
  const tipStyle = textAt(layout, 320, 442);
  const line = stage.text([320, 413], '', { align: 'mm', size: 10, colour: tipStyle?.color, maxWidth: 400, className: 'mw-loading-line' });
  line.setAttribute('role', 'status');
  const tip = styledText(stage, [320, 442], tipStyle, `Tip: ${tipText(options.tip)}`,
    { align: 'mm', size: tipStyle?.size ?? 12, maxWidth: 516, className: 'mw-loading-tip' });
  tip.style.whiteSpace = 'nowrap';
  tip.style.overflow = 'hidden';
  fitText(tip, 0.7);

  const link = (text, cls, run) => {
    const b = dom(`button.mw-link.${cls}`, { type: 'button', hidden: true, onclick: () => run?.() }, text);
    return b;
  };
  const back = link('Back to the tavern', 'mw-loading-back', options.onCancel);
  const RETRY_TEXT = { stalled: 'Still loading… Retry', failed: 'Try again' };
  const retry = link(RETRY_TEXT.stalled, 'mw-loading-retry', options.onRetry);
  if (options.onRetry) {
    stage.put(retry, [170, 460, 140, 16], 45);
    stage.put(back, [330, 460, 140, 16], 45);
  } else {
    stage.put(back, [250, 460, 140, 16], 45);
  }

  const stallMs = options.stallMs ?? 10000;
  const state = { fraction: -1, changedAt: performance.now(), stage: undefined, stalled: undefined, error: undefined };
  let closed = false;
  let timer = null;

  const apply = (snapshot) => {
    if (closed || !snapshot) return;
    if (snapshot.closed) {
      handle.close();
      return;
    }
    const view = loadingView(snapshot);
    if (view.fraction !== state.fraction) {
      state.fraction = view.fraction;
      state.changedAt = performance.now();
    }
    state.stage = snapshot.stage;
    state.stalled = snapshot.stalled;
    // A failure the entry waits on stays on the line, with its way back
    // and its retry, until one is pressed.
    state.error = snapshot.error;
    bar.set(view.fraction, view.line);
    line.textContent = snapshot.error ?? view.line;
    check();
  };
  const onEvent = (e) => apply(e.detail);
  const check = () => {
    const stalled = Boolean(state.error) || isStalled({ ...state, now: performance.now(), stallMs });
    back.hidden = !(stalled && options.onCancel);
    retry.hidden = !(stalled && options.onRetry);
    // After a failure nothing is still loading: the press loads again.
    const text = state.error ? RETRY_TEXT.failed : RETRY_TEXT.stalled;
    if (retry.textContent !== text) retry.textContent = text;
  };
  const handle = {
    stage,
    close() {
      if (closed) return;
      closed = true;
      clearInterval(timer);
      removeEventListener('vq-loading', onEvent);
      stage.root.classList.add('mw-out');
      setTimeout(() => {
        stage.dispose();
        shownStages -= 1;
        if (shownStages <= 0) {
          shownStages = 0;
          document.body.classList.remove('mw-loading');
        }
      }, 220);
    },
    get closed() { return closed; },
  };
  addEventListener('vq-loading', onEvent);
  timer = setInterval(check, 500);
  if (options.initial) apply(options.initial);
  shownStages += 1;
  document.body.classList.add('mw-loading');
  document.body.appendChild(stage.root);
  return handle;
}

function snapshotOf(panel) {
  const s = typeof panel.snapshot === 'function' ? panel.snapshot() : panel.snapshot;
  return s || null;
}

// Opens the painted stage over a plain loading panel; a panel that closed
// while the art loaded closes the stage at once.
export async function openLoadingStage(panel, title, onCancel) {
  const stage = await LoadingStage({
    title,
    onCancel,
    onRetry: typeof panel.retry === 'function' ? () => panel.retry() : undefined,
    initial: snapshotOf(panel),
  });
  if (stage && panel.isClosed) stage.close();
  return stage;
}
