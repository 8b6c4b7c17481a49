// Runs `then` once what the page has just put up has reached the screen, as
// near as a page can tell: its web fonts loaded, its pictures decoded (or
// `PICTURES_WAIT_MS` gone by), then two frames, then a task of its own. Work
// started at the first animation frame shares the processor with drawing
// that frame, which the engine may show a good while later (composited on
// the processor, on a loaded machine); WebKit runs no idle callbacks to wait
// for instead.

// A picture that never decodes (one that does not load) holds nothing up
// for longer than this.
export const PICTURES_WAIT_MS = 2000;

const pageParts = () => ({
  document,
  frame: (fn) => requestAnimationFrame(fn),
  later: (fn, ms) => setTimeout(fn, ms),
});

export function afterShown(then, parts = pageParts()) {
  const { document: doc, frame, later } = parts;
  const nextFrame = () => new Promise((done) => frame(done));
  // A picture that does not decode ends only its own wait: the page shows it
  // as it can, and the wait is for the page's pictures to settle.
  const pictures = Promise.all([...doc.images].map((img) => img.decode().catch(() => {})));
  const pictured = Promise.race([pictures, new Promise((done) => later(done, PICTURES_WAIT_MS))]);
  return Promise.all([doc.fonts?.ready, pictured])
    .then(nextFrame)
    .then(nextFrame)
    .then(() => new Promise((done) => later(() => done(then()), 0)));
}
