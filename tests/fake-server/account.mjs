// The account side of a fake game server: the account record and its
// rename, the deletion information and the delete, account sharing (its
// settings, the guild preview, character cards) and results sharing, all
// answered from one store whose fields a test may change between requests.
//
//   const store = accountStore({ account: { username: 'alice', discord: true } });
//   for (const [type, fn] of Object.entries(store.handlers)) game.handle(type, fn);
//
// `hold` (a function of the client message) keeps an answer back: it waits
// in `held` as a function that sends it.

const json = (value) => JSON.stringify(value);

export function accountStore(options = {}) {
  const store = {
    account: { username: 'alice', previous: '', discord: true, discordName: 'Alice!', proposed: 'Alice', block: '', blockText: '', cooldownDays: 30, ...options.account },
    // Set to a text to refuse the next rename with it.
    renameError: options.renameError ?? '',
    deletion: {
      username: 'alice', characters: [], restorable: [], guilds: [], discord: true, blocked: '', token: 'tok-123', ...options.deletion,
    },
    deleteError: options.deleteError ?? '',
    sharing: {
      known: options.sharing?.known ?? true,
      guildShare: false,
      showAccount: false,
      characters: [{ id: 1, name: 'Mira', hidden: false, inGuild: true }, { id: 2, name: 'Tam', hidden: false, inGuild: true }],
      ...options.sharing,
    },
    // guildId → {changes, refusal, lines}; the choices are `guildChoices`.
    previews: options.previews ?? { 0: { changes: false, refusal: '', lines: ['Nothing moves.'] } },
    guildChoices: options.guildChoices ?? [],
    cards: options.cards ?? {},
    share: options.share ?? {},
    hold: options.hold ?? (() => false),
    held: [],
    received: [],
    handlers: {},
  };

  const answer = (m, session, messages) => {
    const send = () => session.send(...messages);
    if (store.hold(m)) store.held.push(send);
    else send();
  };

  const settingsState = (flags, note = '') => {
    const s = store.sharing;
    return {
      type: 'accountShareState', flags: flags | 4, settings: (s.guildShare ? 1 : 0) | (s.showAccount ? 2 : 0), guildId: 0, name: '', account: '', note,
      rows: s.characters.map((c) => ({ kind: 1, flags: (c.hidden ? 1 : 0) | (c.inGuild ? 2 : 0), id: c.id, name: c.name, tag: '', text: '' })),
    };
  };

  store.handlers.accountAction = (m, session) => {
    store.received.push(m);
    if (m.action === 1) {
      if (store.renameError) {
        const error = store.renameError;
        store.renameError = '';
        answer(m, session, [{ type: 'accountState', flags: 1, json: json({ ...store.account, error }) }]);
        return;
      }
      store.account = { ...store.account, previous: store.account.username, username: m.name, block: 'cooldown', blockText: 'You renamed lately.' };
    }
    answer(m, session, [{ type: 'accountState', flags: 1, json: json(store.account) }]);
  };

  store.handlers.accountDelete = (m, session) => {
    store.received.push(m);
    if (m.action === 0) {
      if (store.deletion.refuse) {
        answer(m, session, [{ type: 'accountDeleteState', flags: 4, json: json({ error: store.deletion.refuse }) }]);
        return;
      }
      answer(m, session, [{ type: 'accountDeleteState', flags: 0, json: json(store.deletion) }]);
      return;
    }
    const d = store.deletion;
    let error = store.deleteError;
    if (!error && (m.name !== d.username || m.token !== d.token || m.understood !== 1)) error = 'Those details do not match.';
    if (error) {
      store.deleteError = '';
      answer(m, session, [{ type: 'accountDeleteState', flags: 4, json: json({ error }) }]);
      return;
    }
    answer(m, session, [{ type: 'accountDeleteState', flags: 2, json: json({ ok: true }) }]);
  };

  store.handlers.accountShare = (m, session) => {
    store.received.push(m);
    const s = store.sharing;
    if (!s.known) {
      answer(m, session, [{ type: 'accountShareState', flags: 1 | 2, settings: 0, guildId: 0, name: '', account: '', note: 'Not here.', rows: [] }]);
      return;
    }
    switch (m.action) {
      case 2: {
        const p = store.previews[m.guildId] ?? store.previews[0];
        const guildId = m.guildId || store.guildChoices.find((c) => c.chosen)?.id || 0;
        const rows = [
          ...store.guildChoices.map((c) => ({ kind: 2, flags: c.id === guildId ? 1 : 0, id: c.id, name: c.name, tag: c.tag, text: '' })),
          ...p.lines.map((text) => ({ kind: 3, flags: 0, id: 0, name: '', tag: '', text })),
        ];
        answer(m, session, [{
          type: 'accountShareState', flags: 1 | (p.refusal ? 2 : 0) | (p.changes ? 32 : 0), settings: 0, guildId, name: '', account: '', note: p.refusal || '', rows,
        }]);
        return;
      }
      case 8: {
        const card = store.cards[m.name] ?? { account: '', others: [] };
        answer(m, session, [{
          type: 'accountShareState', flags: 1 | 16, settings: 0, guildId: 0, name: m.name, account: card.account, note: '',
          rows: card.others.map((name) => ({ kind: 4, flags: 0, id: 0, name, tag: '', text: '' })),
        }]);
        return;
      }
      case 1: s.guildShare = false; break;
      case 3: s.guildShare = true; store.lastGuildOn = m.guildId; break;
      case 4: s.showAccount = false; break;
      case 5: s.showAccount = true; break;
      case 6: case 7: {
        const c = s.characters.find((x) => x.name === m.name);
        if (c) c.hidden = m.action === 6;
        break;
      }
      default: break;
    }
    answer(m, session, [settingsState(1, m.action === 0 ? '' : 'Saved.')]);
  };

  // share: {record (the State answer), discord (the Discord answer)}.
  store.handlers.shareResults = (m, session) => {
    store.received.push(m);
    const sh = store.share;
    let body;
    if (m.action === 0) body = sh.record ?? { ok: false, note: "These results can't be shared." };
    else if (m.action === 3) body = sh.discord ?? { ok: false, note: 'Not now.' };
    else body = { ok: true, match: m.match };
    answer(m, session, [{ type: 'shareState', flags: 1, json: json(body) }]);
  };

  // A pushed share state for a match (flag 4).
  store.pushShare = (session, body) => session.send({ type: 'shareState', flags: 4, json: json(body) });
  return store;
}

// A share record with a card view; `fields` replace the record's, `match`
// the view's match fields.
export function shareRecord(fields = {}, match = {}) {
  const rows = [
    { rank: 1, name: 'Mira', class: 0, team: 1, level: 12, score: 1450, kills: 7, deaths: 2, raises: 1, damage: 2400, healing: 0 },
    { rank: 2, name: 'Oro', class: 1, team: 2, level: 9, score: 900, kills: 3, deaths: 4, raises: 0, damage: 1300, healing: 500 },
  ];
  return {
    ok: true, note: '', id: 'abc123', url: 'https://example.org/r/abc123', match: 42,
    discord: { ready: true, why: '', by: '', url: '', mine: false },
    view: {
      url: 'https://example.org/r/abc123',
      match: {
        end: 1_770_000_000, ffa: false, top: null, winner: 1, reason: 0, mode: 0, arena: 'Moor', dur: 754, limit: 900, of: 2, bots: 3, rows,
        teams: [{ team: 1, kills: 7, raises: 1, players: 1, bots: 1 }, { team: 2, kills: 3, raises: 0, players: 1, bots: 2 }],
        ...match,
      },
      me: { row: 0, bests: [{ stat: 10, value: 754, previous: 800 }, { stat: 1, value: 7, previous: 5 }] },
    },
    ...fields,
  };
}
