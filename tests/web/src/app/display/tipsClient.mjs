// A client that records tip actions and hands its tips record to listeners.
export function fakeClient(tips) {
  const listeners = new Set();
  return {
    tips,
    sent: [],
    tipAction(action, ids = []) { this.sent.push([action, ...ids]); },
    onTips(l) { listeners.add(l); return () => listeners.delete(l); },
    push(next) { this.tips = next; for (const l of listeners) l(next); },
  };
}

export const record = (fields = {}) => ({ rules: { enabled: true, gapSec: 60, quietSec: 8 }, off: false, fresh: false, seen: [], ...fields });
