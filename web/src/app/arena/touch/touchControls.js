// The on-screen controls of touch play: a move stick under the left thumb,
// a look zone under the right, and the buttons. They only turn touches
// into the keyboard's codes (merged into the arena's touch keys once a
// frame) and drags into turns through the `look` hook.
//
// Hooks: cast, use, ultimate, bias, chat, board (open), menu () → [{label,
// run}], touched, look (yaw, pitch), assist (), sensitivity (): its ports,
// every one handed in when the controls are made.
import { dom, setHidden } from '../../ui/dom.js';
import { takePorts } from '../../ui/ports.js';
import { renderUltimateIcon } from '../../ui/ultimateIcons.js';
import { BOARD_TAP, ULT_ICON_MONO, ULT_ICON_PX, touchButtons, touchTexts as T } from '../../input/touchTable.js';
import { knobOffset, lookTurn, mergeTouchCodes, stickDirections } from './touchRules.js';

export class TouchControls {
  static PORTS = Object.freeze(['cast', 'use', 'ultimate', 'bias', 'chat', 'board', 'menu', 'touched', 'look', 'assist', 'sensitivity']);

  #hooks;
  held = new Set();
  added = new Set();
  #resets = [];
  #cleanups = [];
  boardOn = false;
  visible = false;
  #ultLook;

  constructor(hooks) {
    this.#hooks = takePorts('The touch controls', hooks, TouchControls.PORTS);
    this.knob = dom('div.tc-knob');
    this.stick = dom('div.tc-stick', { hidden: true }, this.knob);
    this.moveZone = dom('div.tc-zone.tc-move', null, this.stick);
    this.lookZone = dom('div.tc-zone.tc-look');
    this.cluster = dom('div.tc-cluster');
    this.top = dom('div.tc-top');
    this.root = dom('div.touch-controls', { hidden: true }, this.moveZone, this.lookZone, this.cluster, this.top);
    this.menuPanel = dom('div.tc-menu-panel.panel', { role: 'menu', hidden: true });
    this.portrait = dom('div.tc-portrait', null, dom('p', null, T.portrait),
      dom('button', { type: 'button', onclick: () => document.body.classList.add('tc-portrait-ok') }, T.portraitAnyway));
    this.buttons = {};
    for (const spec of touchButtons) {
      const button = this.#button(spec);
      this.buttons[spec.cls] = button;
      (spec.group === 'top' ? this.top : this.cluster).appendChild(button);
    }
    this.#wireStick();
    this.#wireLook();
    this.#listen(this.root, 'pointerdown', () => this.#hooks.touched());
    this.#listen(this.root, 'contextmenu', (e) => e.preventDefault());
    for (const type of ['gesturestart', 'gesturechange', 'dblclick']) {
      this.#listen(document, type, (e) => {
        if (this.visible) e.preventDefault();
      });
    }
  }

  get holding() {
    return this.held;
  }

  get boardOpen() {
    return this.boardOn;
  }

  setVisible(on) {
    this.visible = Boolean(on);
    this.root.hidden = !this.visible;
    document.body.classList.toggle('touch-play', this.visible);
    if (!this.visible) this.release();
  }

  release() {
    this.held.clear();
    this.stick.hidden = true;
    for (const reset of this.#resets) reset();
    if (this.boardOn) this.#setBoard(false);
    this.closeMenu();
  }

  apply(target) {
    mergeTouchCodes(this.held, this.added, target);
  }

  // A tap on the scoreboard (opened from touch) closes it.
  boardTapCloses(board) {
    if (!board) return;
    let down = null;
    this.#listen(board, 'pointerdown', (e) => {
      down = { x: e.clientX, y: e.clientY, at: e.timeStamp };
    });
    this.#listen(board, 'pointerup', (e) => {
      const start = down;
      down = null;
      if (!start || !this.boardOn || !this.visible) return;
      if (e.target?.closest?.('a, button, input, select, textarea')) return;
      if (Math.hypot(e.clientX - start.x, e.clientY - start.y) > BOARD_TAP.px || e.timeStamp - start.at > BOARD_TAP.ms) return;
      this.#setBoard(false);
    });
  }

  // `icon`: the ultimate's number, drawn before the word; 0 shows the word
  // alone. Called every frame, so the content is rebuilt only on a change.
  ultState(visible, fraction, ready, text = T.ult, icon = 0) {
    const b = this.buttons['tc-ult'];
    setHidden(b, !visible);
    if (!visible) return;
    b.style.setProperty('--ult', String(Math.round(Math.min(1, Math.max(0, Number(fraction) || 0)) * 100)));
    b.classList.toggle('ready', Boolean(ready));
    const look = `${icon}|${Boolean(ready)}|${text}`;
    if (look === this.#ultLook) return;
    this.#ultLook = look;
    if (!icon) {
      b.textContent = text;
      return;
    }
    const glyph = dom('span.tc-ult-icon', { 'aria-hidden': 'true' });
    b.replaceChildren(glyph, dom('span.tc-ult-word', null, text));
    renderUltimateIcon(glyph, icon, ready ? undefined : ULT_ICON_MONO, ULT_ICON_PX);
  }

  closeMenu() {
    this.menuPanel.hidden = true;
    document.body.classList.remove('tc-menu-open');
  }

  dispose() {
    this.setVisible(false);
    for (const off of this.#cleanups.splice(0)) off();
    this.root.remove();
    this.menuPanel.remove();
    this.portrait.remove();
  }

  #listen(target, type, fn, options) {
    target.addEventListener(type, fn, options);
    this.#cleanups.push(() => target.removeEventListener(type, fn, options));
  }

  #setBoard(open) {
    this.boardOn = open;
    this.buttons['tc-board'].classList.toggle('on', open);
    this.#hooks.board(open);
  }

  #openMenu() {
    if (!this.menuPanel.hidden) {
      this.closeMenu();
      return;
    }
    const entries = this.#hooks.menu();
    this.menuPanel.replaceChildren(
      ...entries.map((entry) => dom('button', {
        type: 'button', role: 'menuitem',
        onclick: () => {
          this.closeMenu();
          entry.run();
        },
      }, entry.label)),
      dom('button.tc-menu-close', { type: 'button', onclick: () => this.closeMenu() }, T.close),
    );
    this.menuPanel.hidden = false;
    document.body.classList.add('tc-menu-open');
  }

  #button(spec) {
    const b = dom(`button.tc-btn.${spec.cls}`, { type: 'button', title: spec.title, 'aria-label': spec.aria ?? spec.title }, spec.label);
    if (spec.kind === 'click' || spec.kind === 'menu' || spec.kind === 'board') {
      const run = spec.kind === 'click' ? () => this.#hooks[spec.hook]() : spec.kind === 'menu' ? () => this.#openMenu() : () => this.#setBoard(!this.boardOn);
      this.#listen(b, 'click', run);
      return b;
    }
    let on = false;
    // Jump and crouch only hold their codes.
    const press = spec.hook ? () => this.#hooks[spec.hook]() : () => {};
    this.#listen(b, 'pointerdown', (e) => {
      e.preventDefault();
      e.stopPropagation();
      b.setPointerCapture?.(e.pointerId);
      b.classList.add('down');
      if (spec.kind === 'hold') this.held.add(spec.code);
      if (spec.kind === 'toggle') {
        on = !on;
        if (on) this.held.add(spec.code);
        else this.held.delete(spec.code);
        b.classList.toggle('on', on);
      }
      press();
    });
    const up = () => {
      b.classList.remove('down');
      if (spec.kind === 'hold') this.held.delete(spec.code);
    };
    this.#listen(b, 'pointerup', up);
    this.#listen(b, 'pointercancel', up);
    // A keyboard's activation has no pointer behind it.
    this.#listen(b, 'click', (e) => {
      if (e.detail === 0) press();
    });
    this.#resets.push(() => {
      b.classList.remove('down', 'on');
      on = false;
      if (spec.code) this.held.delete(spec.code);
    });
    return b;
  }

  #wireStick() {
    let owner = null;
    let origin = null;
    let shown = new Set();
    const hold = (codes) => {
      for (const code of shown) if (!codes.has(code)) this.held.delete(code);
      for (const code of codes) this.held.add(code);
      shown = codes;
    };
    const end = (e) => {
      if (e && e.pointerId !== owner) return;
      owner = null;
      this.stick.hidden = true;
      this.stick.classList.remove('run');
      hold(new Set());
    };
    this.#listen(this.moveZone, 'pointerdown', (e) => {
      if (owner !== null) return;
      owner = e.pointerId;
      this.moveZone.setPointerCapture?.(e.pointerId);
      const box = this.moveZone.getBoundingClientRect();
      origin = { x: e.clientX, y: e.clientY };
      Object.assign(this.stick.style, { left: `${e.clientX - box.left}px`, top: `${e.clientY - box.top}px` });
      this.knob.style.transform = 'translate(-50%, -50%)';
      this.stick.hidden = false;
    });
    this.#listen(this.moveZone, 'pointermove', (e) => {
      if (e.pointerId !== owner) return;
      const dx = e.clientX - origin.x;
      const dy = e.clientY - origin.y;
      const k = knobOffset(dx, dy);
      this.knob.style.transform = `translate(calc(-50% + ${k.x}px), calc(-50% + ${k.y}px))`;
      const codes = stickDirections(dx, dy);
      this.stick.classList.toggle('run', codes.has('ShiftLeft'));
      hold(codes);
    });
    this.#listen(this.moveZone, 'pointerup', end);
    this.#listen(this.moveZone, 'pointercancel', end);
    this.#resets.push(() => end());
  }

  #wireLook() {
    let owner = null;
    let last = null;
    this.#listen(this.lookZone, 'pointerdown', (e) => {
      if (owner !== null) return;
      owner = e.pointerId;
      last = { x: e.clientX, y: e.clientY };
      this.lookZone.setPointerCapture?.(e.pointerId);
      this.closeMenu();
    });
    this.#listen(this.lookZone, 'pointermove', (e) => {
      if (e.pointerId !== owner) return;
      const turn = lookTurn(e.clientX - last.x, e.clientY - last.y, this.#hooks.sensitivity(), Boolean(this.#hooks.assist()));
      last = { x: e.clientX, y: e.clientY };
      if (turn.yaw || turn.pitch) this.#hooks.look(turn.yaw, turn.pitch);
    });
    const end = (e) => {
      if (!e || e.pointerId === owner) owner = null;
    };
    this.#listen(this.lookZone, 'pointerup', end);
    this.#listen(this.lookZone, 'pointercancel', end);
    this.#resets.push(() => end());
  }
}
