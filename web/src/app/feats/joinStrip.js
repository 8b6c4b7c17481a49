// The join strip under another player's feats: where that player is, and a
// way to join their arena. A join source gives `name`, `view` () →
// {where, show, reason, choices [{kind, label, byte, default, disabled}],
// hint}, `join` (byte) (a promise) and `close` () (closes the screen the
// strip sits on).
import { dom, clear } from '../ui/dom.js';
import { JOIN_STRIP_REFRESH_MS, featTexts as T } from './featViewsTable.js';

// options: painted, timers ({setInterval, clearInterval}).
export function joinStrip(source, options = {}) {
  const timers = options.timers ?? globalThis;
  const el = dom('div.join-strip', { class: options.painted ? 'painted' : undefined });
  let open = false;
  let running = false;
  let error = '';
  let shown = '';

  async function join(choice) {
    running = true;
    error = '';
    draw(true);
    source.close?.();
    try {
      await source.join(choice.byte);
    } catch (e) {
      error = e?.message ?? String(e);
    } finally {
      running = false;
      open = false;
      draw(true);
    }
  }

  function draw(force = false) {
    const view = source.view() ?? {};
    const key = JSON.stringify([view, open, running, error]);
    if (!force && key === shown) return;
    shown = key;
    clear(el);
    el.append(dom('span.join-where', null, view.where ?? ''));
    if (view.show) {
      const choices = view.choices ?? [];
      if (!open) {
        const b = dom('button.join-button', {
          type: 'button', disabled: Boolean(view.reason) || running,
          title: view.reason ? T.joinRefused(view.reason) : T.joinTitle(source.name),
          onclick: () => {
            if (choices.length === 1 && choices[0].kind === 'ffa') {
              join(choices[0]);
              return;
            }
            open = true;
            draw(true);
            (el.querySelector('.join-choice.primary') ?? el.querySelector('.join-choice[data-kind="fair"]') ?? el.querySelector('.join-choice'))?.focus();
          },
        }, T.join);
        el.append(' ', b);
        if (view.reason) el.append(dom('span.join-reason', null, ` ${view.reason}`));
      } else {
        for (const c of choices) {
          el.append(' ', dom('button.join-choice', {
            type: 'button', 'data-kind': c.kind, class: c.default ? 'primary' : undefined, disabled: Boolean(c.disabled) || running,
            title: c.kind === 'fair' ? T.fairTitle : c.label, onclick: () => join(c),
          }, c.label));
          if (c.disabled) el.append(dom('span.join-refusal', null, ` ${c.disabled}`));
        }
        el.append(' ', dom('button.join-cancel', { type: 'button', onclick: () => { open = false; draw(true); } }, T.cancel));
        if (view.hint) el.append(dom('p.join-hint', null, view.hint));
      }
    }
    if (error) el.append(dom('p.join-error', { role: 'alert' }, error));
  }

  draw(true);
  const timer = timers.setInterval(() => {
    if (!el.isConnected) {
      if (shown !== '' && el.dataset.seen) timers.clearInterval(timer);
      return;
    }
    el.dataset.seen = '1';
    draw();
  }, JOIN_STRIP_REFRESH_MS);
  el.stop = () => timers.clearInterval(timer);
  return el;
}
