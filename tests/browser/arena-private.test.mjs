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

test('a private match shows its time left in the pill, "soon" in its last five minutes, and a warning about it as a banner', async (t) => {
  const page = await playing(t, privateMatch({ arenaId: 201, endsAt: nowS() + 4 * 60 }));
  await page.waitForSelector('.arena-root .pm-hud:not([hidden])', WAIT);
  const shown = await pill(page);
  assert.match(shown.text, /^Private · [34]:\d\d left$/);
  assert.equal(shown.soon, true);
  assert.equal(shown.title, 'A private match: invite-only; it ends at the time shown (results, then the tavern).');
  pushPrivate(suite.game.session, pm, 2 | 8, 'Your match ends in 4 minutes.');
  await page.waitForSelector('.event-banner:text-is("Your match ends in 4 minutes.")', WAIT);
});

test('a player-made match shows its pill only in its last ten minutes', async (t) => {
  const page = await playing(t, privateMatch({ arenaId: 186, public: true, endsAt: nowS() + 30 * 60 }));
  await page.waitForFunction(() => window.vqGame?.presented > 2, null, WAIT);
  assert.equal((await pill(page)).hidden, true);
  pm.mine.endsAt = nowS() + 8 * 60;
  pushPrivate(suite.game.session, pm, 2);
  await page.waitForFunction(() => /^Player-made · [78]:\d\d left$/.test(document.querySelector('.arena-root .pm-hud:not([hidden])')?.textContent ?? ''), null, WAIT);
  assert.equal((await pill(page)).soon, false);
});
