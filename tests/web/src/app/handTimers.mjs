// Timers run by hand: `advance` fires every interval that falls due.
export function handTimers() {
  let now = 0;
  let next = 1;
  const intervals = new Map();
  return {
    setInterval(fn, ms) {
      intervals.set(next, { fn, ms, due: now + ms });
      return next++;
    },
    clearInterval(id) {
      intervals.delete(id);
    },
    advance(ms) {
      const end = now + ms;
      for (;;) {
        const due = [...intervals.values()].filter((t) => t.due <= end).sort((a, b) => a.due - b.due)[0];
        if (!due) break;
        now = due.due;
        due.due += due.ms;
        due.fn();
      }
      now = end;
    },
    get count() {
      return intervals.size;
    },
  };
}
