// The tournaments dialog, button and prompt card over a fake client: the
// tournament chosen and its guild box, a player who did not check in, the
// tabs by key, Enter match handing on the prompt's team, the dot, and the
// prompt card closing by itself once the state shows it settled.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom, FakeEvent } from '../fakeDom.mjs';
import { TournamentsDialog, promptSettled, tournamentPromptCard, tournamentsButton } from '../../../../../web/src/app/guilds/tournaments.js';
import { TourneyOp, tourneyViewTexts } from '../../../../../web/src/app/guilds/tournamentTable.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => {
  for (const el of document.body.querySelectorAll('.mw-modal-backdrop')) el.remove();
  page.remove();
});

const settle = () => new Promise((resolve) => setImmediate(resolve));
// The bracket's refresh never runs here.
const timers = { setInterval: () => 1, clearInterval: () => {} };
const rules = { roundCount: 3, minConfirmed: 5, maxRoster: 8, matchCapMin: 20 };
const tournament = (id, status, over = {}) => ({
  id, slug: `t${id}`, title: `Night ${id}`, status, startsAt: 1_700_000_000, opensAt: 1_699_000_000, closesAt: 1_699_500_000,
  checkInAt: 1_699_990_000, checkInEndsAt: 1_699_999_000, rules, entries: [], rounds: [{ n: 1, status: 'live', startsAt: 1_700_000_000 }], ...over,
});
const record = (over = {}) => ({
  tournamentId: 2, guild: { id: 7, name: 'Oaks', tag: 'OAK' }, entry: { guildId: 7, tag: 'OAK', name: 'Oaks', status: 'playing', confirmed: 6, checkedIn: 5 },
  me: { answer: 'playing', checkedIn: false }, can: {}, members: [],
  match: { round: 1, startsAt: 1_700_000_000, mapTitle: 'Fen', team: 2, vs: [{ house: true, team: 1 }, { tag: 'IRW', team: 3 }], arenaId: 40 }, ...over,
});

function fakeClient(state, answers = {}) {
  const sent = [];
  const listeners = new Set();
  return {
    tourney: state,
    sent,
    tourneyDo(op, id = 0, arg = 0) {
      sent.push([op, id, arg]);
      return Promise.resolve(answers[op] ?? { ok: true, note: '' });
    },
    onTourney(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    push(next, flags = 0) {
      this.tourney = next;
      for (const fn of [...listeners]) fn(next, flags);
    },
    listeners,
  };
}

test('the dialog opens on the running tournament; a player who did not check in cannot enter', async () => {
  const state = { at: 1_700_000_100, list: [tournament(1, 'scheduled'), tournament(2, 'running')], my: [record()], records: [] };
  const client = fakeClient(state);
  const d = TournamentsDialog(client, { confirm: () => true, timers });
  await settle();
  assert.match(d.el.querySelector('.tn-head').textContent, /^Night 2 · Round 1 live$/);
  assert.equal(d.el.querySelector('.tn-match').textContent, 'Round 1 · 5:13 PM ET · Fen · you are Moon Veil vs the House (Cinder Vow), [IRW] (Reed Vigil)');
  assert.match(d.el.textContent, /You did not check in: you cannot play tonight\./);
  assert.equal(d.el.querySelector('.tn-enter-match'), null);
  assert.deepEqual(client.sent.slice(0, 2), [[1, 2, 0], [0, 0, 0]], 'the detail of the one shown, and the list');
  d.close();
  assert.deepEqual(client.sent.at(-1), [2, 2, 0], 'closing unsubscribes from the detail');
});

test('the tournament picker shows only with two or more to choose between', async () => {
  const cases = [
    ['no list yet', null, true],
    ['none scheduled', [], true],
    ['one', [tournament(2, 'running')], true],
    ['two', [tournament(1, 'scheduled'), tournament(2, 'running')], false],
  ];
  for (const [name, list, hidden] of cases) {
    const client = fakeClient({ at: 1_700_000_100, list, my: [], records: [] });
    const d = TournamentsDialog(client, { confirm: () => true, timers });
    await settle();
    assert.equal(d.el.querySelector('select.tn-picker').hidden, hidden, name);
    d.close();
  }
});

test('Enter match hands on the prompt\'s arena and team and closes; keys move between tabs', async () => {
  const state = { at: 1_700_000_100, list: [tournament(2, 'running')], my: [record({ me: { answer: 'playing', checkedIn: true } })] };
  const client = fakeClient(state, { 11: { ok: true, note: '', prompt: { arenaId: 40, team: 2 } } });
  const entered = [];
  const d = TournamentsDialog(client, { timers, onEnterMatch: (arena, team) => entered.push([arena, team]) });
  d.el.dispatchEvent(Object.assign(new FakeEvent('keydown'), { key: '2', target: d.el }));
  const selected = () => d.el.querySelectorAll('.tn-tab').find((b) => b.getAttribute('aria-selected') === 'true')?.getAttribute('data-tab');
  assert.equal(selected(), 'bracket');
  d.el.dispatchEvent(Object.assign(new FakeEvent('keydown'), { key: 'ArrowLeft', target: d.el }));
  assert.equal(selected(), 'upcoming');
  d.el.querySelector('.tn-enter-match').click();
  await settle();
  assert.deepEqual(entered, [[40, 2]]);
  assert.equal(document.body.querySelector('.tournaments-dialog'), null);
});

test('withdrawing asks first: one question at a time, declined sends nothing, yes sends', async () => {
  const state = { at: 1_700_000_100, list: [tournament(2, 'signups_open', { rounds: [] })], my: [record({ match: undefined })] };
  const client = fakeClient(state);
  const questions = [];
  let answer;
  const d = TournamentsDialog(client, {
    timers,
    at: { id: 2 },
    confirm: (q) => {
      questions.push(q);
      return new Promise((resolve) => { answer = resolve; });
    },
  });
  await settle();
  const before = client.sent.length;
  const withdraw = () => d.el.querySelector('.tn-withdraw-me').click();
  withdraw();
  withdraw();
  assert.deepEqual(questions, [tourneyViewTexts.withdrawSelf], 'one question at a time');
  answer(false);
  await settle();
  assert.equal(client.sent.length, before, 'declined: nothing sent');
  withdraw();
  answer(true);
  await settle();
  assert.equal(questions.length, 2);
  assert.deepEqual(client.sent.slice(before), [[TourneyOp.WithdrawSelf, 2, 0]]);
  d.close();
});

test('the dot shows while a tournament needs the player', () => {
  const client = fakeClient({ my: [record({ me: { answer: 'none' }, can: { confirm: true }, match: undefined })] });
  const b = tournamentsButton(() => client);
  assert.equal(b.el.querySelector('.gd-dotnew').hidden, false);
});

test('a check-in prompt card goes by itself once the state shows the player checked in', () => {
  const prompt = { kind: 'checkin', tournamentId: 2, title: 'Night 2', lines: ['Check in now: <b>5 needed</b>'] };
  const client = fakeClient({ my: [record({ me: { answer: 'playing', checkedIn: false } })] });
  tournamentPromptCard(client, prompt, {});
  assert.equal(document.body.querySelector('.tn-card-title').textContent, 'Tournament check-in - Night 2');
  assert.equal(document.body.querySelector('.tn-card-line').textContent, 'Check in now: <b>5 needed</b>');
  client.push({ my: [record({ me: { answer: 'playing', checkedIn: false } })] });
  assert.ok(document.body.querySelector('.tn-card'));
  client.push({ my: [record({ me: { answer: 'playing', checkedIn: true } })] });
  assert.equal(document.body.querySelector('.tn-card'), null);
  assert.equal(client.listeners.size, 0);
  assert.equal(promptSettled({ my: [] }, { kind: 'match', tournamentId: 2 }), true, 'the record gone');
  assert.equal(promptSettled({ my: [record()] }, { kind: 'match', tournamentId: 2, arenaId: 41 }), true, 'another arena');
  assert.equal(promptSettled({ my: [record()] }, { kind: 'match', tournamentId: 2, arenaId: 40 }), false);
});
