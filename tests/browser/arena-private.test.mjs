// A private and a player-made match in the fixture arena against the fake
// game server: the timer pill shows the time left from the client's own
// private-match record, and a warning about the match shows as a banner.
// Each step waits on the page's state, never on a clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { arenaHandlers } from '../fake-server/arena.mjs';
import { tavernState } from '../fake-server/tavern.mjs';
import { privateListing, privateMatch, privateMatchHandlers, privateMatchState, pushPrivate } from '../fake-server/privateMatch.mjs';
import { WAIT, arenaSuite, enterArena, toTavern } from './arenaPage.mjs';

const nowS = () => Math.floor(Date.now() / 1000);

let pm;
const suite = arenaSuite({
  tavern: () => tavernState({ arenas: pm ? [privateListing(pm.mine)] : [] }),
  handlers: ({ tavern }) => ({ ...arenaHandlers({ tavern }), privateAction: (m, session) => privateMatchHandlers(pm).privateAction(m, session) }),
});

async function playing(t, match) {
  pm = privateMatchState({ mine: match });
  suite.serve();
  const page = await suite.openPage(t);
  await toTavern(page, suite.origin.url);
  await enterArena(page, match.arenaId);
  return page;
}

const pill = (page) => page.evaluate(() => {
  const el = document.querySelector('.arena-root .pm-hud');
  return el && { hidden: el.hidden, text: el.textContent, soon: el.classList.contains('soon'), title: el.title };
});

// The pill's "<kind> · m:ss left" says the time left until `endsAt` (in
// seconds) as the clock stood at some moment between `since` and now: on a
// busy machine entering the arena may take more than a minute, so the
// minute shown is not fixed in advance.
function assertTimeLeft(text, kind, endsAt, since) {
  const m = new RegExp(`^${kind} · (\\d+):(\\d\\d) left$`).exec(text);
  assert.ok(m, `the pill says "${text}"`);
  const left = Number(m[1]) * 60 + Number(m[2]);
  // A second either way for the pill's own rounding and its once-a-second redraw.
  assert.ok(left >= endsAt - nowS() - 1 && left <= endsAt - since + 1, `"${text}" with ${endsAt - nowS()} s left now and ${endsAt - since} s at the start`);
}

test('a private match shows its time left in the pill, "soon" in its last five minutes, and a warning about it as a banner', async (t) => {
  const since = nowS();
  const endsAt = since + 4 * 60;
  const page = await playing(t, privateMatch({ arenaId: 201, endsAt }));
  await page.waitForSelector('.arena-root .pm-hud:not([hidden])', WAIT);
  const shown = await pill(page);
  assertTimeLeft(shown.text, 'Private', endsAt, since);
  assert.equal(shown.soon, true);
  assert.equal(shown.title, 'A private match: invite-only; it ends at the time shown (results, then the tavern).');
  pushPrivate(suite.game.session, pm, 2 | 8, 'Your match ends in 4 minutes.');
  await page.waitForSelector('.event-banner:text-is("Your match ends in 4 minutes.")', WAIT);
});

test('a player-made match shows its pill only in its last ten minutes', async (t) => {
  const page = await playing(t, privateMatch({ arenaId: 186, public: true, endsAt: nowS() + 30 * 60 }));
  await page.waitForFunction(() => window.vqGame?.presented > 2, null, WAIT);
  assert.equal((await pill(page)).hidden, true);
  const since = nowS();
  pm.mine.endsAt = since + 8 * 60;
  pushPrivate(suite.game.session, pm, 2);
  await page.waitForSelector('.arena-root .pm-hud:not([hidden])', WAIT);
  const shown = await pill(page);
  assertTimeLeft(shown.text, 'Player-made', pm.mine.endsAt, since);
  assert.equal(shown.soon, false);
});
