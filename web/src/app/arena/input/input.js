// The arena controller's hands: keyboard, mouse with its pointer lock and
// wheel, the gamepad, the held touch keys, the look limit, the help panel and
// the resume button. `inputMethods` are installed on the `ArenaController`
// and read and write its state (`keys`, `touchKeys`, `binds`, `pad`, `yaw`,
// `pitch`, …); `bindInput` puts up every listener, each removed on stop.
//
// What a press does beyond moving the body belongs to the other parts of the
// controller, called outright through the methods its written interface
// lists (controllerPartsTable.js), and the admin panels' `panelOpen`
// through the `admin` part: `cast`, `fireUltimate`, `use`, `bias`,
// `toggleTorch` (casting), `minimap.key`, `showScoreboard`,
// `scrollScoreboard`, `boardShown`, `openChat`, `cycleChatTab`,
// `nextMatchInfo`, `nextRoster`, `closeOverlays`, `refreshHud`, `toast` and
// `logLine`; the character sheet's `toggleSheet` through the `sheet` part.

import { dom } from '../../ui/dom.js';
import { IS_DESKTOP, keyboardLockedCodes, leaveFullscreenHint } from '../../services/desktopBridge.js';
import { effectiveLookLimit, mouseLook, mouseSettings, onMouseSettings, setArenaLookLimit, arenaLookLimit } from '../../input/mouseLook.js';
import { padDeadZones } from '../../input/padDeadZones.js';
import { prefs } from '../../services/prefs.js';
import { UltimateEffect } from '../../../../engine/src/game/spells/ultimatesTable.js';
import { clampPitch } from '../../../../engine/src/render/column/columnRenderer.js';
import { InputRecovery } from './inputRecovery.js';
import { KeyLook } from './keyLook.js';
import {
  actionForCode, actionHeld, bindingText, keyBindings, keyLabel, lookRate, lookStep, onKeyBindings, onKeyLook, onPitchLock,
  pitchLocked, setPitchLock, slotKeyLabels,
} from '../../input/keyBindings.js';
import { padBindText, padBinds, padFamily, padFrame, padInvertY, onPadBinds, readGamepad } from '../../input/gamepad.js';
import {
  BASE_SLOT_COUNT, BOARD_PAGE, BOARD_SCROLL, FIRST_SLOTS, HELP_FADE_MS, HELP_ITEM, LOOK_ITEM, MOUSE_BUTTONS, PAD_BOARD,
  PAD_HELD, PAGE_KEYS, REPEAT_HELD, TOUCH_CODES, WHEEL_LINE_PX, helpTexts, inputTexts,
} from './inputTable.js';

// The server's fear status: the body runs along its heading.
const FEAR_STATUS = 3;
const LOOK_ACTIONS = ['lookUp', 'lookDown'];
const DEG = Math.PI / 180;

// ---- What the player's state does to input ----

export function frozenAtStart(client) {
  return Boolean(client?.startFrozen?.());
}

export function isConfused(client) {
  return Boolean(client?.ultEffect?.(UltimateEffect.Confused));
}

// The fear status of the own body when it has a heading to run along.
export function fearOf(client) {
  const fear = client?.status?.(client.arenaPlayerId, FEAR_STATUS);
  return fear && Number.isFinite(fear.heading) ? fear : undefined;
}

// ---- Help and pad texts ----

// The help panel as runs of text and key boxes ({text} or {key}).
export function helpParts(binds, slotCount = BASE_SLOT_COUNT) {
  const t = helpTexts;
  const parts = [];
  const text = (s) => parts.push({ text: s });
  const key = (action) => parts.push({ key: bindingText(binds, action) });
  const fixed = (code) => parts.push({ key: keyLabel(code) });
  const bound = (action) => (binds?.[action]?.length ?? 0) > 0;
  text(t.lead);
  ['forward', 'strafeLeft', 'back', 'strafeRight'].forEach(key);
  text(t.move);
  key('turnLeft');
  key('turnRight');
  text(t.turn);
  if (['lookUp', 'lookDown', 'lookCenter'].some(bound)) {
    key('lookUp');
    key('lookDown');
    text(t.look);
    key('lookCenter');
    text(t.lookAhead);
  }
  if (bound('pitchLock')) {
    key('pitchLock');
    text(t.pitchLock);
  }
  key('run');
  text(t.run);
  fixed('KeyR');
  text(t.runToggle);
  key('jump');
  text(t.jump);
  key('crouch');
  text(t.crouch);
  key('cast');
  text(t.cast);
  key('ultimate');
  text(t.ultimate);
  const slots = slotKeyLabels(binds);
  const slotKey = (i) => parts.push({ key: slots[i] || '-' });
  slotKey(0);
  text(t.slotsDash);
  slotKey(Math.min(FIRST_SLOTS, slotCount) - 1);
  text(t.spells);
  if (slotCount > FIRST_SLOTS) {
    text(t.memoryOpen);
    slotKey(12);
    if (slotCount >= 14) slotKey(13);
    text(t.memoryClose);
  }
  text(t.use);
  key('use');
  text(t.useText);
  key('bias');
  text(t.bias);
  key('torch');
  text(t.torch);
  key('scoreboard');
  text(t.scoreboard);
  fixed('KeyK');
  text(t.character);
  key('chat');
  text(t.chat);
  key('chatTab');
  text(t.chatTab);
  key('minimap');
  text(t.minimap);
  key('roster');
  text(t.roster);
  key('matchInfo');
  text(t.matchInfo);
  fixed('F1');
  text(t.settings);
  fixed('KeyM');
  text(t.mute);
  fixed('KeyV');
  text(t.view);
  fixed('KeyL');
  text(t.leave);
  fixed('KeyH');
  text(t.hide);
  return parts;
}

// The log line when a pad connects.
export function padConnectedText(id, binds) {
  const name = String(id ?? '').replace(/\s*\([^)]*\)/g, '').trim();
  const casts = binds?.cast?.length ? inputTexts.padCasts(padBindText(binds, 'cast', padFamily(id))) : inputTexts.padNoCast;
  return inputTexts.padConnected(name, casts);
}

function isEditable(el) {
  if (!el || typeof el.matches !== 'function') return false;
  return el.matches('input, textarea, select') || el.isContentEditable === true;
}

export function readLookProjection() {
  try {
    return globalThis.localStorage?.getItem(LOOK_ITEM) === 'retail';
  } catch {
    return false;
  }
}

function storeLookProjection(retail) {
  try {
    globalThis.localStorage?.setItem(LOOK_ITEM, retail ? 'retail' : 'shift');
  } catch {
    // the choice lasts for this page
  }
}

const clock = () => globalThis.performance.now();

// ---- The controller's input ----

export const inputMethods = {
  // The key look's turn this frame, in degrees, from the look keys held.
  lookKeys(now, dt) {
    return this.keyLook?.frame({ lookUp: this.held('lookUp'), lookDown: this.held('lookDown') }, now, this.lookSettings.rate, this.lookSettings.step, dt);
  },

  // Every listener of the arena's input, and the recovery watcher.
  bindInput() {
    const c = this;
    const canvas = this.view;
    this.binds = keyBindings();
    this.padBinds = padBinds();
    this.mouse = mouseSettings();
    this.keyLook = new KeyLook();
    this.lookSettings = { rate: lookRate(), step: lookStep() };
    this.pitchLock = pitchLocked();
    this.autoRun = false;
    this.pad = undefined;
    this.padPrev = undefined;
    this.padSeen = false;
    this.padBoard = false;
    this.padGated = false;
    this.everLocked = false;
    this.resumeFailed = false;
    this.selected ??= 0;

    const offs = [
      onKeyBindings((binds) => {
        c.binds = binds;
        c.keys.clear();
        c.renderHelp();
        c.hud.refreshHud(true);
      }),
      onPadBinds((binds) => {
        c.padBinds = binds;
      }),
      onMouseSettings((settings) => {
        c.mouse = settings;
      }),
      onKeyLook((settings) => {
        c.lookSettings = settings;
      }),
      onPitchLock((on) => {
        c.pitchLock = on;
      }),
    ];
    const on = (target, type, fn, options) => {
      target?.addEventListener(type, fn, options);
      offs.push(() => target?.removeEventListener(type, fn, options));
    };
    const locked = () => Boolean(canvas) && document.pointerLockElement === canvas;

    // Mouse.
    on(canvas, 'mousedown', (event) => {
      c.o.sounds?.unlock?.();
      if (c.admin.panelOpen()) return;
      if (!locked()) {
        if (!document.body.classList.contains('touch-play')) c.requestLock();
        return;
      }
      if (event.button < 0 || event.button >= MOUSE_BUTTONS) return;
      event.preventDefault();
      const code = `Mouse${event.button}`;
      c.press(actionForCode(c.binds, code), code, event.shiftKey);
    });
    on(window, 'mouseup', (event) => {
      if (!(event.button >= 0 && event.button < MOUSE_BUTTONS)) return;
      const code = `Mouse${event.button}`;
      const action = actionForCode(c.binds, code);
      if ((event.button === 3 || event.button === 4) && locked() && action) event.preventDefault();
      c.letGo(code);
    });
    on(window, 'contextmenu', (event) => {
      if (actionForCode(c.binds, 'Mouse2') && (locked() || event.target === canvas)) event.preventDefault();
    });
    on(document, 'pointerlockchange', () => {
      if (locked()) {
        c.everLocked = true;
        c.resumeFailed = false;
        return;
      }
      for (const code of [...c.keys]) if (code.startsWith('Mouse')) c.letGo(code);
    });
    on(document, 'pointerlockerror', () => {
      if (c.lockFromButton) c.resumeFailed = true;
    });
    on(window, 'mousemove', (event) => {
      if (!locked()) return;
      const turn = mouseLook(event.movementX || 0, event.movementY || 0, c.mouse, c.pitchLock);
      c.yaw += isConfused(c.o.client) ? -turn.yaw : turn.yaw;
      if (turn.pitch) c.lookBy(turn.pitch);
    });
    on(window, 'wheel', (event) => {
      if (c.match.scoreboardShown()) {
        c.match.scrollScoreboard(event.deltaY * (event.deltaMode === 1 ? WHEEL_LINE_PX : 1));
        return;
      }
      if (!locked() || !event.deltaY) return;
      c.stepSlot(event.deltaY > 0 ? 1 : -1);
      c.hud.refreshHud(true);
    }, { passive: true });

    // Keyboard.
    on(window, 'keydown', (event) => {
      if (event.code !== 'F1') return;
      event.preventDefault();
      if (c.admin.panelOpen()) return;
      event.stopPropagation();
      if (!event.repeat) c.toggleOptions();
    }, true);
    on(window, 'keydown', (event) => c.keyDown(event));
    on(window, 'keyup', (event) => c.letGo(event.code));

    // The pad.
    on(window, 'gamepadconnected', (event) => {
      const line = padConnectedText(event.gamepad?.id, c.padBinds);
      c.hud.logLine(line, { category: 'system' });
    });

    this.recovery = new InputRecovery({
      win: window,
      doc: document,
      canvas,
      held: () => c.keys,
      releaseAll: (reason) => c.releaseAll(reason),
      releaseKey: (code) => c.letGo(code),
      now: clock,
    });
    offs.push(() => c.recovery.dispose());

    buildHelp(this);
    buildResume(this);
    offs.push(() => setArenaLookLimit(undefined));
    this.cleanups.push(() => {
      for (const off of offs.splice(0)) off();
    });
  },

  // Asks for the pointer lock. A refusal only counts (as "click again")
  // when the resume button asked.
  requestLock(fromButton = false) {
    const canvas = this.view;
    if (!canvas?.requestPointerLock) return;
    this.lockFromButton = fromButton;
    const refused = () => {
      if (fromButton) this.resumeFailed = true;
    };
    try {
      canvas.requestPointerLock()?.catch?.(refused);
    } catch {
      refused();
    }
  },

  keyDown(event) {
    this.o.sounds?.unlock?.();
    const target = event.target;
    if (isEditable(target)) return;
    if (['Enter', 'NumpadEnter', 'Space'].includes(event.code) && target?.closest?.('.arena-menu, .hud-dock, .chat-head')) return;
    if (document.querySelector('.controls-panel.listening')) return;
    if (!event.repeat && this.warfrontHud?.key(event.code)) {
      event.preventDefault();
      return;
    }
    const code = event.code;
    const action = actionForCode(this.binds, code);
    if (action === 'chat') {
      event.preventDefault();
      this.press('chat', code, event.shiftKey);
      return;
    }
    if (action || PAGE_KEYS.includes(code)) event.preventDefault();
    if (action === 'scoreboard') {
      this.press('scoreboard', code, event.shiftKey);
      return;
    }
    if (this.match.scoreboardShown() && Object.hasOwn(BOARD_SCROLL, code)) {
      const page = Math.max(BOARD_PAGE.min, (this.boardHeight ?? 0) - BOARD_PAGE.less);
      const by = BOARD_SCROLL[code] ?? (code === 'PageUp' ? -page : page);
      this.match.scrollScoreboard(by);
      return;
    }
    if (action === 'chatTab' || action === 'roster' || action === 'matchInfo') {
      if (!event.repeat) this.press(action, code, event.shiftKey);
      return;
    }
    if (event.repeat) {
      if (REPEAT_HELD.includes(action)) this.keys.add(code);
      return;
    }
    this.press(action, code, event.shiftKey);
    this.fixedKey(code);
  },

  // What a fixed key does once its press went through.
  fixedKey(code) {
    switch (code) {
      case 'KeyR':
        this.autoRun = !this.autoRun;
        this.hud.toast(this.autoRun ? inputTexts.alwaysRun : inputTexts.walk);
        break;
      case 'KeyK':
        this.sheet.toggleSheet();
        break;
      case 'KeyH':
        this.setHelpShown(this.helpPanel?.classList.contains('faded') ?? false);
        break;
      case 'KeyL':
        this.askLeave();
        break;
      case 'KeyM':
        this.hud.toast(this.o.sounds?.settings?.muted ? inputTexts.soundOff : inputTexts.soundOn);
        break;
      case 'KeyV':
        this.toggleLookProjection();
        break;
      case 'Escape':
        this.closeMenu();
        this.closeOverlays();
        break;
      default:
        break;
    }
  },

  toggleLookProjection() {
    const retail = !readLookProjection();
    storeLookProjection(retail);
    this.perspective = retail;
    this.hud.toast(retail ? inputTexts.lookRetail : inputTexts.lookShift);
  },

  // A newly pressed action (or a code bound to none).
  press(action, code, shift) {
    switch (action) {
      case 'chat':
        this.keys.clear();
        if (document.pointerLockElement) document.exitPointerLock?.();
        this.hud.openChat();
        return;
      case 'scoreboard':
        if (code?.startsWith('Mouse')) this.keys.add(code);
        this.match.showScoreboard(true);
        return;
      case 'chatTab': {
        const tab = this.hud.cycleChatTab(shift);
        if (tab) this.hud.toast(inputTexts.chatTab(tab));
        return;
      }
      case 'matchInfo': {
        const mode = this.match.nextMatchInfo();
        if (mode) this.hud.toast(inputTexts.matchInfo(mode));
        return;
      }
      case 'roster': {
        const mode = this.match.nextRoster();
        if (mode) this.hud.toast(inputTexts.roster(mode));
        return;
      }
      default:
        break;
    }
    if (code) this.keys.add(code);
    const slot = /^slot(\d+)$/.exec(action ?? '');
    if (slot) {
      this.selectSlot(Number(slot[1]));
      return;
    }
    switch (action) {
      case 'cast':
        this.casting.cast(false);
        break;
      case 'ultimate':
        this.casting.fireUltimate();
        break;
      case 'use':
        this.casting.use();
        break;
      case 'bias':
        this.casting.bias();
        break;
      case 'minimap':
        this.minimap?.key(shift);
        break;
      case 'torch':
        this.casting.toggleTorch();
        break;
      case 'lookCenter':
        this.lookCenter();
        break;
      case 'lookUp':
      case 'lookDown':
        if (!this.admin.panelOpen()) this.keyLook.press(action, clock(), this.lookSettings.step);
        break;
      case 'pitchLock': {
        const lockedNow = setPitchLock(!this.pitchLock);
        this.pitchLock = lockedNow;
        this.hud.toast(lockedNow ? inputTexts.pitchLocked : inputTexts.pitchUnlocked);
        break;
      }
      default:
        break;
    }
  },

  // A code let go: the scoreboard hides with its key, a look glide ends.
  letGo(code) {
    this.keys.delete(code);
    const action = actionForCode(this.binds, code);
    if (action === 'scoreboard') this.match.showScoreboard(false);
    if (action) this.lookRelease(action);
  },

  slotCountNow() {
    return this.casting.castSlotCount();
  },

  selectSlot(index) {
    if (index >= this.slotCountNow()) return;
    this.selected = index;
    this.hud.refreshHud(true);
  },

  held(action) {
    if (this.admin.panelOpen()) return false;
    if (actionHeld(this.binds, action, this.keys)) return true;
    const touch = TOUCH_CODES[action];
    if (touch && this.touchKeys.has(touch)) return true;
    const flag = PAD_HELD[action];
    return Boolean(flag && this.pad?.[flag]);
  },

  // The movement input of this frame.
  input() {
    const client = this.o.client;
    if (frozenAtStart(client)) return { forward: false, back: false, left: false, right: false, fast: false, crouch: false };
    if (fearOf(client)) return { forward: true, back: false, left: false, right: false, fast: true, crouch: false };
    const left = this.held('strafeLeft');
    const right = this.held('strafeRight');
    const swap = isConfused(client);
    return {
      forward: this.held('forward'),
      back: this.held('back'),
      left: swap ? right : left,
      right: swap ? left : right,
      fast: this.held('run') !== Boolean(this.autoRun),
      crouch: this.held('crouch'),
    };
  },

  // The look limit in degrees: the arena's, as far as the steep look allows.
  lookDegrees() {
    setArenaLookLimit(this.o.client.rules?.lookPitchDeg);
    return effectiveLookLimit(arenaLookLimit(), this.mouse?.steepLook);
  },

  lookBy(radians) {
    this.pitch = clampPitch(this.pitch, radians, this.lookDegrees());
  },

  lookCenter() {
    this.keyLook.center(clock(), this.pitch / DEG);
  },

  lookRelease(action) {
    if (LOOK_ACTIONS.includes(action)) this.keyLook.release(action, clock(), this.lookSettings.rate);
  },

  // Everything held is let go (the recovery's reason is logged).
  releaseAll(reason) {
    const had = this.keys.size > 0 || this.keyLook?.busy;
    this.keys.clear();
    this.match.showScoreboard(false);
    for (const action of LOOK_ACTIONS) this.lookRelease(action);
    if (had && reason) console.info(inputTexts.released(reason));
  },

  // The next slot in the direction that holds a spell; one step when none.
  stepSlot(direction) {
    const n = this.slotCountNow();
    if (n <= 0) return;
    const bar = this.casting.syncBar();
    const from = Math.min(this.selected ?? 0, n - 1);
    for (let i = 1; i <= n; i++) {
      const at = (((from + direction * i) % n) + n) % n;
      if (bar[at]) {
        this.selected = at;
        return;
      }
    }
    this.selected = (((from + direction) % n) + n) % n;
  },

  // One gamepad reading per frame.
  pollPad(dt) {
    const read = readGamepad();
    if (!read) {
      this.pad = undefined;
      this.padPrev = undefined;
      return;
    }
    const gated = this.admin.panelOpen() || Boolean(document.querySelector('.controls-panel'));
    this.padGated = gated;
    const frame = padFrame(
      read.state, gated ? read.state : this.padPrev, dt, this.mouse.sensitivity, padInvertY(this.mouse.invertY), this.padBinds,
      padDeadZones(),
    );
    this.padPrev = read.state;
    if (gated) {
      this.pad = undefined;
      if (this.padBoard) {
        this.padBoard = false;
        this.match.showScoreboard(false);
      }
      return;
    }
    if (!this.padSeen && !frame.active) return;
    this.padSeen = true;
    this.pad = frame;
    if (this.padBoard) {
      const v = read.state.axes[PAD_BOARD.axis] ?? 0;
      if (Math.abs(v) > PAD_BOARD.beyond) this.match.scrollScoreboard(v * PAD_BOARD.pxPerS * dt);
    } else if (!this.resultsShown) {
      this.yaw += isConfused(this.o.client) ? -frame.yaw : frame.yaw;
      if (frame.pitch) this.lookBy(frame.pitch);
    }
    this.padActs(frame);
  },

  padActs(frame) {
    if (frame.cast) this.casting.cast(false);
    if (frame.ultimate) this.casting.fireUltimate();
    if (frame.lookCenter) this.lookCenter();
    if (frame.use) this.casting.use();
    if (frame.bias) this.casting.bias();
    if (frame.nextSlot || frame.prevSlot) {
      this.stepSlot(frame.nextSlot ? 1 : -1);
      this.hud.refreshHud(true);
    }
    if (frame.slot !== undefined) this.selectSlot(frame.slot);
    if (frame.autoRun) {
      this.autoRun = !this.autoRun;
      this.hud.toast(this.autoRun ? inputTexts.alwaysRun : inputTexts.padWalk);
    }
    if (frame.torch) this.casting.toggleTorch();
    if (frame.minimap) this.minimap?.key(false);
    if (frame.view) this.toggleLookProjection();
    if (frame.menu) this.configButton?.click();
    if (frame.scoreboard !== this.padBoard) {
      this.padBoard = frame.scoreboard;
      this.match.showScoreboard(frame.scoreboard);
    }
  },

  // ---- The help panel ----

  renderHelp() {
    const panel = this.helpPanel;
    if (!panel) return;
    const runs = helpParts(this.binds, this.slotCountNow()).map((p) => (p.key !== undefined ? dom('kbd.help-key', null, p.key) : p.text));
    panel.replaceChildren(dom('p.help-keys', null, runs), dom('p.help-note', null, helpTexts.note));
  },

  // Shows or fades the help panel and remembers the choice.
  setHelpShown(shown) {
    clearTimeout(this.helpFadeTimer);
    this.helpPanel?.classList.toggle('faded', !shown);
    prefs.set(HELP_ITEM, shown ? '1' : '0');
  },

  // ---- The resume button ----

  syncResume() {
    const button = this.resumeButton;
    if (!button) return;
    const canvas = this.view;
    let show = this.running && !this.admin.panelOpen() && !this.menuOpen && this.everLocked && Boolean(canvas);
    show &&= document.pointerLockElement !== canvas && !document.body.classList.contains('touch-play');
    show &&= !isEditable(document.activeElement);
    if (show) {
      const box = canvas.getBoundingClientRect();
      const at = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      show = at === canvas || at === button || button.contains(at);
    }
    if (show) {
      const text = this.resumeFailed ? inputTexts.resumeAgain : inputTexts.resume;
      const hint = document.fullscreenElement && (IS_DESKTOP || keyboardLockedCodes().includes('Escape')) ? leaveFullscreenHint : '';
      if (button.dataset.text !== `${text}|${hint}`) {
        button.dataset.text = `${text}|${hint}`;
        button.replaceChildren(dom('span.resume-text', null, text), hint ? dom('span.resume-hint', null, hint) : null);
      }
    }
    if (button.hidden === show) button.hidden = !show;
  },
};

function buildHelp(c) {
  const panel = dom('div.arena-help', { role: 'note' });
  c.helpPanel = panel;
  c.root?.appendChild(panel);
  c.renderHelp();
  const stored = prefs.get(HELP_ITEM);
  const touch = document.body.classList.contains('touch-play');
  if (stored === '0' || touch) panel.classList.add('faded');
  else if (stored === '') {
    c.helpFadeTimer = setTimeout(() => panel.classList.add('faded'), HELP_FADE_MS);
  }
  c.cleanups.push(() => {
    clearTimeout(c.helpFadeTimer);
    panel.remove();
  });
}

function buildResume(c) {
  const button = dom('button.resume-lock', { type: 'button', hidden: true });
  button.addEventListener('mousedown', (event) => {
    event.preventDefault();
    event.stopPropagation();
    c.o.sounds?.unlock?.();
    c.requestLock(true);
  });
  button.addEventListener('click', (event) => event.stopPropagation());
  c.resumeButton = button;
  c.root?.appendChild(button);
  c.cleanups.push(() => button.remove());
}
