// A tour of every screen, panel and dialog a player meets, against the fake
// game server: walks that each start from a fresh page, sign in, and open
// one screen after another, naming each stop. The tour drives the page only
// through the part of the page interface the browser suites' helpers use
// (`goto`, `reload`, `evaluate`, `waitForFunction`, `waitForSelector`,
// `click`, `fill`, `keyboard.press`, `screenshot`, `setViewportSize`), so a
// Chromium page runs it as it stands and a WebDriver page that offers the
// same calls runs the same stops in the app.
//
//   const world = await startTourWorld();            // the fake game server
//   for (const walk of tourWalks({ style, touch })) {
//     const page = await newPage(walk);               // the engine's own page
//     await runWalk(walk, { page, world, url }, async (stop) => { ...check... });
//   }
import { toSignInForm, toTavern, signIn } from '../browser/gamePage.mjs';
import { enterArena } from '../browser/arenaPage.mjs';
import { startFakeServer } from '../fake-server/server.mjs';
import { mwArtRoutes } from '../fake-server/art.mjs';
import { accountRoutes, audioRoutes, characterStore, everySound, everyTrack, ticketSignIn } from '../fake-server/scripts.mjs';
import { arenaSite, ARENA_PLAYER_ID } from '../fake-server/arena.mjs';
import { matchArenaHandlers, matchEnd, matchPlayer, matchStats, stayWrapup } from '../fake-server/match.mjs';
import { vitals, progress } from '../fake-server/hud.mjs';
import { OTHER_ID } from '../fake-server/remotes.mjs';
import { arenaSummary, onlinePlayer, summaryTeam, tavernArena, tavernHandlers, tavernLine, tavernState } from '../fake-server/tavern.mjs';
import { chronicleEntry, featRow, progressStore, questsState } from '../fake-server/progress.mjs';
import { accountStore } from '../fake-server/account.mjs';
import { feedbackStore, ticket } from '../fake-server/admin.mjs';
import { calendarAnswer, hallAnswer, hallRoutes, hallState } from '../fake-server/hall.mjs';
import { guildWorld, tourneyWorld } from '../fake-server/guilds.mjs';
import { spellbookServer, statRulesMessage } from '../fake-server/spellbook.mjs';
import { screenArtFiles } from '../browser/fixtures/screenArt.mjs';
import { checkScreen } from './screenChecks.mjs';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

// A step's longest wait for the page: it ends as soon as the page gets
// there, and a starved app on a busy machine may take this long to enter an
// arena.
const WAIT = { timeout: 30000 };
const TITLE_ART = '/mw-art/title-signin';
const SANCTUM_ART = '/mw-art/sanctum';
const TAVERN_ART = '/mw-art/tavern';
export const DESKTOP = Object.freeze({ width: 1280, height: 800 });
export const PHONE = Object.freeze({ width: 800, height: 480 });
// Dates read the same in either engine: the app under the driver runs in
// UTC with an English locale.
const PAGE_CONTEXT = Object.freeze({ timezoneId: 'UTC', locale: 'en-US' });
const withPageContext = (walks) => walks.map((w) => ({ ...w, context: { ...PAGE_CONTEXT, ...w.context } }));

// The screens of the painted set that the rendered art tree leaves out
// (title, loading, dialogs) come from the kit's small art set.
function artRoutesWithKitScreens(art) {
  const routes = mwArtRoutes(art);
  const kit = screenArtFiles(['title-signin', 'loading', 'dialogs']);
  const index = JSON.parse(readFileSync(fileURLToPath(new URL('../fixtures/mw-art/index.json', import.meta.url)), 'utf8'));
  const kitIndex = JSON.parse(kit.get('/mw-art/index.json').body);
  for (const [path, file] of kit) {
    if (path === '/mw-art/index.json') continue;
    routes[`GET ${path}`] = () => (art.hidden.some((p) => path.startsWith(p)) ? { status: 404, body: 'not found' } : { headers: { 'content-type': file.type }, body: file.body });
  }
  routes['GET /mw-art/index.json'] = { json: { ...index, screens: { ...index.screens, ...kitIndex.screens } } };
  return routes;
}

// Mira, the account's mage in slot 2: two spells of the arena's spell file
// readied.
const MIRA = Object.freeze({
  name: 'Mira', class: 0, level: 7, experience: 1500, lists: [1], listLevels: [2], spellPicks: 0, statPoints: 2,
  spellKeys: [{ spell: 10 }, { spell: 11 }], statResets: 255,
});

// The fake game server every stop needs: the account with Mira, the
// screen art, a tavern with one arena where Oren plays, the match, the
// progress, account, feedback, hall, guild and tournament answers.
export async function startTourWorld() {
  const state = { session: { enabled: false, smoke: false }, wsDown: false };
  // Paths of art held back (404) while a walk wants the plain screens.
  const art = { hidden: [] };
  const site = arenaSite();
  const pages = hallState();
  pages.hall = { json: hallAnswer() };
  pages.calendar = { json: calendarAnswer() };
  const game = await startFakeServer({
    routes: {
      ...accountRoutes(state), ...audioRoutes({ music: everyTrack(0.05), sounds: everySound(0.05) }), ...artRoutesWithKitScreens(art),
      ...site.routes, ...hallRoutes(pages),
    },
  });
  // Her own copy: saving changes her.
  const characters = characterStore({ 2: { ...MIRA } });
  const spellbook = spellbookServer(characters);
  const tavern = tavernHandlers(tavernState({
    arenas: [tavernArena(5, 'Ring of Stones', 7, { players: 1 })],
    online: [onlinePlayer(7, 'Mira', 255, { class: 0, level: 7 }), onlinePlayer(OTHER_ID, 'Oren', 5, { team: 2, level: 7 })],
    backlog: [tavernLine('Bo', 'hello all')],
    // The match under way there: its line with a chip for each order, the
    // second order's shrine down.
    summaries: [arenaSummary(5, { teams: [summaryTeam({ players: 2, bots: 1 }), summaryTeam({ players: 1, bias: 0 }), summaryTeam({ players: 1 })] })],
  }));
  const players = () => [
    matchPlayer(ARENA_PLAYER_ID, 1, { kills: 3, deaths: 1, score: 2 }),
    matchPlayer(OTHER_ID, 2, { kills: 1, deaths: 3, score: -1 }),
  ];
  const arena = matchArenaHandlers({
    tavern,
    greet: () => [vitals({ hp: 80, maxHp: 100 }), progress(), matchStats({ players: players() })],
    others: [{ playerId: OTHER_ID, name: 'Oren', team: 2 }],
    wrapup: () => stayWrapup(),
  });
  const progressAnswers = progressStore({
    quests: questsState({ quests: [{ kind: 1, flags: 0, class: 255, progress: 1, target: 3, points: 10, label: 'Win 3 matches' }] }),
    feats: { 2: { slot: 2, name: 'Mira', rows: [featRow({ id: 'first', name: 'First Blood', at: 1_770_000_000 })] } },
    chronicles: { 2: { slot: 2, entries: [chronicleEntry({ id: 1, arena: 'Ring of Stones' })], bests: [] } },
  });
  const account = accountStore();
  const feedback = feedbackStore({ tickets: [ticket({ id: 3 })] });
  const guilds = guildWorld();
  const tourneys = tourneyWorld();
  const signInAnswer = ticketSignIn(state, { username: 'alice', anyPassword: true, token: 'tok', flags: 1, extra: () => [statRulesMessage()] });
  const handlers = {
    ...characters.handlers, ...spellbook.handlers, ...tavern, ...arena,
    ...progressAnswers.handlers, ...account.handlers, ...feedback.handlers, ...guilds.handlers, ...tourneys.handlers,
    authenticate: signInAnswer, tokenResume: signInAnswer,
  };
  for (const [type, fn] of Object.entries(handlers)) game.handle(type, fn);
  return {
    game,
    url: game.url,
    // The tournaments' world (its state may be changed) and the progress
    // answers (what the server received).
    tourneys,
    progress: progressAnswers,
    // The screen art under these prefixes answers 404 until changed.
    holdArt: (prefixes) => { art.hidden = prefixes; },
    // While down, the page gets no ticket for a new socket.
    socketDown: (down) => { state.wsDown = down; },
    // The match's own messages, sent to the page's socket.
    send: (...messages) => game.session.send(...messages),
    // Holds the arena's grid natives back (the loading screen stays) until
    // the returned function is called.
    holdEntry: () => site.hold('/game-derived/natives/grid/7.json'),
    matchEnd: () => game.session.send(matchStats({ state: 3, winner: 1, players: players(), nextMatch: 25 }), matchEnd({ nextMatch: 25 })),
    stop: () => game.stop(),
  };
}

// --- Steps shared by the stops.

const shown = (page, selector) => page.waitForSelector(selector, { state: 'visible', ...WAIT });
const gone = (page, selector) => page.waitForSelector(selector, { state: 'hidden', ...WAIT });
const escape = async (page, selector) => {
  await page.keyboard.press('Escape');
  if (selector) await gone(page, selector);
};
// The page has settled: fonts loaded, the passing messages (the arena's
// toasts) gone by themselves, the DOM still, every animation that ends has
// ended (a dialog fading in, a panel sliding), and two frames drawn.
export const settled = (page) => page.evaluate(async () => {
  await document.fonts.ready;
  await new Promise((resolve) => {
    const passed = () => !document.querySelector('.vq-toast');
    if (passed()) return resolve();
    const watch = new MutationObserver(() => {
      if (!passed()) return;
      watch.disconnect();
      resolve();
    });
    watch.observe(document.body, { childList: true, subtree: true });
  });
  // What the server sends after a screen opens (rows, counts, bars) is
  // drawn by then: the page is read once its DOM has stayed still for a few
  // frames, or after 1.5 s on a screen that never stops (the arena's HUD).
  await new Promise((resolve) => {
    let still = 0;
    const watch = new MutationObserver((changes) => {
      if (changes.some((c) => c.type !== 'attributes')) still = 0;
    });
    watch.observe(document.body, { childList: true, subtree: true, characterData: true });
    const until = performance.now() + 1500;
    const frame = () => {
      still += 1;
      if (still >= 6 || performance.now() > until) {
        watch.disconnect();
        resolve();
      } else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  const ending = document.getAnimations().filter((a) => a.playState === 'running' && Number.isFinite(a.effect?.getComputedTiming().endTime));
  await Promise.all(ending.map((a) => a.finished.catch(() => {})));
  // The pictures under the words are drawn: a plate's picture arrives after
  // its element, later still on a starved processor, and a text read before
  // it is read on whatever lies beneath.
  const pictures = [...document.images].filter((img) => img.getAttribute('src') && !img.hidden);
  await Promise.all(pictures.map((img) => img.decode().catch(() => {})));
  await new Promise((r) => { requestAnimationFrame(() => requestAnimationFrame(r)); });
});

// A stop: `name`, `open(ctx)` bringing the screen up, `close(ctx)` (if
// given) taking it away again before the next stop.
const stop = (name, open, close) => ({ name, open, close });

// Mira's own screens from the Sanctum: the painted Grimoire with its six
// tabs and the stats screen, or the plain spellbook with its five tabs;
// then her feats and Chronicle. `sanctum` shows the Sanctum is back.
function characterScreens(sanctum, painted) {
  const action = (id) => (painted ? `.mw-sanctum [data-action="${id}"], .mw-sanctum [data-control="${id}"]` : `.mw-card[data-slot="2"] [data-action="${id}"]`);
  const back = async (page) => {
    if (!painted && await page.evaluate(() => Boolean(document.querySelector('.mw-book-back')))) await page.click('.mw-book-back', WAIT);
    else await page.keyboard.press('Escape');
    await shown(page, sanctum);
  };
  const book = painted
    ? ['spells', 'research', 'loadouts', 'appearance', 'quests', 'feats'].map((tab, i) => stop(`Grimoire: ${tab}`, async ({ page }) => {
      if (i === 0) {
        await page.click(action('grimoire'), WAIT);
        await shown(page, '.mw-grimoire');
      }
      await page.keyboard.press(String(i + 1));
      await shown(page, `.mw-grimoire-${tab}`);
    }, i === 5 ? async ({ page }) => back(page) : undefined))
    : ['lists', 'ready', 'stats', 'look', 'skin'].map((tab, i) => stop(`spellbook: ${tab}`, async ({ page }) => {
      if (i === 0) {
        await page.click(action('grimoire'), WAIT);
        await shown(page, '.mw-book-tabs');
      }
      await page.click(`.mw-book-tab[data-tab="${tab}"]`, WAIT);
      await shown(page, `.mw-book-tab[data-tab="${tab}"][aria-selected="true"]`);
    }, i === 4 ? async ({ page }) => back(page) : undefined));
  return [
    ...book,
    ...(painted ? [
      stop('stats', async ({ page }) => {
        await page.click(action('stats'), WAIT);
        await shown(page, '.mw-stats');
      }, async ({ page }) => back(page)),
      stop('appearance', async ({ page }) => {
        await page.click(action('appearance'), WAIT);
        await shown(page, '.mw-grimoire-appearance');
      }, async ({ page }) => back(page)),
    ] : []),
    stop('feats', async ({ page }) => {
      await page.click(action('feats'), WAIT);
      await shown(page, '.feats-panel, .mw-grimoire-feats');
    }, async ({ page }) => back(page)),
    stop('Chronicle', async ({ page }) => {
      await page.click(action('chronicle'), WAIT);
      await shown(page, '.ch-body');
    }, async ({ page }) => back(page)),
  ];
}

// Escape, then the screen that should be back.
async function back(page, selector) {
  await page.keyboard.press('Escape');
  await shown(page, selector);
}

// The Config menu of the top bar.
function configScreens() {
  return [stop('Config menu', async ({ page }) => {
    await page.click('.topbar .audio-menu > button', WAIT);
    await shown(page, '.audio-panel');
  }, async ({ page }) => page.keyboard.press('Escape'))];
}

// --- The walks.

// `style`: "classic" (painted) or "modern" (plain); `touch` the phone-sized
// touch walk. Each walk: `name`, `style`, `viewport`, `touch`, `start(ctx)`
// and its `stops`.
export function tourWalks({ style = 'classic' } = {}) {
  const painted = style !== 'modern';
  const tag = painted ? 'painted' : 'plain';
  const sanctum = painted ? '.mw-sanctum[data-place="study"]' : '.mw-sanctum-plain[data-place="study"]';
  const walks = [];

  walks.push({
    name: `sign-in (${tag})`,
    style,
    viewport: DESKTOP,
    start: async ({ page, url }) => {
      await page.goto(url);
      await page.evaluate(async () => (await fetch('/__desktop/sign-in', { method: 'POST' })).ok);
      await page.reload();
      await shown(page, painted ? '.mw-title input[name="username"]' : 'form.login-form input[name="username"]');
    },
    // The plain sign-in shows where the game server has no title art.
    art: painted ? [] : [TITLE_ART],
    stops: [
      stop(`sign-in (${tag})`, async () => {}),
      ...(painted ? [] : [
        stop('How to play', async ({ page }) => {
          await page.click('.guide-cta button.guide-btn', WAIT);
          await shown(page, '.whats-new-overlay .guide');
        }, async ({ page }) => escape(page, '.whats-new-overlay')),
        stop("What's new", async ({ page }) => {
          await page.click('.wn-link button', WAIT);
          await shown(page, '.whats-new-overlay .whats-new');
        }, async ({ page }) => escape(page, '.whats-new-overlay')),
      ]),
    ],
  });

  walks.push({
    name: `Sanctum (${tag})`,
    style,
    viewport: DESKTOP,
    start: async ({ page, url }) => {
      if (painted) {
        await page.goto(url);
        await page.evaluate(async () => (await fetch('/__desktop/sign-in', { method: 'POST' })).ok);
        await page.reload();
        await page.fill('.mw-title input[name="username"]', 'alice');
        await page.fill('.mw-title input[name="password"]', 'pw');
        await page.keyboard.press('Enter');
      } else {
        await signIn(page, url);
      }
      await shown(page, sanctum);
    },
    art: painted ? [] : [TITLE_ART],
    stops: [
      stop(`Sanctum (${tag})`, async ({ page }) => {
      }),
      stop('first-time guide', async ({ page }) => {
        await page.click(painted ? '[data-control="guide"]' : '.topbar-actions > button.onboard-btn', WAIT);
        await shown(page, 'section.onboard');
      }, async ({ page }) => {
        await page.click('section.onboard button.onboard-x', WAIT);
        await gone(page, 'section.onboard');
      }),
      stop('new mage', async ({ page }) => {
        await page.click(painted ? '.mw-sanctum [data-control="create"]' : '.mw-sanctum-plain .mw-slot-new[data-slot="0"]', WAIT);
        await shown(page, painted ? '.mw-new-mage' : '.mw-new-character');
      }, async ({ page }) => {
        await page.keyboard.press('Escape');
        await shown(page, sanctum);
      }),
      ...characterScreens(sanctum, painted),
      ...(painted ? [
        stop('Hall', async ({ page }) => {
          await page.click('.mw-sanctum [data-control="hall"]', WAIT);
          // The page, once the server's honours are drawn on it.
          await shown(page, '.mw-hall .mw-honour-card, .mw-hall .mw-honours-row');
        }, async ({ page }) => back(page, sanctum)),
        stop('calendar', async ({ page }) => {
          await page.click('.mw-sanctum [data-control="calendar"]', WAIT);
          await shown(page, '.mw-calendar .mw-cal-cell');
        }, async ({ page }) => back(page, sanctum)),
        stop('settings', async ({ page }) => {
          await page.click('.mw-sanctum [data-control="settings"]', WAIT);
          await shown(page, '.mw-settings');
        }, async ({ page }) => back(page, sanctum)),
        stop('quests', async ({ page }) => {
          await page.click('.mw-sanctum [data-action="quests"]', WAIT);
          await shown(page, '.mw-grimoire-quests, .quests-panel');
        }, async ({ page }) => back(page, sanctum)),
        stop('credits', async ({ page }) => {
          await page.click('.mw-sanctum [data-control="credits"]', WAIT);
          await shown(page, '.mw-credits');
        }, async ({ page }) => back(page, sanctum)),
        stop('account', async ({ page }) => {
          await page.click('.mw-sanctum [data-control="account"]', WAIT);
          await shown(page, '.account-panel');
        }, async ({ page }) => back(page, sanctum)),
      ] : [
        stop('leaderboard', async ({ page }) => {
          await page.click('.topbar .leaderboard-btn', WAIT);
          await shown(page, '.leaderboard, .mw-leaderboard');
        }, async ({ page }) => back(page, sanctum)),
        stop('quests', async ({ page }) => {
          await page.click('.topbar .quests-button', WAIT);
          await shown(page, '.quests-panel');
        }, async ({ page }) => back(page, sanctum)),
        stop('account', async ({ page }) => {
          await page.click('.topbar .account-btn', WAIT);
          await shown(page, '.account-panel');
        }, async ({ page }) => back(page, sanctum)),
        stop('Arena types', async ({ page }) => {
          await page.click('.topbar .arena-types-btn', WAIT);
          await shown(page, '.whats-new-overlay');
        }, async ({ page }) => back(page, sanctum)),
        stop('How to play (top bar)', async ({ page }) => {
          await page.click('.topbar-actions > button.guide-btn', WAIT);
          await shown(page, '.whats-new-overlay .guide');
        }, async ({ page }) => back(page, sanctum)),
        ...configScreens(),
        stop('Controls: keyboard', async ({ page }) => {
          if (!await page.evaluate(() => Boolean(document.querySelector('.topbar .audio-panel')?.getClientRects().length))) await page.click('.topbar .audio-menu > button', WAIT);
          await page.click('.topbar .audio-panel .controls-btn', WAIT);
          await page.click('.controls-panel .tabs .tab[data-tab="keyboard"]', WAIT);
          await shown(page, '.controls-panel .tabs .tab.on[data-tab="keyboard"]');
        }),
        ...['gamepad', 'touch'].map((tab) => stop(`Controls: ${tab}`, async ({ page }) => {
          await page.click(`.controls-panel .tabs .tab[data-tab="${tab}"]`, WAIT);
          await shown(page, `.controls-panel .tabs .tab.on[data-tab="${tab}"]`);
        }, tab === 'touch' ? async ({ page }) => {
          await page.click('.controls-panel .wn-close', WAIT);
          await gone(page, '.controls-panel');
          await page.keyboard.press('Escape');
        } : undefined)),
      ]),
    ],
  });

  walks.push({
    name: `tavern (${tag})`,
    style,
    viewport: DESKTOP,
    start: async ({ page, url }) => {
      await toTavern(page, url, { ready: painted ? '.mw-tavern[data-place="tavern"]' : '.panel.arena[data-arena]' });
    },
    // The plain sign-in and Sanctum lead in.
    art: [TITLE_ART, SANCTUM_ART],
    stops: [
      stop(`tavern (${tag})`, async () => {}),
      stop('feedback', async ({ page }) => {
        await page.click('.feedback-btn, .mw-tv-tab[data-tab="feedback"]', WAIT);
        await shown(page, '.feedback-panel');
      }, async ({ page }) => escape(page, '.feedback-panel')),
      stop('guild dialog', async ({ page }) => {
        await page.keyboard.press('g');
        await shown(page, '.guild-dialog');
      }, async ({ page }) => escape(page, '.guild-dialog')),
      stop('tournaments', async ({ page }) => {
        await page.keyboard.press('t');
        await shown(page, '.tournaments-dialog, .mw-tournaments');
      }, async ({ page }) => page.keyboard.press('Escape')),
      stop('private match dialog', async ({ page }) => {
        await page.click('button.create-match, .mw-tv-tab[data-tab="create"]', WAIT);
        await shown(page, '.pm-modal');
      }, async ({ page }) => escape(page, '.pm-modal')),
      stop('Grimoire from the tavern', async ({ page }) => {
        await page.click('.tavern-topbar .topbar-actions > button.link-button, .mw-tv-tab[data-tab="spells"]', WAIT);
        await shown(page, '.mw-grimoire, .mw-book-tabs, .tavern-spells');
      }, async ({ page }) => page.keyboard.press('Escape')),
    ],
  });

  walks.push({
    name: `arena (${tag})`,
    style,
    viewport: DESKTOP,
    // The tavern's plain page leads in; the arena then wears the style.
    startStyle: 'modern',
    start: async ({ page, url }) => {
      await toTavern(page, url);
      // The key help kept shown: left to its first-visit timer it would fade
      // at whichever stop a busy machine has reached after twenty seconds.
      await page.evaluate((ui) => { localStorage.setItem('vq.ui', ui); localStorage.setItem('vq.hud.help', '1'); }, style);
      await enterArena(page);
      await shown(page, '.match-hud:not(.hidden) .mh-clock');
      await shown(page, '.sites:not(.hidden):not(.off) .site');
    },
    art: [TITLE_ART, SANCTUM_ART, TAVERN_ART],
    stops: [
      stop(`arena HUD (${tag})`, async () => {}),
      stop('scoreboard', async ({ page }) => {
        await page.keyboard.down('Tab');
        await shown(page, '.mw-board:not(.hidden) table');
      }, async ({ page }) => page.keyboard.up('Tab')),
      stop('chat', async ({ page }) => {
        await page.keyboard.press('Enter');
        await shown(page, '#chat-box .chat-input');
      }, async ({ page }) => page.keyboard.press('Escape')),
      stop('Config menu (arena)', async ({ page }) => {
        await page.keyboard.press('F1');
        await shown(page, '.arena-menu .audio-panel');
      }, async ({ page }) => {
        await page.keyboard.press('Escape');
        await page.keyboard.press('Escape');
      }),
      stop('character sheet', async ({ page }) => {
        await page.keyboard.press('KeyK');
        await shown(page, '.character-sheet');
      }, async ({ page }) => escape(page, '.character-sheet')),
      stop('admin panel', async ({ page }) => {
        await page.click('#chat-box .chat-input', WAIT);
        await page.fill('#chat-box .chat-input', '/admin');
        await page.keyboard.press('Enter');
        await shown(page, '.admin-panel');
      }, async ({ page }) => {
        await page.click('.admin-panel .ap-close', WAIT);
        await gone(page, '.admin-panel');
      }),
      stop('moderation panel', async ({ page }) => {
        await page.click('#chat-box .chat-input', WAIT);
        await page.fill('#chat-box .chat-input', '/mod');
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => [...document.querySelectorAll('.admin-panel')].some((p) => p.getClientRects().length && p.querySelector('.ap-badge')), null, WAIT);
      }, async ({ page }) => {
        await page.evaluate(() => [...document.querySelectorAll('.admin-panel .ap-close')].find((b) => b.getClientRects().length)?.click());
        await page.waitForFunction(() => ![...document.querySelectorAll('.admin-panel')].some((p) => p.getClientRects().length), null, WAIT);
      }),
      stop(`results (${tag})`, async ({ page, world }) => {
        world.matchEnd();
        await shown(page, painted ? '.mw-results-dialog' : '.res-panel:not(.hidden)');
      }, async ({ page }) => {
        await page.click(painted ? '.mw-results-dialog button.res-back' : '.res-panel button.res-stay', WAIT);
      }),
    ],
  });
  walks.push({
    name: `loading (${tag})`,
    style,
    viewport: DESKTOP,
    startStyle: 'modern',
    start: async ({ page, url }) => {
      await toTavern(page, url);
      // The key help kept shown, as in the HUD walk: its first-visit fade
      // would otherwise catch the arena start stop half faded on a busy
      // machine.
      await page.evaluate((ui) => { localStorage.setItem('vq.ui', ui); localStorage.setItem('vq.hud.help', '1'); }, style);
    },
    art: [TITLE_ART, SANCTUM_ART, TAVERN_ART],
    stops: [
      stop(`loading (${tag})`, async (ctx) => {
        const { page, world } = ctx;
        ctx.release = world.holdEntry();
        await page.click('.panel.arena[data-arena="5"]', WAIT);
        await page.click('button.enter-arena', WAIT);
        await shown(page, painted ? '.mw-loading-stage' : '.arena-loading');
      }, async (ctx) => {
        ctx.release();
        await ctx.page.waitForFunction(() => window.vqGame?.presented > 0, null, WAIT);
      }),
      stop(`arena start (${tag})`, async () => {}),
    ],
  });
  return withPageContext(walks);
}

// The touch walk on a phone-sized screen: the arena with the touch
// controls and their gear menu.
export function touchWalks({ style = 'classic' } = {}) {
  const tag = style !== 'modern' ? 'painted' : 'plain';
  return withPageContext([{
    name: `touch arena (${tag})`,
    style,
    viewport: PHONE,
    context: { hasTouch: true, isMobile: false },
    startStyle: 'modern',
    start: async ({ page, url }) => {
      await page.evaluate(() => localStorage.setItem('vq.touch', 'on')).catch(() => {});
      await toTavern(page, url);
      await page.evaluate((ui) => { localStorage.setItem('vq.ui', ui); localStorage.setItem('vq.touch', 'on'); }, style);
      await enterArena(page);
      await shown(page, '.touch-controls');
    },
    art: [TITLE_ART, SANCTUM_ART, TAVERN_ART],
    stops: [
      stop(`touch controls (${tag})`, async () => {}),
      stop('touch gear menu', async ({ page }) => {
        await page.click('button.arena-gear', WAIT);
        await shown(page, '.arena-menu');
      }, async ({ page }) => page.keyboard.press('Escape')),
    ],
  }]);
}

// Runs a walk on `ctx` ({ page, world, url }): its start, then each stop,
// calling `visit(stop)` once the stop is up; a stop that cannot be opened
// is given to `visit` with its `error`, and the walk goes on.
export async function runWalk(walk, ctx, visit) {
  ctx.world.holdArt(walk.art ?? []);
  await walk.start(ctx);
  for (const s of walk.stops) {
    try {
      await s.open(ctx);
      await settled(ctx.page);
      await visit({ name: s.name, walk: walk.name });
      if (s.close) await s.close(ctx);
    } catch (error) {
      await visit({ name: s.name, walk: walk.name, error });
    }
  }
}

// The style tag of a walk's findings and pictures.
export const styleTag = (walk) => (walk.style === 'modern' ? 'plain' : 'painted');

// Runs a walk and checks every stop: resolves to the findings, each with the
// walk's style tag and window size (a stop that did not open is a
// `screen-opens` finding). `shot(stop)` is called at each stop first.
export async function checkWalk(walk, ctx, { shot } = {}) {
  const style = styleTag(walk);
  const size = `${walk.viewport.width}x${walk.viewport.height}`;
  const findings = [];
  let stops = 0;
  await runWalk(walk, ctx, async (stop) => {
    stops += 1;
    if (shot) await shot(stop);
    if (stop.error) {
      findings.push({ style, size, screen: stop.name, rule: 'screen-opens', element: '', detail: stop.error.message.split('\n')[0] });
      return;
    }
    for (const f of await checkScreen(ctx.page, stop.name)) findings.push({ style, size, ...f });
  });
  return { findings, stops };
}
