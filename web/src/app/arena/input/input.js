// The arena's hands: keyboard, mouse with its pointer lock and wheel, the
// gamepad, the look limit, the help panel and the resume button. A part of
// its own, `ArenaInput` (the controller's `controls`), with its own state:
// the held codes, the bindings and the mouse and look settings as they
// change, the key look, the pad's reading, always-run, the pointer lock's
// story (once held, a refusal from the resume button). `bindInput` puts up
// every listener and `dispose` takes them down.
//
// It reaches the rest of the arena only through its ports:
//
//   client, sounds        the match's client (confusion, fear, the frozen
//                         start, the look limit's rules) and the arena's
//                         sounds (unlocked on a press; muted), or null
//   view, root            the arena's canvas (or null) and its page root
//   pose                  the own view, which the controller owns: {yaw, pitch}
//   selected(), select(i) the spell bar's selected slot, which casting reads
//   slotCount(), barKeys() the readied slot count (or nothing yet) and the bar
//   touchKeys()           the codes the touch controls hold
//   panelOpen(), menuOpen(), running(), resultsShown()   what takes the input
//   boardShown(), boardHeight(), showScoreboard(on), scrollScoreboard(px)
//                         the match's scoreboard
//   nextMatchInfo(), nextRoster()   the match's info and list layouts
//   warfrontKey(code)     the Warfront spawn picker's key, true when it took it
//   refreshHud() (drawn again at once), toast(text), logLine(text, how), openChat(),
//   cycleChatTab(back)    the HUD
//   cast(tapped), fireUltimate(), use(), bias(), toggleTorch()   casting
//   minimapKey(shift)     the minimap's key
//   toggleSheet()         the character sheet
//   askLeave(), closeMenu(), closeOverlays(), toggleOptions(), openConfig()
//                         the controller's menu, the overlays and the Config panel
//
// Besides what the arena's movement reads (`input`, `held`, `lookKeys`,
// `lookBy`), it offers `selectSlot`, `toggleLookProjection` and its state
// (`lookProjection`, `alwaysRun`, `helpPanel`), `clearKeys`, `requestLock`
// and, each frame, `pollPad`, `pollRecovery` and `syncResume`.

import { dom } from '../../ui/dom.js';
import { IS_DESKTOP, keyboardLockedCodes, leaveFullscreenHint } from '../../services/desktopBridge.js';
import { effectiveLookLimit, mouseLook, mouseSettings, onMouseSettings, setArenaLookLimit, arenaLookLimit } from '../../input/mouseLook.js';
import { padDeadZones } from '../../input/padDeadZones.js';
import { prefs } from '../../services/prefs.js';
import { UltimateEffect } from '../../../../engine/src/game/spells/ultimatesTable.js';
import { clampPitch } from '../../../../engine/src/render/column/columnRenderer.js';
import { InputRecovery } from './inputRecovery.js';
import { KeyLook } from './keyLook.js';
import { takePorts } from '../../ui/ports.js';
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

// ---- The arena's input ----

export class ArenaInput {
  static PORTS = Object.freeze([
    'client', 'sounds', 'view', 'root', 'pose', 'selected', 'select', 'slotCount', 'barKeys', 'touchKeys', 'panelOpen', 'menuOpen',
    'running', 'resultsShown', 'boardShown', 'boardHeight', 'showScoreboard', 'scrollScoreboard', 'nextMatchInfo', 'nextRoster',
    'warfrontKey', 'refreshHud', 'toast', 'logLine', 'openChat', 'cycleChatTab', 'cast', 'fireUltimate', 'use', 'bias', 'toggleTorch',
    'minimapKey', 'toggleSheet', 'askLeave', 'closeMenu', 'closeOverlays', 'toggleOptions', 'openConfig',
  ]);

  #p;
  #offs = [];
  #perspective = readLookProjection();
  #helpPanel = undefined;
  #helpFadeTimer = undefined;
  #resumeButton = undefined;
  #recovery = undefined;
  keys = new Set();
  binds = keyBindings();
  padBinds = padBinds();
  mouse = mouseSettings();
  keyLook = new KeyLook();
  lookSettings = { rate: lookRate(), step: lookStep() };
  pitchLock = pitchLocked();
  autoRun = false;
  pad = undefined;
  padPrev = undefined;
  padSeen = false;
  padBoard = false;
  padGated = false;
  everLocked = false;
  resumeFailed = false;
  lockFromButton = false;

  constructor(ports) {
    this.#p = takePorts('ArenaInput', ports, ArenaInput.PORTS);
  }

  // The key look's turn this frame, in degrees, from the look keys held.
  lookKeys(now, dt) {
    return this.keyLook.frame({ lookUp: this.held('lookUp'), lookDown: this.held('lookDown') }, now, this.lookSettings.rate, this.lookSettings.step, dt);
  }

  // Every listener of the arena's input, the recovery watcher, the help
  // panel and the resume button; `dispose` undoes them.
  bindInput() {
    const p = this.#p;
    const canvas = p.view;
    const offs = this.#offs;
    offs.push(
      onKeyBindings((binds) => {
        this.binds = binds;
        this.keys.clear();
        this.renderHelp();
        p.refreshHud();
      }),
      onPadBinds((binds) => {
        this.padBinds = binds;
      }),
      onMouseSettings((settings) => {
        this.mouse = settings;
      }),
      onKeyLook((settings) => {
        this.lookSettings = settings;
      }),
      onPitchLock((on) => {
        this.pitchLock = on;
      }),
    );
    const on = (target, type, fn, options) => {
      target?.addEventListener(type, fn, options);
      offs.push(() => target?.removeEventListener(type, fn, options));
    };
    const locked = () => Boolean(canvas) && document.pointerLockElement === canvas;

    // Mouse.
    on(canvas, 'mousedown', (event) => {
      p.sounds?.unlock?.();
      if (p.panelOpen()) return;
      if (!locked()) {
        if (!document.body.classList.contains('touch-play')) this.requestLock();
        return;
      }
      if (event.button < 0 || event.button >= MOUSE_BUTTONS) return;
      event.preventDefault();
      const code = `Mouse${event.button}`;
      this.press(actionForCode(this.binds, code), code, event.shiftKey);
    });
    on(window, 'mouseup', (event) => {
      if (!(event.button >= 0 && event.button < MOUSE_BUTTONS)) return;
      const code = `Mouse${event.button}`;
      const action = actionForCode(this.binds, code);
      if ((event.button === 3 || event.button === 4) && locked() && action) event.preventDefault();
      this.letGo(code);
    });
    on(window, 'contextmenu', (event) => {
      if (actionForCode(this.binds, 'Mouse2') && (locked() || event.target === canvas)) event.preventDefault();
    });
    on(document, 'pointerlockchange', () => {
      if (locked()) {
        this.everLocked = true;
        this.resumeFailed = false;
        return;
      }
      for (const code of [...this.keys]) if (code.startsWith('Mouse')) this.letGo(code);
    });
    on(document, 'pointerlockerror', () => {
      if (this.lockFromButton) this.resumeFailed = true;
    });
    on(window, 'mousemove', (event) => {
      if (!locked()) return;
      const turn = mouseLook(event.movementX || 0, event.movementY || 0, this.mouse, this.pitchLock);
      p.pose.yaw += isConfused(p.client) ? -turn.yaw : turn.yaw;
      if (turn.pitch) this.lookBy(turn.pitch);
    });
    on(window, 'wheel', (event) => {
      if (p.boardShown()) {
        p.scrollScoreboard(event.deltaY * (event.deltaMode === 1 ? WHEEL_LINE_PX : 1));
        return;
      }
      if (!locked() || !event.deltaY) return;
      this.stepSlot(event.deltaY > 0 ? 1 : -1);
      p.refreshHud();
    }, { passive: true });

    // Keyboard.
    on(window, 'keydown', (event) => {
      if (event.code !== 'F1') return;
      event.preventDefault();
      if (p.panelOpen()) return;
      event.stopPropagation();
      if (!event.repeat) p.toggleOptions();
    }, true);
    on(window, 'keydown', (event) => this.keyDown(event));
    on(window, 'keyup', (event) => this.letGo(event.code));

    // The pad.
    on(window, 'gamepadconnected', (event) => {
      p.logLine(padConnectedText(event.gamepad?.id, this.padBinds), { category: 'system' });
    });

    this.#recovery = new InputRecovery({
      win: window,
      doc: document,
      canvas,
      held: () => this.keys,
      releaseAll: (reason) => this.releaseAll(reason),
      releaseKey: (code) => this.letGo(code),
      now: clock,
    });
    offs.push(() => this.#recovery.dispose());

    this.#buildHelp();
    this.#buildResume();
    offs.push(() => setArenaLookLimit(undefined));
  }

  dispose() {
    for (const off of this.#offs.splice(0)) off();
  }

  // The recovery watcher's look at what is held, once a frame.
  pollRecovery(now) {
    this.#recovery?.poll(now);
  }

  // Asks for the pointer lock. A refusal only counts (as "click again")
  // when the resume button asked.
  requestLock(fromButton = false) {
    const canvas = this.#p.view;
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
  }

  keyDown(event) {
    const p = this.#p;
    p.sounds?.unlock?.();
    const target = event.target;
    if (isEditable(target)) return;
    if (['Enter', 'NumpadEnter', 'Space'].includes(event.code) && target?.closest?.('.arena-menu, .hud-dock, .chat-head')) return;
    if (document.querySelector('.controls-panel.listening')) return;
    if (!event.repeat && p.warfrontKey(event.code)) {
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
    if (p.boardShown() && Object.hasOwn(BOARD_SCROLL, code)) {
      const page = Math.max(BOARD_PAGE.min, (p.boardHeight() ?? 0) - BOARD_PAGE.less);
      const by = BOARD_SCROLL[code] ?? (code === 'PageUp' ? -page : page);
      p.scrollScoreboard(by);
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
  }

  // What a fixed key does once its press went through.
  fixedKey(code) {
    const p = this.#p;
    switch (code) {
      case 'KeyR':
        this.autoRun = !this.autoRun;
        p.toast(this.autoRun ? inputTexts.alwaysRun : inputTexts.walk);
        break;
      case 'KeyK':
        p.toggleSheet();
        break;
      case 'KeyH':
        this.setHelpShown(this.#helpPanel?.classList.contains('faded') ?? false);
        break;
      case 'KeyL':
        p.askLeave();
        break;
      case 'KeyM':
        p.toast(p.sounds?.settings?.muted ? inputTexts.soundOff : inputTexts.soundOn);
        break;
      case 'KeyV':
        this.toggleLookProjection();
        break;
      case 'Escape':
        p.closeMenu();
        p.closeOverlays();
        break;
      default:
        break;
    }
  }

  toggleLookProjection() {
    const retail = !readLookProjection();
    storeLookProjection(retail);
    this.#perspective = retail;
    this.#p.toast(retail ? inputTexts.lookRetail : inputTexts.lookShift);
  }

  // Whether the look is in true perspective (the retail projection) rather
  // than the horizon shift.
  lookProjection() {
    return this.#perspective;
  }

  // Whether always-run is on (R, or the pad's button).
  alwaysRun() {
    return this.autoRun;
  }

  // Nothing of the keyboard or the mouse stays held (a panel or the chat
  // takes the input).
  clearKeys() {
    this.keys.clear();
  }

  // A newly pressed action (or a code bound to none).
  press(action, code, shift) {
    const p = this.#p;
    switch (action) {
      case 'chat':
        this.keys.clear();
        if (document.pointerLockElement) document.exitPointerLock?.();
        p.openChat();
        return;
      case 'scoreboard':
        if (code?.startsWith('Mouse')) this.keys.add(code);
        p.showScoreboard(true);
        return;
      case 'chatTab': {
        const tab = p.cycleChatTab(shift);
        if (tab) p.toast(inputTexts.chatTab(tab));
        return;
      }
      case 'matchInfo': {
        const mode = p.nextMatchInfo();
        if (mode) p.toast(inputTexts.matchInfo(mode));
        return;
      }
      case 'roster': {
        const mode = p.nextRoster();
        if (mode) p.toast(inputTexts.roster(mode));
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
        p.cast(false);
        break;
      case 'ultimate':
        p.fireUltimate();
        break;
      case 'use':
        p.use();
        break;
      case 'bias':
        p.bias();
        break;
      case 'minimap':
        p.minimapKey(shift);
        break;
      case 'torch':
        p.toggleTorch();
        break;
      case 'lookCenter':
        this.lookCenter();
        break;
      case 'lookUp':
      case 'lookDown':
        if (!p.panelOpen()) this.keyLook.press(action, clock(), this.lookSettings.step);
        break;
      case 'pitchLock': {
        const lockedNow = setPitchLock(!this.pitchLock);
        this.pitchLock = lockedNow;
        p.toast(lockedNow ? inputTexts.pitchLocked : inputTexts.pitchUnlocked);
        break;
      }
      default:
        break;
    }
  }

  // A code let go: the scoreboard hides with its key, a look glide ends.
  letGo(code) {
    this.keys.delete(code);
    const action = actionForCode(this.binds, code);
    if (action === 'scoreboard') this.#p.showScoreboard(false);
    if (action) this.lookRelease(action);
  }

  slotCountNow() {
    return this.#p.slotCount() ?? BASE_SLOT_COUNT;
  }

  selectSlot(index) {
    if (index >= this.slotCountNow()) return;
    this.#p.select(index);
    this.#p.refreshHud();
  }

  held(action) {
    if (this.#p.panelOpen()) return false;
    if (actionHeld(this.binds, action, this.keys)) return true;
    const touch = TOUCH_CODES[action];
    if (touch && this.#p.touchKeys().has(touch)) return true;
    const flag = PAD_HELD[action];
    return Boolean(flag && this.pad?.[flag]);
  }

  // The movement input of this frame.
  input() {
    const client = this.#p.client;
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
  }

  // The look limit in degrees: the arena's, as far as the steep look allows.
  lookDegrees() {
    setArenaLookLimit(this.#p.client.rules?.lookPitchDeg);
    return effectiveLookLimit(arenaLookLimit(), this.mouse?.steepLook);
  }

  lookBy(radians) {
    const pose = this.#p.pose;
    pose.pitch = clampPitch(pose.pitch, radians, this.lookDegrees());
  }

  lookCenter() {
    this.keyLook.center(clock(), this.#p.pose.pitch / DEG);
  }

  lookRelease(action) {
    if (LOOK_ACTIONS.includes(action)) this.keyLook.release(action, clock(), this.lookSettings.rate);
  }

  // Everything held is let go (the recovery's reason is logged).
  releaseAll(reason) {
    const had = this.keys.size > 0 || this.keyLook.busy;
    this.keys.clear();
    this.#p.showScoreboard(false);
    for (const action of LOOK_ACTIONS) this.lookRelease(action);
    if (had && reason) console.info(inputTexts.released(reason));
  }

  // The next slot in the direction that holds a spell; one step when none.
  stepSlot(direction) {
    const n = this.slotCountNow();
    if (n <= 0) return;
    const bar = this.#p.barKeys() ?? [];
    const from = Math.min(this.#p.selected() ?? 0, n - 1);
    for (let i = 1; i <= n; i++) {
      const at = (((from + direction * i) % n) + n) % n;
      if (bar[at]) {
        this.#p.select(at);
        return;
      }
    }
    this.#p.select((((from + direction) % n) + n) % n);
  }

  // One gamepad reading per frame.
  pollPad(dt) {
    const p = this.#p;
    const read = readGamepad();
    if (!read) {
      this.pad = undefined;
      this.padPrev = undefined;
      return;
    }
    const gated = p.panelOpen() || Boolean(document.querySelector('.controls-panel'));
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
        p.showScoreboard(false);
      }
      return;
    }
    if (!this.padSeen && !frame.active) return;
    this.padSeen = true;
    this.pad = frame;
    if (this.padBoard) {
      const v = read.state.axes[PAD_BOARD.axis] ?? 0;
      if (Math.abs(v) > PAD_BOARD.beyond) p.scrollScoreboard(v * PAD_BOARD.pxPerS * dt);
    } else if (!p.resultsShown()) {
      p.pose.yaw += isConfused(p.client) ? -frame.yaw : frame.yaw;
      if (frame.pitch) this.lookBy(frame.pitch);
    }
    this.padActs(frame);
  }

  padActs(frame) {
    const p = this.#p;
    if (frame.cast) p.cast(false);
    if (frame.ultimate) p.fireUltimate();
    if (frame.lookCenter) this.lookCenter();
    if (frame.use) p.use();
    if (frame.bias) p.bias();
    if (frame.nextSlot || frame.prevSlot) {
      this.stepSlot(frame.nextSlot ? 1 : -1);
      p.refreshHud();
    }
    if (frame.slot !== undefined) this.selectSlot(frame.slot);
    if (frame.autoRun) {
      this.autoRun = !this.autoRun;
      p.toast(this.autoRun ? inputTexts.alwaysRun : inputTexts.padWalk);
    }
    if (frame.torch) p.toggleTorch();
    if (frame.minimap) p.minimapKey(false);
    if (frame.view) this.toggleLookProjection();
    if (frame.menu) p.openConfig();
    if (frame.scoreboard !== this.padBoard) {
      this.padBoard = frame.scoreboard;
      p.showScoreboard(frame.scoreboard);
    }
  }

  // ---- The help panel ----

  helpPanel() {
    return this.#helpPanel;
  }

  renderHelp() {
    const panel = this.#helpPanel;
    if (!panel) return;
    const runs = helpParts(this.binds, this.slotCountNow()).map((p) => (p.key !== undefined ? dom('kbd.help-key', null, p.key) : p.text));
    panel.replaceChildren(dom('p.help-keys', null, runs), dom('p.help-note', null, helpTexts.note));
  }

  // Shows or fades the help panel and remembers the choice.
  setHelpShown(shown) {
    clearTimeout(this.#helpFadeTimer);
    this.#helpPanel?.classList.toggle('faded', !shown);
    prefs.set(HELP_ITEM, shown ? '1' : '0');
  }

  #buildHelp() {
    const panel = dom('div.arena-help', { role: 'note' });
    this.#helpPanel = panel;
    this.#p.root?.appendChild(panel);
    this.renderHelp();
    const stored = prefs.get(HELP_ITEM);
    const touch = document.body.classList.contains('touch-play');
    if (stored === '0' || touch) panel.classList.add('faded');
    else if (stored === '') {
      this.#helpFadeTimer = setTimeout(() => panel.classList.add('faded'), HELP_FADE_MS);
    }
    this.#offs.push(() => {
      clearTimeout(this.#helpFadeTimer);
      panel.remove();
    });
  }

  // ---- The resume button ----

  syncResume() {
    const p = this.#p;
    const button = this.#resumeButton;
    if (!button) return;
    const canvas = p.view;
    let show = p.running() && !p.panelOpen() && !p.menuOpen() && this.everLocked && Boolean(canvas);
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
  }

  #buildResume() {
    const button = dom('button.resume-lock', { type: 'button', hidden: true });
    button.addEventListener('mousedown', (event) => {
      event.preventDefault();
      event.stopPropagation();
      this.#p.sounds?.unlock?.();
      this.requestLock(true);
    });
    button.addEventListener('click', (event) => event.stopPropagation());
    this.#resumeButton = button;
    this.#p.root?.appendChild(button);
    this.#offs.push(() => button.remove());
  }

  // The debug view's entries of the input.
  inputDebugEntries() {
    const input = this;
    return {
      get held() { return [...input.keys]; },
      get keys() { return [...input.keys]; },
      get bindings() { return input.binds; },
      get input() { return input.input(); },
    };
  }
}
