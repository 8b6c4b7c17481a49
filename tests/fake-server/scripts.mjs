// Scripted answers of the fake game server, shared by the client tests.

// Answers an authenticate (or tokenResume) with the sign-in batch.
export function acceptSignIn({ username = 'alice', flags = 0, playerId = 7, build = 'build-1', token } = {}) {
  return (message, session) => {
    const out = [
      { type: 'loginConnected', username, flags },
      { type: 'playerId', playerId },
      { type: 'serverHello', build },
    ];
    if (token) out.push({ type: 'resumeToken', flags: 1, ttl: token.ttl ?? 60, token: token.token });
    session.send(...out);
  };
}

export function refuseSignIn(error) {
  return (message, session) => session.send({ type: 'loginError', error });
}

// A resume token the server no longer knows: flag bit 1 clear.
export function refuseToken() {
  return (message, session) => session.send({ type: 'resumeToken', flags: 0, ttl: 0, token: '' });
}

export function playerEntry(playerId, worldId, extra = {}) {
  return {
    name: `p${playerId}`, playerId, worldId, team: 1, class: 0, level: 5, opLevel: 0, look: 1, skin: 0, ...extra,
  };
}
