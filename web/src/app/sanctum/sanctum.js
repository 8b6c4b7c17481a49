// The place study: the Sanctum and character creation. The shell hands each
// screen a host: the game client, the interface style, whether the screen
// is still wanted, when the player's hand is free (`handFree()`, a promise of
// whether it was held), how to mount it, and the shell's own moves (enter
// the tavern, show the Sanctum again, start creating, sign out), and its
// openers (the other screens it shows: spellbook, stats, account, Hall,
// credits…).
import { screenArt, mageFigures } from '../services/screenArt.js';
import { usableLayout } from '../ui/layout.js';
import { paintedSanctum } from './paintedSanctum.js';
import { plainSanctum } from './plainSanctum.js';
import { paintedNewMage } from './paintedNewMage.js';
import { plainNewCharacter } from './plainNewCharacter.js';
import { levelSyncPanel } from '../character/levelSyncPanel.js';
import { levelSyncLabel } from '../character/levelSyncRules.js';
import { deleteCharacterDialog } from './deleteCharacterDialog.js';
import { figureView } from '../character/looks/figures.js';
import { firstSelection, mageOf, slotDescriptor, toneOf } from '../character/spells/slotRules.js';
import { classListsLine, classOffers, nameRefusal } from './creationRules.js';
import { CHARACTER_ACTIONS, SLOT_COUNT, creationTexts, sanctumTexts as T } from '../character/sanctumTable.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { isArch, picksLeftOf, workingCharacter } from '../character/spells/spellbookRules.js';
import { BodyPreview, lookPortrait } from '../../../engine/src/art/portraits.js';
import { lookArtOfWire, lookModelOfWire, lookRegistry } from '../../../engine/src/game/lookRegistry.js';
import { CREDITS_LINE } from '../screens/signInTexts.js';

// The selection kept for this page's life: the slot last chosen or
// created, and the slot last entered.
let remembered;
let lastEntered;

const forget = (slot) => {
  if (remembered === slot) remembered = undefined;
  if (lastEntered === slot) lastEntered = undefined;
};

const eventRunning = (event) => event?.phase === 1 || event?.phase === 2;

// What each character action does, by id; an action without a `run` is not
// offered. The screens of the other actions add theirs here; the progress
// panels' (feats, quests, Chronicle) come with the openers.
const ACTION_PARTS = {
  'play-as': {
    run: (ctx, slot) => levelSyncPanel(ctx.client, slot, { classic: ctx.painted, where: 'sanctum', onClose: ctx.levelSyncClosed }),
    text: (ctx, slot) => {
      const label = levelSyncLabel(ctx.client.characters.get(slot));
      return { text: label.text, title: label.title, lit: label.synced };
    },
  },
  // The painted Grimoire opens on research while picks wait to be spent.
  grimoire: {
    run: (ctx, slot) => {
      ctx.host.at('spellbook');
      const character = ctx.client.characters.get(slot);
      return ctx.host.openers.spellbook(ctx.host, character, slot, ctx.painted ? grimoireTabOf(character) : 'spells');
    },
  },
  stats: { run: (ctx, slot) => openStatsScreen(ctx, slot) },
  appearance: { run: (ctx, slot) => ctx.host.openers.spellbook(ctx.host, ctx.client.characters.get(slot), slot, 'appearance') },
  skin: { run: (ctx, slot) => ctx.host.openers.plainSpellbook(ctx.host, ctx.client.characters.get(slot), slot, 'skin') },
  // The painted Sanctum opens the Grimoire's tabs; the panels stay the
  // plain form's, and the fall-back when the Grimoire cannot open.
  ...Object.fromEntries(['feats', 'quests'].map((id) => [id, {
    run: (ctx, slot, opener) => {
      const { progress } = ctx.host.openers;
      if (!ctx.painted) return progress[id].run(ctx, slot, opener);
      return ctx.host.openers.spellbook(ctx.host, ctx.client.characters.get(slot), slot, id).then((opened) => (opened ? undefined : progress[id].run(ctx, slot, opener)));
    },
  }])),
};

function grimoireTabOf(character) {
  return !isArch(character) && picksLeftOf(workingCharacter(character)) > 0 ? 'research' : 'spells';
}

// The painted stats screen over the painted Sanctum, which is shown again
// when points were spent or returned; the plain stats tab otherwise.
async function openStatsScreen(ctx, slot) {
  const { host, client } = ctx;
  const character = client.characters.get(slot);
  if (ctx.painted && host.style !== 'modern') {
    const opened = await host.openers.stats(client, character, slot, {
      onClose: ({ changed }) => {
        if (changed && !host.stale()) host.showSanctum('');
      },
    });
    if (opened) return opened;
  }
  return host.openers.plainSpellbook(host, character, slot, 'stats');
}

// The character actions for one form ("painted" or "plain") in their order.
function characterActions(ctx, form) {
  const actionParts = { ...ctx.host.openers.progress, ...ACTION_PARTS };
  return CHARACTER_ACTIONS
    .filter((a) => actionParts[a.id]?.run && (form === 'painted' ? a.painted : a.plain))
    .map((a) => {
      const parts = actionParts[a.id];
      return {
        ...a,
        run: (slot, opener) => ctx.keep(parts.run(ctx, slot, opener)),
        badge: parts.badge && ((slot) => parts.badge(ctx, slot)),
        text: parts.text && ((slot) => parts.text(ctx, slot)),
      };
    });
}

// What a Sanctum's actions need: the client, the form, and the panels it
// opened, which close when the screen goes.
function actionContext(host, painted) {
  const open = new Set();
  return {
    client: host.client,
    host,
    painted,
    keep: (panel) => {
      if (panel?.close) open.add(panel);
      return panel;
    },
    closeAll: () => {
      for (const panel of open) if (panel.open !== false) panel.close();
      open.clear();
    },
  };
}

// The figure view of a character's mage in its skin tone; `onBetter` hears
// when sharper art for it has arrived.
const figureOf = (figures, character, onBetter) => figureView(figures, mageOf(character)?.id, 0, toneOf(character), { onBetter });

// The reward look a character wears, when the screen can draw looks (it
// has the game files): {art, model, name}.
function wornLook(store, character) {
  const art = store ? lookArtOfWire(character?.look) : undefined;
  return art ? { art, model: lookModelOfWire(character.look), name: lookRegistry.byWire(character.look)?.name ?? '' } : undefined;
}

// Shows a slot's figure through `show` ({url, name, hd}): the worn look's
// portrait, or the mage's still image when there is no look or it cannot be
// drawn; the mage is shown again when sharper art arrives.
function slotFigure(store, figures, character, show) {
  // `settle`: show the placeholder when the mage has no figure either.
  const mage = (settle = false) => figureOf(figures, character, () => mage()).then((view) => {
    if (view) show(view);
    else if (settle) show({});
  });
  const look = wornLook(store, character);
  if (!look) return mage();
  return lookPortrait(store, character.class, look.model, look.art).then(
    (url) => (url ? show({ url, name: look.name }) : mage(true)),
    () => mage(true),
  );
}

// The plain card's body: a half-size preview of the character's class and
// look (or its mage's model), until the mage's still figure is there.
function cardBody(store, character) {
  if (!store) return undefined;
  const look = wornLook(store, character);
  const preview = new BodyPreview(store, { scale: 0.5, className: 'mw-card-preview' });
  const mage = look ? undefined : { id: mageOf(character)?.id, tone: toneOf(character) };
  preview.show(character.class, look ? look.model : character.model, character.name, look?.art, mage);
  return preview.el;
}

function enterWith(host, slots, slot) {
  remembered = slot;
  lastEntered = slot;
  const character = host.client.characters?.get(slot) ?? slots[slot];
  if (character) host.enter(slot, character);
}

// Reloads the Sanctum when an Arch Magus Arena event starts or ends.
function watchGodEvent(host, message) {
  host.onDispose(host.client.onGodEvent((now, before) => {
    if (eventRunning(now) !== eventRunning(before) && !host.stale()) host.showSanctum(message);
  }));
}

async function openPainted(host, message) {
  const { client } = host;
  const art = await screenArt('sanctum');
  if (host.stale()) return true;
  if (!art || !usableLayout(art.layout) || !Array.isArray(art.layout.slots) || art.layout.slots.length === 0) return false;
  const slots = await client.slots();
  if (host.stale()) return true;
  const figures = mageFigures();
  client.watchTavern(false);
  const ctx = actionContext(host, true);
  // The level lines follow the character updates; a changed level sync
  // shows the Sanctum again in case the server sent none.
  ctx.levelSyncClosed = ({ changed } = {}) => {
    if (changed && !host.stale()) host.showSanctum(message);
  };
  const store = host.gameFiles;
  const screen = await paintedSanctum({
    slots: slots.map((c) => {
      const d = slotDescriptor(c, client);
      // A worn look's figure stays hidden until its image is drawn.
      if (d && wornLook(store, c)) d.figurePending = true;
      return d;
    }),
    slotCount: SLOT_COUNT,
    selected: firstSelection(slots, remembered, lastEntered),
    message,
    enter: (slot) => enterWith(host, slots, slot),
    create: (slot) => host.create(slot),
    remove: async (slot, typed) => {
      const { name } = await client.deleteCharacter(slot, typed);
      forget(slot);
      host.showSanctum(T.deleted(name || slots[slot]?.name || ''));
    },
    signOut: () => host.signOut(T.signedOut),
    account: () => host.openers.account(client, { classic: true, signOut: () => host.signOut(T.signedOut) }),
    onSelect: (slot) => { remembered = slot; },
    settings: host.settings,
    actions: characterActions(ctx, 'painted'),
    chooseTitle: host.openers.titleChooser(client, host.gameFiles, () => client.characters.get(remembered)?.class ?? 0),
    hall: () => host.openers.hall(client),
    calendar: () => host.openers.calendar(),
    // The painted credits; their Licences plate opens the full credits.
    credits: () => host.openers.creditsScreen({ creditsLine: CREDITS_LINE, openLicence: () => host.openers.credits() }),
    guide: host.guide,
  });
  if (!screen) return false;
  // Shown again on news or an event, the Sanctum waits while the player's
  // hand is down: mounted under a press, it would take the click the
  // release makes. That click goes first and may have chosen another mage:
  // the Sanctum is then made on it.
  const held = await host.handFree();
  if (held || host.stale()) {
    screen.dispose();
    return host.stale() ? true : openPainted(host, message);
  }
  host.mount(screen, true);
  host.onDispose(ctx.closeAll);
  host.onDispose(host.openers.followSeasonLine(client, screen));
  host.onDispose(client.onCharacterUpdate(({ slot, character }) => {
    if (character) screen.setLevel(slot, character.level, character.realLevel);
  }));
  watchGodEvent(host, message);
  // A figure that cannot be had shows the slot's placeholder rather than
  // leave the slot waiting; the cause goes to the error reporter.
  figures.then((found) => {
    slots.forEach((character, slot) => {
      if (!character) return;
      const show = (view) => {
        if (!host.stale()) screen.setFigure(slot, view.url, view.name, view.hd);
      };
      slotFigure(store, found, character, show).catch((error) => {
        show({});
        host.report('sanctum figure', error);
      });
    });
  }, (error) => {
    slots.forEach((character, slot) => {
      if (character && !host.stale()) screen.setFigure(slot, undefined);
    });
    host.report('sanctum figures', error);
  });
  return true;
}

async function openPlain(host, message) {
  const { client } = host;
  const ctx = actionContext(host, false);
  ctx.levelSyncClosed = ({ changed } = {}) => {
    if (changed && !host.stale()) host.showSanctum(message);
  };
  const screen = await plainSanctum(message, {
    client,
    actions: characterActions(ctx, 'plain'),
    enter: (slot, character) => {
      remembered = slot;
      lastEntered = slot;
      host.enter(slot, client.characters?.get(slot) ?? character);
    },
    create: (slot) => host.create(slot),
    remove: (slot, character, opener) => ctx.keep(deleteCharacterDialog(client, {
      slot, name: character.name, discipline: classById(character.class)?.name ?? '', level: character.level,
    }, (name) => {
      forget(slot);
      host.showSanctum(T.deleted(name));
    }, opener)),
    signOut: () => host.signOut(T.loggedOut),
    account: () => host.openers.account(client, { signOut: () => host.signOut(T.loggedOut) }),
    figures: () => mageFigures(),
    figureOf,
    bodyOf: (character) => cardBody(host.gameFiles, character),
    report: host.report,
    configMenu: host.configMenu,
    topBarParts: host.topBarParts,
    openers: host.openers,
  });
  const held = await host.handFree();
  if (held || host.stale()) {
    screen.dispose();
    if (!host.stale()) await openPlain(host, message);
    return;
  }
  host.mount(screen, false);
  screen.start?.();
  host.onDispose(ctx.closeAll);
  watchGodEvent(host, message);
}

// Shows the Sanctum: painted unless the style is modern or its art is
// missing, else the plain list.
export async function openSanctum(host, message = '') {
  if (host.style !== 'modern' && (await openPainted(host, message))) return;
  if (host.stale()) return;
  await openPlain(host, message);
}

// Creates the character, then gives it the chosen look; the Sanctum follows
// with the looks' notes or why the look could not be set.
async function createMage(host, slot, name, cls, choice) {
  const clean = String(name ?? '').trim();
  const refusal = nameRefusal(clean);
  if (refusal) throw new Error(refusal);
  await host.client.createCharacter(slot, clean, cls, choice.model);
  let message;
  try {
    message = await choice.apply(host.client, slot);
  } catch (error) {
    message = creationTexts.defaultLook(clean, error?.message || String(error));
  }
  remembered = slot;
  host.showSanctum(message);
}

function creationOptions(host, slot) {
  const { client } = host;
  const rules = { maxLevel: client.maxLevel, statRules: client.statRules, castDelayMs: client.castDelayMs };
  const book = host.spellBook?.() ?? Promise.resolve(undefined);
  return {
    slot,
    client,
    rules,
    classes: classOffers(client, rules).map((c) => ({ ...c, lists: book.then((b) => classListsLine(c.id, b)).catch(() => '') })),
    plainLists: (cls) => book.then((b) => classListsLine(cls, b, true)).catch(() => ''),
    checkName: nameRefusal,
    create: (name, cls, choice) => createMage(host, slot, name, cls, choice),
    back: () => host.showSanctum(''),
    isAdmin: Boolean(client.isAdmin),
    unlockedMages: client.unlockedMages ?? [],
    figures: () => mageFigures(),
  };
}

// Opens character creation for a slot: painted unless the style is modern
// or its art is missing, else the plain form.
export async function openCreation(host, slot) {
  const options = creationOptions(host, slot);
  if (host.style !== 'modern') {
    const form = await paintedNewMage(options);
    if (host.stale()) {
      form?.dispose();
      return;
    }
    if (form) {
      host.mount(form, true);
      form.focus();
      return;
    }
  }
  const form = plainNewCharacter(slot, options);
  host.mount(form, false);
  form.focus();
}
