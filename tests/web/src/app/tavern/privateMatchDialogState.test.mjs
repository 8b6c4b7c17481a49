import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PrivateMatchDialogState, memberState, mineLine } from '../../../../../web/src/app/tavern/privateMatchDialogState.js';
import { PrivateAction, privateTexts as T } from '../../../../../web/src/app/client/records/privateMatchTable.js';

const MAPS = [
  { arenaId: 9, title: 'Keep', modes: ['conquest', 'ctf'], custom: false },
  { arenaId: 10, title: 'Moor', modes: ['ffa'], custom: true },
];

// A client whose private requests answer from `answers` (a function of the
// request) and that keeps what was sent.
function dialogState({ info = { maps: MAPS, maxBots: 4 }, answer = () => ({ ok: true, note: 'Done.' }), yes = true } = {}) {
  const sent = [];
  const shown = [];
  const client = {
    privateInfo: info,
    async privateDo(request) {
      sent.push(request);
      return answer(request);
    },
  };
  const state = new PrivateMatchDialogState(client, 12, {
    now: () => 0,
    confirm: async () => yes,
    show: {
      render: () => shown.push('render'),
      status: (text, error) => shown.push([text, Boolean(error)]),
      joined: (note, arenaId) => shown.push(['joined', note, arenaId]),
    },
  });
  return { state, sent, shown, client };
}

test('the host form offers the chosen map\'s modes, and puts a choice the map lacks back to its first', () => {
  const { state } = dialogState();
  const choices = state.hostChoices(true);
  assert.equal(state.form.arenaId, 9, 'the first map is chosen at first');
  assert.deepEqual(choices.modes.map((m) => m.value), ['conquest', 'ctf']);
  assert.deepEqual(choices.mapGroups.map((g) => [g.group, g.options.map((o) => o.value)]), [['Maps', [9]], ['Custom maps', [10]]]);
  state.form.arenaId = 10;
  state.form.mode = 'ctf';
  const moor = state.hostChoices(true);
  assert.equal(state.form.mode, 'ffa', 'a mode the map does not offer becomes the map\'s own');
  assert.equal(moor.ffa, true);
  state.form.arenaId = 77;
  state.hostChoices(true);
  assert.equal(state.form.arenaId, 9, 'a map no longer listed becomes the first');
});

test('a private match\'s bots are held to the server\'s most; a public one keeps the choice; no map, no form', () => {
  const { state } = dialogState({ info: { maps: MAPS, maxBots: 2 } });
  state.form.bots = 8;
  state.hostChoices(true);
  assert.equal(state.form.bots, 8);
  state.hostChoices(false);
  assert.equal(state.form.bots, 2);
  assert.equal(dialogState({ info: { maps: [], maxBots: 2 } }).state.hostChoices(false), null);
});

test('the own match\'s line and its members\' states', () => {
  const base = { mode: 'ffa', host: 'Ann', isHost: false, noDruidBots: true, noBardBots: false };
  assert.equal(mineLine({ ...base, public: false, bots: 3 }), 'Free for all · bots: 9 in all · no Druid bots · hosted by Ann · ');
  assert.equal(mineLine({ ...base, public: true, botsOn: true, teamSize: 4, levelCap: 20, isHost: true }),
    'Free for all · bots on · levels up to 20 · 12 in all · no Druid bots · made by you · ');
  assert.equal(mineLine({ ...base, mode: 'ctf', public: true, botsOn: false, teamSize: 4, levelCap: 0 }),
    'Capture the flag · bots off · levels any · no Druid bots · made by Ann · ', 'no team size without bots');
  const cases = [[{ inArena: true, online: true }, 'in the match'], [{ inArena: false, online: true }, 'online'], [{ inArena: false, online: false }, 'offline']];
  for (const [m, text] of cases) assert.equal(memberState(m), text);
});

test('the server\'s news redraws the dialog, but not over a request nor over what the player types about the same match', () => {
  const { state } = dialogState({ info: { maps: MAPS, mine: { arenaId: 5, code: 'K7', public: false } } });
  assert.equal(state.takes({ maps: MAPS, mine: { arenaId: 5, code: 'K7', public: false } }), true);
  state.touched();
  assert.equal(state.takes({ maps: MAPS, mine: { arenaId: 5, code: 'K7', public: false } }), false, 'typing about the same match');
  assert.equal(state.takes({ maps: MAPS }), true, 'the match ended under the typing');
  state.drawn();
  state.busy = true;
  assert.equal(state.takes({ maps: MAPS }), false, 'a request is running');
  assert.deepEqual(state.info, { maps: MAPS }, 'the news is kept all the same');
});

test('hosting a private match sends the host request, then invites each name, and shows the invites\' notes', async () => {
  const { state, sent, shown } = dialogState({
    answer: (r) => (r.action === PrivateAction.Invite
      ? (r.name === 'Bo' ? { ok: false, note: '' } : { ok: true, note: `${r.name} is in.` })
      : { ok: true, note: 'Hosted.', arenaId: 31 }),
  });
  state.hostChoices(false);
  state.form.invites = 'Cy, Bo';
  await state.host(false);
  assert.deepEqual(sent.slice(1).map((r) => [r.action, r.name, r.arenaId]), [[PrivateAction.Invite, 'Cy', 31], [PrivateAction.Invite, 'Bo', 31]]);
  assert.equal(sent[0].arenaId, 9);
  assert.deepEqual(shown, [[T.working, false], 'render', [`Cy is in. ${T.refused}`, false]], 'a refusal without a note is not an error word');
  assert.equal(state.form.invites, '', 'the invites are sent once');
});

test('a refused host shows the server\'s note and invites nobody; an unanswered one says so', async () => {
  const refused = dialogState({ answer: () => ({ ok: false, note: 'Cooling down.' }) });
  refused.state.form.invites = 'Cy';
  await refused.state.host(false);
  assert.equal(refused.sent.length, 1);
  assert.deepEqual(refused.shown.at(-1), ['Cooling down.', true]);
  assert.equal(refused.state.form.invites, 'Cy', 'kept for another try');
  const lost = dialogState({ answer: () => { throw new Error('gone'); } });
  await lost.state.host(true);
  assert.deepEqual(lost.shown.at(-1), [T.noAnswer, true]);
  assert.equal(lost.state.busy, false);
});

test('joining: an empty code sends nothing; a good one shows the joined card with the match to enter', async () => {
  const { state, sent, shown } = dialogState({ answer: () => ({ ok: true, note: 'You joined.', arenaId: 44 }) });
  state.join('  ');
  assert.deepEqual([sent, shown], [[], [[T.emptyCode, true]]]);
  state.form.code = 'k7qf3m';
  await state.join('k7qf3m');
  assert.deepEqual(sent, [{ action: PrivateAction.Join, code: 'K7QF3M' }]);
  assert.deepEqual(shown.at(-1), ['joined', 'You joined.', 44]);
  assert.equal(state.form.code, '');
});

test('ending or removing asks first: declined, nothing is sent; a second click while asking is ignored', async () => {
  const no = dialogState({ yes: false });
  await no.state.askFirst('End?', { action: PrivateAction.Close, arenaId: 5 });
  assert.deepEqual(no.sent, []);
  const yes = dialogState();
  const first = yes.state.askFirst('End?', { action: PrivateAction.Close, arenaId: 5 });
  await yes.state.askFirst('End?', { action: PrivateAction.Close, arenaId: 5 });
  await first;
  assert.deepEqual(yes.sent, [{ action: PrivateAction.Close, arenaId: 5 }]);
  const closed = dialogState();
  const asking = closed.state.askFirst('End?', { action: PrivateAction.Close, arenaId: 5 });
  closed.state.closing = true;
  await asking;
  assert.deepEqual(closed.sent, [], 'the dialog closed while asking');
});
