// The settings screen's four categories of eight rows, built over a context
// of stores (see settingsContext.js). Nothing here touches the page.
import {
  actionRow, choiceRow, flagRow, twoPartRow,
} from './settingRows.js';
import {
  allyBarOptions, arenaFeedOptions, categories, combatFeedbackOptions, combatFeedbackValues, crosshairSizeOptions,
  featPopupOptions, graphicsOptions, guildNameOptions, hitTextOptions, hudSizeOptions, matchInfoOptions, mouseYOptions,
  onOff, rendererOptions, rowTexts as T, screamLimitOptions, screamOptions, sensitivities, sensitivityOptions,
  shownHidden, teamColourOptions, teamMarkOptions, touchOptions, ultCalloutOptions, voiceMarkOptions, voiceMarkValues,
  volumeOptions,
} from './settingsTable.js';

// ---- Display ----

function displayRows(ctx) {
  const styles = ctx.styles ?? [];
  const interfaceRow = choiceRow('interface', T.interface, styles.map((s) => ({ id: s.id, label: s.label, title: s.tip })),
    ctx.interfaceStyle, 'classic', { title: styles.map((s) => `${s.label}. ${s.tip}`).join('. ') });
  const hudSize = choiceRow('hud-size', T.hudSize, hudSizeOptions, {
    get: () => String(ctx.hudScale.get()),
    set: (id) => ctx.hudScale.set(Number(id)),
  }, '1', { title: T.hudSizeTitle });
  const hudStyle = choiceRow('hud-style', T.hudStyle, ctx.hudStyleOptions, ctx.hudStyle, 'glass', {
    title: ctx.hudStyleOptions.map((o) => `${o.label}: ${o.title}`).join('. '),
  });
  const colour = choiceRow('crosshair-colour', T.crosshairColour, ctx.crosshairColours, {
    get: () => ctx.crosshair.get().colour,
    set: (id) => ctx.crosshair.save({ colour: id }),
  }, 'team');
  const size = choiceRow('crosshair-size', T.crosshairSize, crosshairSizeOptions, {
    get: () => String(ctx.crosshair.get().size),
    set: (id) => ctx.crosshair.save({ size: Number(id) }),
  }, '1');
  const crosshair = twoPartRow('crosshair', T.crosshair, [colour, size], { preview: 'crosshair', title: ctx.crosshairTitle });
  const fullscreen = {
    id: 'fullscreen',
    label: T.fullscreen,
    title: ctx.fullscreen.title || T.fullscreenTitle,
    options: onOff,
    get: () => (ctx.fullscreen.on() ? 'on' : 'off'),
    set: (id) => {
      if ((id === 'on') !== ctx.fullscreen.on()) return ctx.fullscreen.toggle();
      return undefined;
    },
    disabled: () => !ctx.fullscreen.allowed(),
  };
  const matchMode = choiceRow('match-info-mode', T.matchInfoMode, matchInfoOptions, ctx.matchInfo, 'full:top');
  matchMode.reset = () => ctx.matchInfo.clear();
  const feed = choiceRow('arena-feed', T.arenaFeed, arenaFeedOptions, ctx.arenaFeed, 'off');
  const matchInfo = twoPartRow('match-info', T.matchInfo, [matchMode, feed]);
  const bodyDetail = choiceRow('body-detail', T.bodyDetail, ctx.bodyDetailOptions, ctx.bodyDetail, 'auto', { title: ctx.bodyDetailTitle });
  // The renderer and graphics rows need the renderer choice's store; until
  // one is given the row stays out of the screen.
  const renderer = ctx.renderer && ctx.graphics
    ? twoPartRow('renderer', T.renderer, [
      choiceRow('renderer-choice', T.rendererChoice, rendererOptions, ctx.renderer, 'auto'),
      choiceRow('graphics', T.graphics, graphicsOptions, ctx.graphics, 'enhanced'),
    ])
    : { ...actionRow('renderer', T.renderer, () => undefined), hidden: () => true };
  return [interfaceRow, hudSize, hudStyle, crosshair, fullscreen, matchInfo, bodyDetail, renderer];
}

// ---- Audio ----

// The stored volume (0..1) as the nearest ten per cent.
export function volumeId(value) {
  const n = Number(value);
  const pct = Number.isFinite(n) ? Math.round(Math.min(1, Math.max(0, n)) * 10) * 10 : 0;
  return String(pct);
}

function audioRows(ctx) {
  const audio = ctx.audio;
  const field = (name) => ({ get: () => audio.settings()[name], set: (v) => audio.set({ [name]: v }) });
  const volume = (id, label, name, fallback) => choiceRow(id, label, volumeOptions, {
    get: () => volumeId(audio.settings()[name]),
    set: (pct) => audio.set({ [name]: Number(pct) / 100 }),
  }, String(fallback * 100));
  const hitSound = flagRow('hit-sound-mode', T.hitSoundMode, ctx.hitSound, false);
  return [
    volume('master', T.master, 'master', 0.8),
    volume('effects', T.effects, 'effects', 0.8),
    volume('music', T.music, 'music', 0.7),
    flagRow('mute', T.mute, field('muted'), false),
    choiceRow('screams', T.screams, screamOptions, field('screams'), 'all'),
    choiceRow('scream-limit', T.screamLimit, screamLimitOptions, field('screamLimit'), 'auto'),
    flagRow('feat-sounds', T.featSounds, field('featSounds'), true, { title: T.featSoundsTitle }),
    twoPartRow('hit-sound', T.hitSound, [hitSound, voicePart(ctx.voice)]),
  ];
}

// The voice button, and once the server has said whether the player's voice
// mark shows, the mark with it.
export function voicePart(voice) {
  const withMark = () => voice.markKnown();
  return {
    id: 'voice-button',
    get label() {
      return withMark() ? T.voiceButtonMark : T.voiceButton;
    },
    get options() {
      return withMark() ? voiceMarkOptions : shownHidden;
    },
    get() {
      const button = !voice.buttonHidden();
      if (!withMark()) return button ? 'on' : 'off';
      const mark = voice.markShown();
      return Object.keys(voiceMarkValues).find((k) => voiceMarkValues[k][0] === button && voiceMarkValues[k][1] === mark);
    },
    set(id) {
      const pair = withMark() ? voiceMarkValues[id] : [id === 'on', undefined];
      if (!pair) return;
      if (pair[0] === voice.buttonHidden()) voice.setButtonHidden(!pair[0]);
      if (pair[1] !== undefined && pair[1] !== voice.markShown()) voice.setMarkShown(pair[1]);
    },
    reset() {
      if (voice.buttonHidden()) voice.setButtonHidden(false);
      if (withMark() && !voice.markShown()) voice.setMarkShown(true);
    },
  };
}

// ---- Controls ----

// The offered sensitivity nearest to a stored one (the earlier on a tie).
export function nearestSensitivity(value) {
  let best = sensitivities[0];
  for (const s of sensitivities) if (Math.abs(s - value) < Math.abs(best - value) - 1e-9) best = s;
  return best;
}

export function mouseYRow(ctx) {
  const { mouse, pitchLock } = ctx;
  const steepUsable = () => mouse.steep().usable;
  if (!pitchLock) {
    return flagRow('invert', T.invert, { get: () => mouse.settings().invertY, set: (on) => mouse.save({ invertY: on }) }, false);
  }
  return {
    id: 'mouse-y',
    label: T.mouseY,
    title: T.mouseYTitle,
    get options() {
      return steepUsable() ? mouseYOptions : mouseYOptions.filter((o) => !o.id.endsWith('-steep'));
    },
    get() {
      if (pitchLock.get()) return 'keys';
      const s = mouse.settings();
      return `${s.invertY ? 'inverted' : 'normal'}${s.steepLook && steepUsable() ? '-steep' : ''}`;
    },
    set(id) {
      if (id === 'keys') return pitchLock.set(true);
      const changes = { invertY: id.startsWith('inverted') };
      if (steepUsable()) changes.steepLook = id.endsWith('-steep');
      mouse.save(changes);
      return pitchLock.set(false);
    },
    reset() {
      mouse.save({ invertY: false, steepLook: false });
      pitchLock.reset();
    },
  };
}

function controlsRows(ctx) {
  const sensitivity = choiceRow('sensitivity', T.sensitivity, sensitivityOptions, {
    get: () => String(nearestSensitivity(ctx.mouse.settings().sensitivity)),
    set: (id) => ctx.mouse.save({ sensitivity: Number(id) }),
  }, '1');
  const layout = {
    id: 'key-layout',
    label: T.keyLayout,
    options: ctx.keyLayout.layouts.map((l) => ({ id: l.id, label: l.label, title: l.title })),
    choices: true,
    get: () => ctx.keyLayout.get(),
    set: (id) => ctx.keyLayout.choose(id),
  };
  const rows = [
    sensitivity,
    mouseYRow(ctx),
    layout,
    choiceRow('touch', T.touch, touchOptions, ctx.touch, 'auto', { title: T.touchTitle }),
    actionRow('keys', T.keys, () => ctx.controls(), { title: T.keysTitle }),
    actionRow('guide', T.guide, () => ctx.guide?.(), { disabled: () => !ctx.guide }),
    flagRow('confirm-leave', T.confirmLeave, ctx.confirmLeave, true, { title: T.confirmLeaveTitle }),
  ];
  rows.push(ctx.autocast
    ? flagRow('autocast', T.autocast, ctx.autocast, true, { title: ctx.autocastTip })
    : actionRow('tips-reset', 'Tips: start over', () => ctx.tips?.reset(), { hidden: () => !ctx.tips?.known() }));
  return rows;
}

// ---- Access ----

function accessRows(ctx) {
  const skins = flagRow('skins-mode', T.skinsMode, ctx.skins, true);
  const guildNames = ctx.guildNames
    ? choiceRow('guild-names', T.guildNames, guildNameOptions, ctx.guildNames, 'tag')
    : null;
  const skinsRow = guildNames
    ? twoPartRow('skins', T.skins, [skins, guildNames], { title: T.skinsTitle })
    : { ...skins, id: 'skins', label: T.skinsMode, title: T.skinsTitle };
  const fb = ctx.feedback;
  const combatMode = choiceRow('combat-feedback-mode', T.combatFeedbackMode, combatFeedbackOptions, {
    get: () => {
      const r = fb.read();
      return Object.keys(combatFeedbackValues).find((k) => combatFeedbackValues[k][0] === r.hitMarker && combatFeedbackValues[k][1] === r.killBanners);
    },
    set: (id) => {
      const [marker, banners] = combatFeedbackValues[id];
      fb.set('hitMarker', marker);
      fb.set('killBanners', banners);
    },
  }, 'both');
  const hitText = choiceRow('hit-text', T.hitText, hitTextOptions, {
    get: () => {
      const r = fb.read();
      return r.hitText ? r.hitTextSize : 'off';
    },
    set: (id) => {
      if (id !== 'off') fb.set('hitTextSize', id);
      fb.set('hitText', id !== 'off');
    },
  }, 'off');
  const team = ctx.teamLook;
  const tips = ctx.tips;
  return [
    skinsRow,
    choiceRow('feat-popups', T.featPopups, featPopupOptions, ctx.featPopups, 'default', { title: T.featPopupsTitle }),
    twoPartRow('dm-banner', T.dmBanner, [
      flagRow('dm-banner-mode', T.dmBannerMode, ctx.dmBanners, true),
      flagRow('cast-warnings', T.castWarnings, ctx.castWarnings, true, {}, shownHidden),
    ], { title: T.dmBannerTitle }),
    twoPartRow('combat-feedback', T.combatFeedback, [combatMode, hitText]),
    choiceRow('ult-callouts', T.ultCallouts, ultCalloutOptions, ctx.ultCallouts, 'all'),
    flagRow('tips', T.tips, {
      get: () => Boolean(tips?.serverOn() && tips.on()),
      set: (on) => tips?.set(on),
    }, true, {
      title: T.tipsTitle,
      hidden: () => !tips?.known(),
      disabled: () => !tips?.serverOn(),
    }),
    twoPartRow('team-colours', T.teamColours, [
      choiceRow('team-colours-mode', T.teamColoursMode, teamColourOptions, {
        get: () => team.get().mode,
        set: (id) => team.save({ mode: id }),
      }, 'normal'),
      choiceRow('team-marks', T.teamMarks, teamMarkOptions, {
        get: () => (team.get().marks ? 'on' : 'off'),
        set: (id) => team.save({ marks: id === 'on' }),
      }, 'on'),
    ]),
    choiceRow('ally-bars', T.allyBars, allyBarOptions, {
      get: () => team.get().allyBars,
      set: (id) => team.save({ allyBars: id }),
    }, 'votaries'),
  ];
}

export function InterfaceSettings(ctx) {
  const rows = { display: displayRows, audio: audioRows, controls: controlsRows, access: accessRows };
  return categories.map((c) => ({ id: c.id, label: c.label, rows: rows[c.id](ctx) }));
}
