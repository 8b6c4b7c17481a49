// The screenshot viewer of the media page. Each picture (a.shot inside an
// element marked data-gallery) is a plain link to its full JPEG; with this
// script a plain click opens it in #lightbox instead, with the previous and
// next pictures a key, a button or a swipe away. Texts from the links' data
// are set as text, never as markup.
(() => {
  const box = document.getElementById('lightbox');
  if (!box) return;
  const img = box.querySelector('img');
  const source = box.querySelector('source');
  const caption = box.querySelector('figcaption');
  const count = box.querySelector('.count');
  const prevButton = box.querySelector('.prev');
  const nextButton = box.querySelector('.next');
  const closeButton = box.querySelector('.x');
  const shots = [...document.querySelectorAll('[data-gallery] a.shot')];
  if (!img || !closeButton || !shots.length) return;

  const PRELOAD_MS = 400;
  const SWIPE_PX = 40;
  const SWIPE_RATIO = 1.5;

  let at = 0;
  let open = false;
  let lastFocus = null;
  let pageOverflow = '';
  let preload = 0;
  let swipe = null;
  let swiped = false;

  let webp = null;
  function canWebp() {
    if (webp === null) {
      try {
        const canvas = document.createElement('canvas');
        canvas.width = 1;
        canvas.height = 1;
        webp = canvas.toDataURL('image/webp').startsWith('data:image/webp');
      } catch {
        webp = false;
      }
    }
    return webp;
  }

  const jpegOf = (a) => a.dataset.jpg || a.getAttribute('href') || '';

  function show(i) {
    const n = shots.length;
    at = ((i % n) + n) % n;
    const a = shots[at];
    const d = a.dataset;
    if (source) source.srcset = d.webp || '';
    img.src = jpegOf(a);
    img.alt = d.alt || d.title || '';
    img.width = Number(d.w) || 1920;
    img.height = Number(d.h) || 1080;
    if (caption) {
      caption.replaceChildren();
      if (d.title) {
        const title = document.createElement('strong');
        title.textContent = d.title;
        caption.append(title);
      }
      if (d.caption) caption.append(d.title ? ` ${d.caption}` : d.caption);
    }
    if (count) count.textContent = `${at + 1} / ${n}`;
    clearTimeout(preload);
    preload = setTimeout(() => {
      if (!open) return;
      const next = shots[(at + 1) % n];
      const picture = new Image();
      picture.src = canWebp() && next.dataset.webp ? next.dataset.webp : jpegOf(next);
    }, PRELOAD_MS);
  }

  function openAt(i) {
    lastFocus = document.activeElement;
    pageOverflow = document.documentElement.style.overflow;
    document.documentElement.style.overflow = 'hidden';
    box.hidden = false;
    open = true;
    show(i);
    closeButton.focus();
  }

  function close() {
    if (!open) return;
    open = false;
    clearTimeout(preload);
    box.hidden = true;
    document.documentElement.style.overflow = pageOverflow;
    if (lastFocus && typeof lastFocus.focus === 'function') lastFocus.focus();
    lastFocus = null;
  }

  shots.forEach((a, i) => {
    a.addEventListener('click', (e) => {
      if (e.button !== 0 || e.ctrlKey || e.metaKey || e.shiftKey || e.altKey) return;
      e.preventDefault();
      openAt(i);
    });
  });

  closeButton.addEventListener('click', close);
  prevButton?.addEventListener('click', () => show(at - 1));
  nextButton?.addEventListener('click', () => show(at + 1));

  box.addEventListener('click', (e) => {
    if (swiped) {
      swiped = false;
      return;
    }
    if (e.target === box) close();
  });

  document.addEventListener('keydown', (e) => {
    if (!open) return;
    if (e.key === 'Escape') {
      e.preventDefault();
      close();
    } else if (e.key === 'ArrowLeft') {
      e.preventDefault();
      show(at - 1);
    } else if (e.key === 'ArrowRight') {
      e.preventDefault();
      show(at + 1);
    } else if (e.key === 'Tab') {
      const ring = [closeButton, prevButton, nextButton].filter(Boolean);
      const here = ring.indexOf(document.activeElement);
      const step = e.shiftKey ? -1 : 1;
      const to = here < 0 ? (e.shiftKey ? ring.length - 1 : 0) : (here + step + ring.length) % ring.length;
      e.preventDefault();
      ring[to].focus();
    }
  });

  // Sideways moves are ours to read; the page may still scroll and zoom.
  box.style.touchAction = 'pan-y pinch-zoom';
  box.addEventListener('pointerdown', (e) => {
    swiped = false;
    swipe = e.pointerType === 'mouse' ? null : { x: e.clientX, y: e.clientY, id: e.pointerId };
  });
  box.addEventListener('pointercancel', () => {
    swipe = null;
  });
  box.addEventListener('pointerup', (e) => {
    const start = swipe;
    swipe = null;
    if (!start || start.id !== e.pointerId || !open) return;
    const dx = e.clientX - start.x;
    const dy = e.clientY - start.y;
    if (Math.abs(dx) < SWIPE_PX || Math.abs(dx) <= SWIPE_RATIO * Math.abs(dy)) return;
    // The click that may follow the lifted finger must not close the box.
    swiped = true;
    show(dx < 0 ? at + 1 : at - 1);
  });
})();
