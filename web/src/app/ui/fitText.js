// Shrinking painted text until it fits its box. Runs on the next animation
// frame, when the text has been laid out.
import { shrinkSize, firstFitting } from './fitMath.js';

function baseSize(el) {
  const set = parseFloat(el.style.fontSize);
  const fitted = parseFloat(el.dataset.fitSize);
  const base = parseFloat(el.dataset.fitBase);
  // A size left by an earlier fit is not the element's own size.
  if (Number.isFinite(base) && Number.isFinite(set) && set === fitted) return base;
  return Number.isFinite(set) ? set : 11;
}

function overflows(el) {
  return el.scrollWidth > el.clientWidth + 0.5;
}

function apply(el, size, base) {
  el.style.fontSize = `${size}px`;
  el.dataset.fitSize = String(size);
  el.dataset.fitBase = String(base);
}

function nextFrame() {
  return new Promise((resolve) => (globalThis.requestAnimationFrame ? requestAnimationFrame(() => resolve()) : setTimeout(resolve, 0)));
}

export async function fitText(el, ratio = 0.72) {
  const base = baseSize(el);
  await nextFrame();
  const size = shrinkSize(base, base * ratio, (n) => {
    el.style.fontSize = `${n}px`;
    return !overflows(el);
  });
  apply(el, size, base);
  return size;
}

export async function fitTextWrap(el, maxHeight, ratio = 0.85, floor = 7.5) {
  const base = baseSize(el);
  await nextFrame();
  el.classList.remove('wrap', 'mw-fit-wrap');
  let size = shrinkSize(base, base * ratio, (n) => {
    el.style.fontSize = `${n}px`;
    return !overflows(el);
  });
  el.style.fontSize = `${size}px`;
  if (overflows(el)) {
    el.classList.add('wrap', 'mw-fit-wrap');
    el.style.whiteSpace = 'normal';
    if (el.style.maxWidth) el.style.width = el.style.maxWidth;
    size = shrinkSize(size, floor, (n) => {
      el.style.fontSize = `${n}px`;
      return !overflows(el) && el.scrollHeight <= maxHeight + 0.5;
    });
  }
  apply(el, size, base);
  return size;
}

export async function fitFirst(el, candidates, size, ratio = 0.8) {
  const list = candidates.map((c) => String(c ?? ''));
  if (list.length === 0) return null;
  await nextFrame();
  const chosen = firstFitting(list, size, ratio, (text, n) => {
    el.textContent = text;
    el.style.fontSize = `${n}px`;
    return !overflows(el);
  });
  el.textContent = chosen.text;
  apply(el, chosen.size, size);
  return chosen;
}
