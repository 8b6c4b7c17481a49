// Click-to-play for the clips of the landing and media pages: a tap or click
// on a paused clip (every video inside an element of class "clip") starts it,
// as a player expects of a picture with a play sign on it. The browser's own
// controls keep their part: a press on the control bar is never taken, and a
// clip that the browser started or paused itself is never toggled.
(() => {
  const CONTROL_BAR_PX = 56;
  const TAP_MS = 1000;
  const SLOP_PX = 12;
  // The browser handles its own click on the video first.
  const AFTER_BROWSER_MS = 250;

  const notes = new WeakMap();
  const clipOf = (target) => (target instanceof Element ? target.closest('.clip video') : null);

  document.addEventListener('pointerdown', (e) => {
    const video = clipOf(e.target);
    if (!video) return;
    const bottom = video.getBoundingClientRect().bottom;
    if (e.button === 0 && e.isPrimary !== false && e.clientY < bottom - CONTROL_BAR_PX) {
      notes.set(video, { paused: video.paused, at: performance.now(), x: e.clientX, y: e.clientY });
    } else {
      notes.delete(video);
    }
  }, true);

  document.addEventListener('pointercancel', (e) => {
    const video = clipOf(e.target);
    if (video) notes.delete(video);
  }, true);

  function release(video, e) {
    const note = notes.get(video);
    notes.delete(video);
    if (!note || !note.paused) return;
    if (performance.now() - note.at > TAP_MS) return;
    if (Math.hypot(e.clientX - note.x, e.clientY - note.y) > SLOP_PX) return;
    setTimeout(() => {
      if (!video.paused || video.seeking) return;
      const played = video.play();
      if (played && typeof played.catch === 'function') played.catch(() => {});
    }, AFTER_BROWSER_MS);
  }

  // A touch ends on its pointer release; a mouse or pen on its click.
  document.addEventListener('pointerup', (e) => {
    const video = clipOf(e.target);
    if (video && e.pointerType === 'touch') release(video, e);
  }, true);

  document.addEventListener('click', (e) => {
    const video = clipOf(e.target);
    if (!video || e.button !== 0 || e.pointerType === 'touch') return;
    release(video, e);
  }, true);
})();
