import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  cleanSubject, cleanText, consoleLink, counter, easternTime, hasNews, keepHighest, markSeen, readDraft, readSeen, reportProblem,
  saveDraft, subjectCounter, deleteDraft,
} from '../../../../../web/src/app/feedback/feedbackRules.js';
import { memoryStorageEachTest } from '../memoryStorage.mjs';

const local = memoryStorageEachTest();

test('cleaning to plain ASCII', () => {
  const subjects = [
    ['\u201CIt\u2019s\u201D broken', '"It\'s" broken'],
    ['5\u2032 10\u2033 \u00B4x\u00B4', '5\' 10" \'x\''],
    ['Caf\u00E9 na\u00EFve \u00C5ngstr\u00F6m', 'Cafe naive Angstrom'],
    ['a \u2013 b \u2014 c \u2212 d', 'a - b - c - d'],
    ['wait\u2026', 'wait...'],
    ['no\u00A0break\u2009thin\u3000wide', 'no break thin wide'],
    ['\u041F\u0440\u0438 \u4E2D \u{1F600}', '??? ? ?'],
    ['  tab\tand\u0007bell\n\nline  ', 'tab and bell line'],
    ['\uFB01ne', 'fine'],
  ];
  for (const [raw, clean] of subjects) assert.equal(cleanSubject(raw), clean, JSON.stringify(raw));
  const texts = [
    ['one\r\ntwo\rthree', 'one\ntwo\nthree'],
    ['a\n\n\n\nb', 'a\n\nb'],
    ['a\n\n\nb', 'a\n\nb'],
    ['a\n\nb', 'a\n\nb'],
    ['keep\ttab', 'keep tab'],
    ['bell\u0007 gone\u001B', 'bell gone'],
    ['trailing   \nblanks \t\nend', 'trailing\nblanks\nend'],
    ['  \n\n  both ends  \n\n', 'both ends'],
    ['\u201Cquoted\u201D \u00E9t\u00E9', '"quoted" ete'],
  ];
  for (const [raw, clean] of texts) assert.equal(cleanText(raw), clean, JSON.stringify(raw));
});

test('each validation text, with the kept-text note only when both are present', () => {
  const long = 'x'.repeat(2050);
  const cases = [
    ['', 'text', 'Please give it a subject.', 'subject'],
    ['', '', 'Please give it a subject.', 'subject'],
    ['s'.repeat(81), 'text', 'The subject is too long (81 characters, at most 80). Your text is kept.', 'text'],
    ['subject', '', 'Please write what you would like to tell us.', 'text'],
    ['subject', long, 'That is too long (2050 characters, at most 2000); nothing was sent. Your text is kept.', 'text'],
  ];
  for (const [subject, text, error, focus] of cases) assert.deepEqual(reportProblem(subject, text), { error, focus });
  assert.equal(reportProblem('s'.repeat(80), 'x'.repeat(2000)), undefined);
});

test('counters: details always, the subject from 66 characters', () => {
  assert.deepEqual(counter(2050), { text: '2050 / 2000 - 50 over, too long to send', over: true });
  assert.deepEqual(counter(2000), { text: '2000 / 2000', over: false });
  assert.deepEqual(counter(0), { text: '0 / 2000', over: false });
  assert.equal(subjectCounter(65), undefined);
  assert.deepEqual(subjectCounter(66), { text: '66 / 80', over: false });
  assert.deepEqual(subjectCounter(85), { text: '85 / 80 - 5 over, too long to send', over: true });
});

test('the news rule against the server\'s and the page\'s seen times', () => {
  const cases = [
    [{ updatedAt: '2026-12-10T10:00:00Z' }, undefined, true],
    [{ updatedAt: '2026-12-10T10:00:00Z', seenAt: '2026-12-09T10:00:00Z' }, undefined, true],
    [{ updatedAt: '2026-12-10T10:00:00Z', seenAt: '2026-12-11T10:00:00Z' }, undefined, false],
    [{ updatedAt: '2026-12-10T10:00:00Z', seenAt: '2026-12-09T10:00:00Z' }, '2026-12-10T11:00:00Z', false],
    [{ updatedAt: '2026-12-10T10:00:00Z', seenAt: '2026-12-11T10:00:00Z' }, '2026-12-01T00:00:00Z', false],
    [{ updatedAt: '2026-12-10T10:00:00Z' }, '2026-12-10T10:00:00Z', false],
    [{}, undefined, false],
  ];
  for (const [ticket, local, news] of cases) assert.equal(hasNews(ticket, local), news, JSON.stringify([ticket, local]));
});

test('the seen list keeps the 200 highest ids; storage failures lose only that', () => {
  const many = Object.fromEntries(Array.from({ length: 250 }, (_, i) => [String(i + 1), `t${i + 1}`]));
  const kept = keepHighest(many);
  assert.equal(Object.keys(kept).length, 200);
  assert.equal(kept['51'], 't51');
  assert.equal(kept['50'], undefined);
  assert.equal(kept['250'], 't250');
  for (let id = 1; id <= 201; id++) markSeen('Alice', id, `at${id}`);
  const seen = readSeen('alice');
  assert.equal(Object.keys(seen).length, 200);
  assert.equal(seen['1'], undefined);
  assert.equal(seen['201'], 'at201');
  assert.ok(local.storage.items.has('vq.fbSeen.alice'), 'stored under the lower-case account');
  local.storage.broken = true;
  assert.doesNotThrow(() => markSeen('alice', 300, 'x'));
  assert.deepEqual(readSeen('alice'), {});
});

test('drafts: kept per account, deleted when blank', () => {
  saveDraft('Alice', { kind: 2, subject: 'Crash', text: '' }, Date.UTC(2026, 0, 1));
  assert.deepEqual(readDraft('ALICE'), { kind: 2, subject: 'Crash', text: '', at: '2026-01-01T00:00:00.000Z' });
  saveDraft('alice', { kind: 2, subject: '  ', text: ' ' });
  assert.equal(readDraft('alice'), undefined);
  saveDraft('alice', { kind: 1, subject: 'a', text: 'b' });
  deleteDraft('alice');
  assert.equal(readDraft('alice'), undefined);
  local.storage.items.set('vq.fbDraft.alice', '{not json');
  assert.equal(readDraft('alice'), undefined);
});

test('the console link: https or a path of this origin, else the default', () => {
  const origin = 'http://mwapp.localhost:1234';
  const cases = [
    ['https://admin.example.org/#feedback', 'https://admin.example.org/#feedback'],
    ['/admin/#tickets', '/admin/#tickets'],
    ['', '/admin/#feedback'],
    ['http://example.org/admin', '/admin/#feedback'],
    ['javascript:alert(1)', '/admin/#feedback'],
    ['//evil.example/admin', '/admin/#feedback'],
    ['/admin/"><x', '/admin/#feedback'],
  ];
  for (const [link, out] of cases) assert.equal(consoleLink(link, origin), out, link);
});

test('Eastern Time for the administrators\' list', () => {
  assert.equal(easternTime(Date.UTC(2026, 11, 13, 23, 5) / 1000), 'Dec 13, 6:05 PM ET');
  assert.equal(easternTime(Date.UTC(2026, 6, 4, 16, 0) / 1000), 'Jul 4, 12:00 PM ET');
});
