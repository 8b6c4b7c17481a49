// The server's events in the fixture arena against the fake game server: a
// hit dealt writes its combat line and flashes the hit marker, a hurt
// flashes the vignette and lowers the health bar, the own death shows the
// kill banner, the match phase counts down to NOW!, and a charged ultimate
// reads READY. Each step waits on the page's state, never on a clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ARENA_PLAYER_ID } from '../fake-server/arena.mjs';
import { hudArenaHandlers, progress, vitals } from '../fake-server/hud.mjs';
import { OTHER_ID, walkPath } from '../fake-server/remotes.mjs';
import {
  combatLog, death, epicState, escortState, expGain, hurt, matchPhase, playerHit, ultimateState,
} from '../fake-server/events.mjs';
import { WAIT, arenaSuite, recordToasts, toTavern } from './arenaPage.mjs';

const KEYS = [10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0].map((spell) => ({ spell }));

const arena = arenaSuite({
  character: { spellKeys: KEYS },
  handlers: ({ tavern }) => hudArenaHandlers({
    tavern,
    greet: () => [vitals({ hp: 80, maxHp: 100 }), progress()],
    others: [{ playerId: OTHER_ID, name: 'Oren', team: 2 }],
  }),
});

async function playing(t) {
  const page = await arena.playing(t);
  await walkPath(arena.game.session, { id: OTHER_ID, path: [{ x: 160, y: 400 }] }).done;
  await page.waitForFunction((id) => window.vqGame.shown.get(id) !== undefined, OTHER_ID, WAIT);
  return page;
}

test('a hit dealt writes "You hit Oren for 12" in the Combat tab and flashes the hit marker', async (t) => {
  const page = await playing(t);
  await page.evaluate(() => {
    window.markerSeen = [];
    const marker = document.querySelector('.hit-marker');
    new MutationObserver(() => window.markerSeen.push(marker.className)).observe(marker, { attributes: true, attributeFilter: ['class'] });
  });
  arena.game.session.send(combatLog({ kind: 0, otherId: OTHER_ID, amount: 12 }), playerHit(OTHER_ID));
  await page.waitForFunction(() => window.markerSeen.some((c) => c.includes('hm-hit') && c.includes('hm-on')), null, WAIT);
  await page.click('.chat-tab[data-name="Combat"]');
  await page.waitForFunction(() => [...document.querySelectorAll('#chat-lines > div')].some((e) => e.textContent.endsWith('You hit Oren for 12.')), null, WAIT);
  const name = await page.evaluate(() => [...document.querySelectorAll('#chat-lines > div')].find((e) => e.textContent.endsWith('You hit Oren for 12.'))
    .querySelector('.name')?.className);
  assert.match(name, /\bt2\b/, 'the name is a name element of its order');
});

test('a hurt flashes the vignette and lowers the health bar', async (t) => {
  const page = await playing(t);
  await page.waitForFunction(() => document.querySelector('.bar.hp .fill')?.style.width === '80%', null, WAIT);
  arena.game.session.send(hurt({ attackerId: OTHER_ID, damage: 30, hp: 50 }));
  await page.waitForFunction(() => document.querySelector('.bar.hp .fill')?.style.width === '50%', null, WAIT);
  const vignette = await page.evaluate(() => {
    const el = document.querySelector('.damage-vignette');
    return { hidden: el.classList.contains('hidden'), transition: el.style.transition };
  });
  assert.equal(vignette.hidden, false);
  assert.match(vignette.transition, /opacity 1000ms/);
});

test('the own death by another shows the kill banner "Slain by Oren"', async (t) => {
  const page = await playing(t);
  // The banner goes after a few seconds: a starved page may show and drop it
  // between two looks of a wait, so it is caught as the page shows it.
  await page.evaluate(() => {
    const shown = () => [...document.querySelectorAll('.kill-banner.kb-slain .kb-main')]
      .some((el) => el.textContent === 'Slain by Oren' && el.checkVisibility());
    new MutationObserver(() => { if (shown()) window.slainShown = true; })
      .observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });
  });
  arena.game.session.send(death(ARENA_PLAYER_ID, OTHER_ID));
  await page.waitForFunction(() => window.slainShown === true, null, WAIT);
});

test('the match phase counts down and shows NOW!', async (t) => {
  const page = await playing(t);
  await page.evaluate(() => {
    window.liveSeen = [];
    const live = document.querySelector('.match-countdown-live');
    new MutationObserver(() => window.liveSeen.push(live.textContent)).observe(live, { childList: true, characterData: true, subtree: true });
  });
  arena.game.session.send(matchPhase({ phase: 2, countS: 2, leftMs: 2000 }));
  await page.waitForFunction(() => window.liveSeen.includes('NOW! The match has begun'), null, WAIT);
  const seen = await page.evaluate(() => window.liveSeen);
  assert.ok(seen.indexOf('Match starting in a few seconds') < seen.indexOf('NOW! The match has begun'), seen.join(' | '));
});

test('a charged ultimate reads "READY - Q" on the meter', async (t) => {
  const page = await playing(t);
  // The toast goes after a few seconds: on a starved machine it may be gone
  // by the time the meter has been read.
  await recordToasts(page);
  arena.game.session.send(ultimateState({ ultimate: 2, flags: 1, charge: 1000 }));
  await page.waitForSelector('.ult-meter.ready .ult-label:text-is("READY - Q")', WAIT);
  await page.waitForFunction(() => window.toastSeen.some((s) => s.split('|')[0].split(' ').includes('vq-toast') && s.endsWith('|Cataclysm is ready (Q)')), null, WAIT);
});

test('an Escort start tells the attackers where to push; a Warfront capture is toasted and logged', async (t) => {
  const page = await playing(t);
  await recordToasts(page);
  const session = arena.game.session;
  session.send(escortState({ event: 1, attackers: 1, defenders: 2, x: 400, y: 300 }));
  await page.waitForFunction(() => window.toastSeen.includes('vq-toast good|Attack! Escort the Keystone Cradle to the Moon Veil shrine'), null, WAIT)
    .catch(async (e) => assert.fail(`${e.message}: ${JSON.stringify(await page.evaluate(() => [window.toastSeen, window.vqGame.escort, window.vqGame.team]))}`));
  session.send(epicState({ event: 2, eventTeam: 1, eventStone: 0, stones: [{ id: 'mill', name: 'The Mill', owner: 1, meter: 100 }] }));
  await page.waitForFunction(() => window.toastSeen.includes('vq-toast good|Waystone taken: The Mill'), null, WAIT);
  await page.waitForFunction(() => [...document.querySelectorAll('#chat-lines > div')].some((e) => e.textContent.endsWith('[Warfront] Waystone taken: The Mill')), null, WAIT);
  session.send(epicState({ event: 4, eventTeam: 2, eventStone: 0, stones: [{ id: 'mill', name: 'The Mill', owner: 2, meter: 100 }] }));
  session.send(epicState({ event: 7, eventTeam: 1 }));
  await page.waitForFunction(() => window.toastSeen.includes('vq-toast good|Our shrine burns again.'), null, WAIT);
  assert.equal(await page.evaluate(() => window.toastSeen.some((s) => s.includes('under attack'))), false, "an enemy stone under attack says nothing");
});

test('experience cut by a level gap is told once as a quiet toast, and the line names the gap', async (t) => {
  const page = await playing(t);
  await recordToasts(page);
  arena.game.session.send(expGain({ amount: 12, kind: 0, otherId: OTHER_ID, gapPct: 40 }), expGain({ amount: 13, kind: 0, otherId: OTHER_ID, gapPct: 40 }));
  await page.click('.chat-tab[data-name="Combat"]');
  const lines = () => [...document.querySelectorAll('#chat-lines > div')].map((e) => e.textContent);
  await page.waitForFunction(() => [...document.querySelectorAll('#chat-lines > div')].some((e) => e.textContent.endsWith('+13 exp (hit Oren; level gap −40%)')), null, WAIT)
    .catch(async (e) => assert.fail(`${e.message}: ${JSON.stringify(await page.evaluate(lines))}`));
  assert.ok((await page.evaluate(lines)).some((text) => text.endsWith('+12 exp (hit Oren; level gap −40%)')));
  const quiet = await page.evaluate(() => window.toastSeen.filter((s) => s.startsWith('vq-toast quiet|')));
  assert.deepEqual(quiet, ['vq-toast quiet|Reduced experience: these foes are far below your level (−40%)']);
});

test('the gear and the key help stand left of the player list, the help at its top', async (t) => {
  const page = await playing(t);
  await page.waitForFunction(() => {
    const list = document.querySelector('.player-list')?.getBoundingClientRect();
    const gear = document.querySelector('.arena-gear')?.getBoundingClientRect();
    const help = document.querySelector('.arena-help:not(.faded)')?.getBoundingClientRect();
    return list && gear && help && list.width > 0 && gear.right <= list.left - 7.5 && help.right <= gear.left - 7.5;
  }, null, WAIT);
  const [list, help] = await page.evaluate(() => ['.player-list', '.arena-help'].map((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { top: r.top, left: r.left };
  }));
  assert.ok(Math.abs(help.top - list.top) < 1, `help at the list's top: ${help.top} vs ${list.top}`);
  assert.ok(help.left >= 12, 'inside the window');
});

// A server announcement: the strip in the tavern, the arena's own banner
// during a match (even with event banners off).
const announcement = (text) => ({ type: 'announcement', at: Math.floor(Date.now() / 1000), text });

test('a server announcement during the match shows as the "[Admin]" banner, even with event banners off, and not in the strip', async (t) => {
  const page = await arena.playing(t);
  await page.evaluate(() => localStorage.setItem('vq.hud.banners', '0'));
  arena.game.session.send(announcement('The server restarts in 5 minutes'));
  await page.waitForSelector('.event-banner.admin:text-is("[Admin] The server restarts in 5 minutes")', WAIT);
  assert.equal(await page.locator('.announcements .announcement').count(), 0);
  const life = await page.evaluate(() => document.querySelector('.event-banner.admin').style.getPropertyValue('--eb-life'));
  assert.equal(life, '12000ms');
});

test('a server announcement in the tavern shows in the announcements strip', async (t) => {
  const page = await arena.openPage(t);
  await toTavern(page, arena.origin.url);
  arena.game.session.send(announcement('The server restarts in 5 minutes'));
  await page.waitForSelector('.announcements .announcement .an-text:text-is("The server restarts in 5 minutes")', WAIT);
});
