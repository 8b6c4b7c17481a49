// The painted title screen with its sign-in controls.
import { dom } from '../ui/dom.js';
import { screenArt, preloadImages } from '../services/screenArt.js';
import { Stage, StageControl, Plate, artImage, blankImage, styledText } from '../ui/stage.js';
import { control, rectOf, pointOf, modeSlots } from '../ui/layout.js';
import { stageKeys } from '../ui/stageKeys.js';
import { tagline } from '../../../engine/src/game/matches/ordersTable.js';
import { RIGHTS_NOTICE, LICENCES_LINE } from './signInTexts.js';
import { discordGlyph } from './discordGlyph.js';

const INK = '#292C31';
const MUTED = '#41566B';
const SAMPLE_TEXTS = new Set(['Mira', '••••••••••']);
const DISCORD_HIDDEN_TEXTS = new Set(['Welcome, mage', 'Account name', 'Password']);

const AT = {
  welcome: [181, 160],
  sub: [181, 180],
  discordButton: [56, 196, 250, 44],
  discordStatus: [181, 252],
  fine: [61, 318, 240, 22],
  tagline: [146, 450, 348, 26],
  notices: [8, 6, 154, 120],
  plaque: [356, 355, 248, 42],
  passwordHint: [60, 365],
  fallbackStatus: [60, 384],
};

function subLine(mode, name) {
  if (mode === 'password') return 'New name? Your account is made the first time you sign in.';
  if (mode === 'discord-in') return `Signed in with Discord as ${name || 'you'}.`;
  return 'Play with your Discord account.';
}

function readyText(mode) {
  if (mode === 'password') return 'Ready to sign in.';
  if (mode === 'discord-in') return 'Ready to enter.';
  return 'Ready to sign in with Discord.';
}

function cssUrl(url) {
  return `url("${String(url).replace(/["\\]/g, '\\$&')}")`;
}

function sameAnchor(item, at) {
  const a = pointOf(item?.anchor);
  return Boolean(a && at && Math.abs(a.x - at.x) <= 0.6 && Math.abs(a.y - at.y) <= 0.6);
}

export async function TitleScreen(options = {}) {
  // The sign-in card waits for this art: with the game server out of reach,
  // retries after a pause would only hold the plain card back.
  const art = await screenArt('title-signin', { retry: false });
  const layout = art?.layout;
  if (!layout || !Array.isArray(layout.controls) || layout.controls.length === 0) return null;
  await preloadImages([art.background?.url, art.backgroundWide?.url].filter(Boolean));
  const mode = options.mode || 'password';
  const discordMode = mode === 'discord' || mode === 'discord-in';
  const ui = options.ui || null;
  const stage = new Stage(art, 'mw-title');
  const disposers = [];

  // Layers.
  for (const layer of Array.isArray(layout.layers) ? layout.layers : []) {
    if (!layer || layer.kind === 'control') continue;
    const img = artImage(art, layer.file);
    if (!img) continue;
    if (String(layer.file).includes('tagline-strip')) {
      const strip = dom('div.mw-tagline-strip');
      Object.assign(strip.style, { borderStyle: 'solid', borderColor: 'transparent', borderWidth: '0', borderImage: `${cssUrl(img.url)} 0 fill / 0 stretch`, pointerEvents: 'none' });
      stage.put(strip, AT.tagline, layer.z ?? 10);
      continue;
    }
    const at = rectOf(layer.rect);
    stage.image(img, layer.z ?? 10, `mw-layer-${layer.kind}`, at ? [at[0], at[1]] : undefined);
  }

  // Layout texts.
  const statusAnchor = pointOf(layout.statusLine?.anchor);
  let status = null;
  for (const item of Array.isArray(layout.text) ? layout.text : []) {
    const text = String(item?.text ?? '');
    if (SAMPLE_TEXTS.has(text)) continue;
    if (!ui && text.startsWith('Interface')) continue;
    const atStatus = sameAnchor(item, statusAnchor);
    if (discordMode && (DISCORD_HIDDEN_TEXTS.has(text) || atStatus)) continue;
    if (text.startsWith('Three orders.')) {
      styledText(stage, item.anchor, item, tagline, { size: 10.5, align: 'mm', maxWidth: 312, className: 'mw-tagline' });
    } else if (atStatus) {
      status = styledText(stage, item.anchor, item, '', { className: 'mw-status-line' });
    } else {
      styledText(stage, item.anchor, item, text);
    }
  }

  const sub = subLine(mode, options.discordName);
  if (discordMode) {
    status = stage.text(AT.discordStatus, '', { size: 10, colour: INK, align: 'mt', maxWidth: 246, className: 'mw-status-line mw-status-wrap' });
    status.style.width = '246px';
  } else if (!status) {
    status = stage.text(AT.fallbackStatus, '', { size: 10, colour: INK });
  }
  status.setAttribute('role', 'status');
  const setStatus = (text, isError = false) => {
    status.textContent = String(text ?? '');
    status.classList.toggle('error', Boolean(isError));
    if (discordMode) status.style.fontSize = `${String(text ?? '').length > 150 ? 9 : 10}px`;
  };
  if (!ui && mode === 'password') stage.text(AT.passwordHint, sub, { size: 9, colour: MUTED, maxWidth: 240, className: 'mw-hint' });

  // Notices, the community plaque and the credit lines.
  const notices = typeof options.notices === 'function' ? options.notices() : options.notices;
  if (notices?.el) {
    stage.put(notices.el, AT.notices, 45);
    if (notices.dispose) disposers.push(notices.dispose);
  }
  const plaque = typeof options.plaque === 'function' ? options.plaque() : options.plaque;
  if (plaque) {
    plaque.classList?.add('mw-discord-cta');
    stage.put(plaque, AT.plaque, 45);
  }
  const credit = (y, text, size, cls) => stage.text([634, y], text, { size, align: 'rt', colour: MUTED, className: cls });
  if (options.credits) credit(6, options.credits, 7.5, 'mw-credits-line');
  credit(15, RIGHTS_NOTICE, 7.5, 'mw-credits-line mw-rights-line');
  credit(24, LICENCES_LINE, 7, 'mw-credits-line mw-rights-line');

  // Go: one at a time.
  let busy = false;
  let accountInput = null;
  let passwordInput = null;
  const go = async () => {
    if (mode === 'discord') {
      options.discord?.();
      return;
    }
    if (busy) return;
    busy = true;
    setStatus('Connecting…');
    try {
      if (mode === 'discord-in') {
        await options.discordEnter?.();
      } else {
        const name = (accountInput?.value || '').trim();
        if (!name) {
          setStatus('Type an account name.', true);
          accountInput?.focus();
          return;
        }
        await options.signIn?.(name, passwordInput?.value || '');
      }
    } catch (e) {
      setStatus(e?.message || String(e), true);
    } finally {
      busy = false;
    }
  };

  // Controls.
  const controls = {};
  const actions = {
    'sign-in': go,
    'create-account': go,
    discord: () => (mode === 'discord-in' ? options.discordSignOut?.() : options.discord?.()),
    help: () => options.guide?.(),
    news: () => options.whatsNew?.(),
    hall: () => options.hall?.(),
  };
  for (const id of Object.keys(actions)) {
    const spec = control(layout, id);
    if (spec) controls[id] = new StageControl(stage, spec, actions[id]);
  }
  if (controls['create-account']) {
    controls['create-account'].button.title = ui ? sub : 'Create account: type a new name and a password, then this (local accounts are made on first sign-in)';
  }
  if (controls['sign-in']) controls['sign-in'].button.title = options.goLabel || 'Sign in';

  // Inputs.
  for (const input of Array.isArray(layout.inputs) ? layout.inputs : []) {
    const spec = control(layout, input.controlId);
    const rest = spec ? stage.image(artImage(art, spec.states?.rest?.full), 30, 'mw-field') : null;
    const hover = spec ? stage.image(artImage(art, spec.states?.hover?.full), 30, 'mw-field') : null;
    if (hover) hover.style.display = 'none';
    const isAccount = input.id === 'account';
    const field = dom('input.mw-input', {
      type: input.type === 'password' ? 'password' : 'text',
      name: isAccount ? 'username' : 'password',
      autocomplete: isAccount ? 'username' : 'current-password',
      maxlength: isAccount ? '12' : '20',
      'aria-label': isAccount ? 'Account name' : 'Password',
      spellcheck: 'false',
    });
    field.addEventListener('focus', () => { if (hover) { hover.style.display = ''; if (rest) rest.style.display = 'none'; } });
    field.addEventListener('blur', () => { if (hover) { hover.style.display = 'none'; if (rest) rest.style.display = ''; } });
    field.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        e.preventDefault();
        go();
      }
    });
    stage.put(field, input.hitRect, 35);
    if (isAccount) {
      field.value = options.user || '';
      accountInput = field;
    } else {
      passwordInput = field;
    }
    if (discordMode) {
      field.disabled = true;
      field.style.display = 'none';
      if (rest) rest.style.display = 'none';
      if (hover) hover.style.display = 'none';
    }
  }

  // Interface choice.
  const classic = control(layout, 'interface-classic');
  const modern = control(layout, 'interface-modern');
  if (ui && classic && modern && Array.isArray(ui.styles)) {
    const slots = modeSlots(rectOf(classic.hitRect), rectOf(modern.hitRect), ui.styles.length);
    const plates = [];
    ui.styles.forEach((style, i) => {
      const plate = new Plate(art, stage.canvas, {
        spec: i === 0 ? classic : modern,
        kind: 'art',
        at: slots[i],
        label: style.label,
        size: 9.5,
        selected: style.id === ui.current,
        title: `${style.label}: ${style.tip}`,
        className: `mw-ui-mode mw-ui-mode-${style.id}`,
        onClick: () => {
          for (const p of plates) p.selected = p === plate;
          ui.set?.(style.id);
        },
      });
      plate.el.setAttribute('aria-label', `Interface: ${style.label}`);
      plates.push(plate);
    });
  }

  // Mode specifics.
  let hero = null;
  if (mode === 'password') {
    if (controls.discord) {
      controls.discord.disabled = true;
      controls.discord.button.title = 'Discord sign-in is off on this server';
    }
  } else {
    for (const id of ['create-account', 'sign-in', 'discord']) {
      if (!controls[id]) continue;
      controls[id].disabled = true;
      controls[id].visible = false;
    }
    stage.text(AT.welcome, 'Welcome, mage', { size: 17, colour: INK, align: 'mm', className: 'mw-title-text mw-discord-welcome' });
    stage.text(AT.sub, sub, { size: 9.5, colour: MUTED, align: 'mm', maxWidth: 246, className: 'mw-discord-sub' });
    hero = dom('button.mw-hero', { type: 'button', 'data-control': 'discord-hero' });
    const plates = { rest: blankImage(art, 'discord', 'rest'), hover: blankImage(art, 'discord', 'hover'), pressed: blankImage(art, 'discord', 'pressed') };
    for (const [state, img] of Object.entries(plates)) if (img) hero.style.setProperty(`--mw-hero-${state}`, cssUrl(img.url));
    if (!plates.rest) hero.classList.add('no-art');
    if (mode === 'discord-in') {
      hero.append(options.goLabel === 'Sign back in' ? 'Sign back in' : 'Enter');
      hero.title = `Enter as ${options.discordName || 'your Discord account'}`;
      hero.addEventListener('click', go);
      const out = dom('button.mw-text-btn', { type: 'button' }, 'Sign out of Discord');
      out.addEventListener('click', () => options.discordSignOut?.());
      stage.put(out, AT.fine, 50);
    } else {
      hero.append(discordGlyph(), 'Sign in with Discord');
      hero.title = 'Sign in with your Discord account';
      hero.addEventListener('click', () => options.discord?.());
      const fine = stage.text([AT.fine[0] + AT.fine[2] / 2, AT.fine[1]], 'We only read your Discord name and id. Chat is logged for moderation.',
        { size: 8, colour: MUTED, align: 'mt', maxWidth: AT.fine[2], className: 'mw-discord-fine' });
      fine.style.width = `${AT.fine[2]}px`;
    }
    stage.put(hero, AT.discordButton, 50);
  }

  // First status.
  if (options.message) setStatus(options.message, options.error !== false);
  else setStatus(readyText(mode));

  preloadImages(Array.isArray(art.urls) ? art.urls : []);
  disposers.push(stageKeys(stage, {}));

  return {
    el: stage.root,
    stage,
    setStatus,
    focus() {
      if (mode === 'password') (accountInput?.value ? passwordInput : accountInput)?.focus();
      else hero?.focus();
    },
    dispose() {
      for (const d of disposers.splice(0)) d?.();
      stage.dispose();
    },
  };
}

