import test from 'node:test';
import assert from 'node:assert/strict';
import { FakeEvent, installFakeDom } from '../fakeDom.mjs';
import { installMemoryStorage } from '../memoryStorage.mjs';
import {
  hasUnreadNews, longDate, markNewsSeen, onNewsSeen, openWhatsNew, whatsNewButton, whatsNewOpen,
} from '../../../../../web/src/app/pages/whatsNew.js';
import { whatsNewSeenKey, whatsNewSeenKeyOld } from '../../../../../web/engine/src/game/characterConstants.js';
import { communityFoot, communityLink } from '../../../../../web/src/app/pages/community.js';

const day = (date, headline = `On ${date}.`) => ({ date, items: [{ headline, body: [{ t: 'text', s: 'x' }] }] });
const data = {
  intro: 'Intro.',
  days: [day('2026-12-01'), day('2026-11-30'), day('2026-11-28'), day('2026-11-27'), day('2026-11-20')],
};

function setup() {
  const page = installFakeDom();
  const storage = installMemoryStorage();
  return { page, storage, done: () => page.remove() };
}

test('unread news follows the seen marker, its legacy key and a failing storage', () => {
  const { storage, done } = setup();
  try {
    assert.equal(hasUnreadNews(data), true, 'first run: unread');
    assert.equal(hasUnreadNews({ intro: '', days: [] }), false, 'no days: nothing unread');
    storage.items.set(whatsNewSeenKeyOld, '2026-12-01');
    assert.equal(hasUnreadNews(data), false, 'the legacy marker counts');
    assert.equal(storage.items.get(whatsNewSeenKey), '2026-12-01', 'and is copied to the new key');
    storage.items.clear();
    storage.items.set(whatsNewSeenKey, '2026-11-27');
    assert.equal(hasUnreadNews(data), true);
    let calls = 0;
    const stop = onNewsSeen(() => { calls += 1; });
    markNewsSeen(data);
    assert.equal(storage.items.get(whatsNewSeenKey), '2026-12-01');
    assert.equal(hasUnreadNews(data), false);
    assert.equal(calls, 1);
    stop();
    storage.broken = true;
    assert.equal(hasUnreadNews(data), true, 'a throwing storage reads as never seen');
    assert.doesNotThrow(() => markNewsSeen(data));
    assert.equal(calls, 1, 'an unsubscribed listener is not called');
  } finally {
    done();
  }
});

test('dates read as day, month name and year', () => {
  assert.equal(longDate('2026-12-01'), '1 December 2026');
  assert.equal(longDate('2026-10-15'), '15 October 2026');
  assert.equal(longDate('nonsense'), 'nonsense');
});

test('the panel tags the latest and the unseen days, marks them seen and swallows keys', () => {
  const { storage, done } = setup();
  try {
    storage.items.set(whatsNewSeenKey, '2026-11-27');
    const button = whatsNewButton();
    assert.equal(button.querySelector('span.wn-dot').classList.contains('hidden'), false);
    let closed = 0;
    openWhatsNew(() => { closed += 1; }, data);
    const panel = document.querySelector('div.whats-new');
    const sections = panel.querySelectorAll('section.wn-day');
    assert.equal(sections.length, 5);
    assert.ok(sections[0].classList.contains('latest'));
    assert.equal(sections[0].querySelector('time').getAttribute('datetime'), '2026-12-01');
    assert.equal(sections[0].querySelector('time').textContent, '1 December 2026');
    const newDays = sections.filter((s) => s.querySelector('span.wn-new')).map((s) => s.querySelector('time').getAttribute('datetime'));
    assert.deepEqual(newDays, ['2026-12-01', '2026-11-30', '2026-11-28']);
    assert.equal(storage.items.get(whatsNewSeenKey), '2026-12-01');
    assert.equal(button.querySelector('span.wn-dot').classList.contains('hidden'), true, 'the dot goes while the panel is open');
    openWhatsNew(undefined, data);
    assert.equal(document.querySelectorAll('div.whats-new').length, 1, 'a second call does nothing');
    const key = new FakeEvent('keydown', { key: 'a' });
    window.dispatchEvent(key);
    assert.equal(key.propagationStopped, true);
    assert.equal(whatsNewOpen(), true, 'other keys do not close');
    const esc = new FakeEvent('keydown', { key: 'Escape' });
    window.dispatchEvent(esc);
    assert.equal(esc.defaultPrevented, true);
    assert.equal(whatsNewOpen(), false);
    assert.equal(closed, 1);
    assert.equal(document.querySelector('div.whats-new-overlay'), null);
    openWhatsNew(undefined, data);
    assert.equal(document.querySelectorAll('span.wn-new').length, 0, 'nothing new on a second opening');
    document.querySelector('button.wn-close').click();
    assert.equal(whatsNewOpen(), false);
  } finally {
    done();
  }
});

test('first run shows Latest but no New tags', () => {
  const { done } = setup();
  try {
    openWhatsNew(undefined, data);
    assert.equal(document.querySelectorAll('span.wn-tag').length, 1);
    assert.equal(document.querySelectorAll('span.wn-new').length, 0);
    document.querySelector('button.wn-close').click();
  } finally {
    done();
  }
});

test('change-log pieces become elements; unsafe links stay text', () => {
  const { done } = setup();
  try {
    const tricky = {
      intro: '<b>i</b>',
      days: [{ date: '2026-12-01', items: [{ headline: '<img src=x>.', body: [
        { t: 'b', s: 'Feedback' }, { t: 'code', s: '/sync off' },
        { t: 'a', s: 'ok', href: 'https://example.org/' }, { t: 'a', s: 'bad', href: 'javascript:alert(1)' },
      ] }] }],
    };
    openWhatsNew(undefined, tricky);
    const li = document.querySelector('li');
    assert.equal(li.querySelector('strong').textContent, '<img src=x>.');
    assert.equal(li.querySelector('code').textContent, '/sync off');
    const links = li.querySelectorAll('a');
    assert.equal(links.length, 1);
    assert.equal(links[0].getAttribute('href'), 'https://example.org/');
    assert.equal(links[0].getAttribute('rel'), 'noopener');
    assert.ok(li.textContent.endsWith('okbad'));
    document.querySelector('button.wn-close').click();
  } finally {
    done();
  }
});

test('community links open in a new tab without opener, in their three kinds', () => {
  const { done } = setup();
  try {
    const cases = [['bar', 'a.tb-discord', 'span.tb-discord-label'], ['plaque', 'a.mw-discord-plaque', null], ['big', 'a.discord-btn', 'span.discord-btn-main']];
    for (const [kind, selector, inner] of cases) {
      const wrap = document.createElement('div');
      wrap.appendChild(communityLink(kind));
      const a = wrap.querySelector(selector);
      assert.ok(a, kind);
      assert.match(a.getAttribute('href'), /^https:\/\//);
      assert.equal(a.getAttribute('target'), '_blank');
      assert.equal(a.getAttribute('rel'), 'noopener noreferrer');
      assert.ok(a.querySelector('svg.discord-glyph'), kind);
      if (inner) assert.ok(a.querySelector(inner), kind);
    }
    assert.ok(communityFoot().querySelector('a.discord-foot'));
  } finally {
    done();
  }
});
