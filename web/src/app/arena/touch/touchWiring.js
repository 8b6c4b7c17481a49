// The arena's touch controls: made with the match, shown while touch is in
// use (looked at again when the setting changes), their codes merged into
// the arena's touch keys each frame, and gone with the match.
import { TouchControls } from './touchControls.js';
import { onTouchChange, setTouchSetting, touchEnabled } from '../../input/touchSetting.js';
import { touchTexts as T } from '../../input/touchTable.js';
import { mouseSettings } from '../../input/mouseLook.js';
import { cycleMatchInfo, matchInfoSetting } from '../../display/arenaHudSettings.js';
import { MATCH_INFO_LAYOUTS } from '../../display/arenaHudSettingsTable.js';
import { isConfused, readLookProjection } from '../input/input.js';
import { sheetTexts } from '../sheet/characterSheet.js';

// "Match info: Full (tap for Compact)": the layout now and the one a tap gives.
function matchInfoLabel() {
  const now = matchInfoSetting.read();
  const i = Math.max(0, MATCH_INFO_LAYOUTS.findIndex((l) => l.id === now));
  const next = MATCH_INFO_LAYOUTS[(i + 1) % MATCH_INFO_LAYOUTS.length];
  return T.matchInfoMode(MATCH_INFO_LAYOUTS[i].label, next.label);
}

// Aim assist slows the look only while the crosshair is on a living enemy
// (on any living body in a free for all).
function aimsAtEnemy(c) {
  const p = c.aimTarget === undefined ? undefined : c.o.client.players?.get(c.aimTarget);
  if (!p || p.dead) return false;
  return c.casting.castFreeForAll() || (p.team ?? 0) !== c.o.team;
}

export function initTouch(c) {
  const touch = new TouchControls({
    cast: () => c.casting.cast(false),
    use: () => c.casting.use(),
    ultimate: () => c.casting.fireUltimate(),
    bias: () => c.casting.bias(),
    chat: () => c.hud.openChat(),
    board: (open) => c.match.showScoreboard(open),
    menu: () => [
      { label: sheetTexts.label, run: () => c.sheet.toggleSheet() },
      { label: T.lookProjection(readLookProjection()), run: () => c.controls.toggleLookProjection() },
      { label: matchInfoLabel(), run: () => cycleMatchInfo() },
      { label: T.hide, run: () => setTouchSetting('off') },
    ],
    touched: () => c.o.sounds?.unlock?.(),
    look: (yaw, pitch) => {
      c.yaw += isConfused(c.o.client) ? -yaw : yaw;
      if (pitch) c.controls.lookBy(pitch);
    },
    assist: () => Boolean(c.o.client?.rules?.aimAssist) && aimsAtEnemy(c),
    sensitivity: () => mouseSettings().sensitivity,
  });
  c.touch = touch;
  c.root?.append(touch.root, touch.menuPanel, touch.portrait);
  touch.boardTapCloses(c.match.scoreboardEl());
  c.applyTouchKeys = () => touch.apply(c.touchKeys);
  // A panel that takes the input lets go of every finger's stick and
  // buttons, or the held codes would come back on the next frame.
  c.releaseTouch = () => touch.release();
  // In touch play the chat settings box leaves the chat box (too small on a
  // phone) for the arena's root, and goes back when touch play ends.
  const settings = c.hud.chatSettings();
  const home = settings?.parentNode;
  const homeNext = settings?.nextSibling ?? null;
  // Touch play starts with the chat folded to its tabs: the left thumb
  // needs the lower left, and the CHAT button opens it.
  const show = (on) => {
    touch.setVisible(on);
    c.hud.toggleChatFolded(on);
    if (!settings || !home || !c.root) return;
    if (on && settings.parentNode !== c.root) c.root.append(settings);
    else if (!on && settings.parentNode !== home) home.insertBefore(settings, homeNext?.parentNode === home ? homeNext : null);
  };
  // Hidden from the start; shown only while touch is in use.
  if (touchEnabled()) show(true);
  const off = onTouchChange(show);
  c.cleanups.push(() => {
    off();
    touch.dispose();
  });
}
