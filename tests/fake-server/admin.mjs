// Feedback reports on a fake game server: sending a report, the player's
// own reports by pages, comments, seen marks, the administrators' list, and
// the pushes of unread counts and new reports. One store, whose fields a
// test may change between requests:
//
//   const store = feedbackStore({ tickets: [ticket({ id: 3 })] });
//   for (const [type, fn] of Object.entries(store.handlers)) game.handle(type, fn);

const json = (value) => JSON.stringify(value);

// A player's report with the given fields.
export function ticket(fields = {}) {
  return {
    id: 1, at: '2026-12-01T10:00:00Z', kind: 2, status: 'new', subject: 'Crash', text: 'It crashed.', notes: [],
    followups: { left: 3, max: 3 }, earlier: 0, updatedAt: null, seenAt: null, ...fields,
  };
}

// options: tickets (newest first), pageSize, refuse (a note that refuses
// the next report), list (the administrators' rows), link, newCount,
// commentError, hold (a function of the message: true keeps the answer
// back in `held`).
export function feedbackStore(options = {}) {
  const store = {
    tickets: options.tickets ?? [],
    pageSize: options.pageSize ?? 20,
    refuse: options.refuse ?? '',
    list: options.list ?? [],
    link: options.link ?? '',
    newCount: options.newCount ?? 0,
    commentError: options.commentError ?? '',
    hold: options.hold ?? (() => false),
    held: [],
    sent: [],
    seen: [],
    received: [],
    handlers: {},
  };
  const answer = (m, session, messages) => {
    const send = () => session.send(...messages);
    if (store.hold(m)) store.held.push(send);
    else send();
  };
  const state = (flags, fields = {}) => ({ type: 'feedbackState', flags, result: 0, newCount: store.newCount, note: '', link: store.link, rows: [], ...fields });

  store.handlers.feedbackAction = (m, session) => {
    store.received.push(m);
    switch (m.action) {
      case 0: {
        if (store.refuse) {
          answer(m, session, [state(1, { result: 1, note: store.refuse })]);
          return;
        }
        store.sent.push(m);
        answer(m, session, [state(1, { note: `Thank you - report #${100 + store.sent.length} is with the admins.` })]);
        return;
      }
      case 1:
        answer(m, session, [state(2, { rows: store.list })]);
        return;
      case 2: {
        const before = m.from === '' ? Infinity : Number(m.from);
        const older = store.tickets.filter((t) => t.id < before);
        const page = older.slice(0, store.pageSize);
        answer(m, session, [{ type: 'myFeedback', flags: 1, unread: 0, json: json({ tickets: page, more: older.length > page.length }) }]);
        return;
      }
      case 3:
        store.seen.push(Number(m.from));
        return;
      case 4: {
        const t = store.tickets.find((x) => x.id === Number(m.from));
        if (store.commentError || !t) {
          const error = store.commentError || 'No such report.';
          store.commentError = '';
          answer(m, session, [{ type: 'myFeedback', flags: 8, unread: 0, json: json({ ok: false, error }) }]);
          return;
        }
        t.notes = [...t.notes, { mine: true, by: 'You', at: '2026-12-02T10:00:00Z', text: m.text }];
        t.followups = { ...t.followups, left: t.followups.left - 1 };
        answer(m, session, [{ type: 'myFeedback', flags: 8, unread: 0, json: json({ ok: true, ticket: t }) }]);
        return;
      }
      default:
    }
  };

  // The player's unread count (flag 2).
  store.pushUnread = (session, unread) => session.send({ type: 'myFeedback', flags: 2, unread, json: '' });
  // A new report announced to administrators (flag 4 with a note).
  store.pushNew = (session, note, newCount) => {
    store.newCount = newCount;
    session.send(state(4, { note }));
  };
  return store;
}
