// Wires every row of the settings screen to the store of the module that
// owns the setting: reads and saves go through the owners, so a change made
// here takes effect at once wherever the setting is used.
import { INTERFACE_STYLES, interfaceStyle, setInterfaceStyle } from '../services/interfaceStyle.js';
import { hudScaleChoice, saveHudScaleChoice } from '../display/hudScale.js';
import {
  castWarningsOn, dmBannersOn, hudStyle, setCastWarnings, setDmBanners, setHudStyle, setShowOthersSkins, showOthersSkins,
} from '../display/displayPrefs.js';
import { hudStyles } from '../display/displayPrefsTable.js';
import { crosshairSettings, saveCrosshair } from '../display/crosshair.js';
import { crosshairColours, crosshairTexts } from '../display/crosshairTable.js';
import { confirmLeaveEnabled, fullscreenAllowed, setConfirmLeave, toggleFullscreen } from '../services/desktopBridge.js';
import {
  feedSettings, feedbackSettings, matchInfoPosSetting, matchInfoSetting, matchInfoValue, ultCalloutSetting,
} from '../display/arenaHudSettings.js';
import { BODY_DETAILS, BODY_DETAIL_HELP, readBodyDetail, saveBodyDetail } from '../../../engine/src/render/viewScale.js';
import { setVoiceButtonHidden, voiceButtonHidden, voiceMarkSetting } from '../chat/voice.js';
import { arenaLookLimit, mouseSettings, saveMouseSettings, steepLookInfo } from '../input/mouseLook.js';
import { keyLayout, pitchLocked, resetPitchLock, setPitchLock } from '../input/keyBindings.js';
import { keyLayouts } from '../input/keyBindingsTable.js';
import { chooseKeyLayout } from '../input/keyLayoutChoice.js';
import { setTouchSetting, touchSetting } from '../input/touchSetting.js';
import { AUTOCAST_TEXT, autocastEnabled, setAutocast } from '../input/autocast.js';
import { popupLength, setPopupLength } from '../display/popupLength.js';
import { saveTeamLook, teamLook } from '../display/hudSettings.js';
import { pageTipsAccount, tipsSettingStore } from '../display/tipsAccount.js';
import { readGraphicsPreset, readRenderChoice, saveGraphicsPreset, saveRenderChoice } from '../display/rendererChoice.js';

const store = (get, set) => ({ get, set });

// The hooks for what other parts of the app bring: `openers` (the shell's
// openers: the Controls panel), `guide` (opens the in-app guide),
// `guideButton` and `arenaTypesButton` (make the Help row's buttons), `tips`
// (in place of the page's tips account: {known, serverOn, on, set, reset})
// and `guildNames` ({get, set}). A row whose store is absent is left out (or
// disabled) until it is given here.
export const settingsHooks = {
  openers: undefined,
  guide: undefined,
  guideButton: undefined,
  arenaTypesButton: undefined,
  // The "Updates" row's What's new button, with its dot.
  whatsNewButton: undefined,
  tips: undefined,
  guildNames: undefined,
};

export function settingsContext(audio) {
  const matchInfo = {
    get: matchInfoValue,
    set: (value) => {
      const [layout, pos] = String(value).split(':');
      matchInfoSetting.save(layout);
      matchInfoPosSetting.save(pos);
    },
    clear: () => {
      matchInfoSetting.clear();
      matchInfoPosSetting.clear();
    },
  };
  return {
    styles: INTERFACE_STYLES,
    interfaceStyle: store(() => interfaceStyle(), (id) => setInterfaceStyle(id)),
    hudScale: store(hudScaleChoice, saveHudScaleChoice),
    hudStyle: store(hudStyle, setHudStyle),
    hudStyleOptions: hudStyles,
    crosshair: { get: crosshairSettings, save: saveCrosshair },
    crosshairColours,
    crosshairTitle: crosshairTexts.title,
    fullscreen: {
      allowed: fullscreenAllowed,
      on: () => Boolean(globalThis.document?.fullscreenElement),
      toggle: toggleFullscreen,
    },
    matchInfo,
    arenaFeed: store(() => feedSettings.read().mode, (mode) => feedSettings.save({ mode })),
    bodyDetail: store(readBodyDetail, saveBodyDetail),
    bodyDetailOptions: BODY_DETAILS.map((d) => ({ id: d.value, label: d.label })),
    bodyDetailTitle: BODY_DETAIL_HELP,
    renderer: store(readRenderChoice, saveRenderChoice),
    graphics: store(readGraphicsPreset, saveGraphicsPreset),
    audio: { settings: () => audio.settings, set: (changes) => audio.set(changes) },
    hitSound: store(() => feedbackSettings.read().hitSound, (on) => feedbackSettings.set('hitSound', on)),
    voice: {
      buttonHidden: voiceButtonHidden,
      setButtonHidden: setVoiceButtonHidden,
      markKnown: voiceMarkSetting.known,
      markShown: voiceMarkSetting.read,
      setMarkShown: voiceMarkSetting.save,
    },
    mouse: { settings: mouseSettings, save: saveMouseSettings, steep: () => steepLookInfo(arenaLookLimit()) },
    pitchLock: { get: pitchLocked, set: setPitchLock, reset: resetPitchLock },
    keyLayout: { get: keyLayout, layouts: keyLayouts, choose: chooseKeyLayout },
    touch: store(touchSetting, setTouchSetting),
    controls: () => settingsHooks.openers.controls(),
    guide: settingsHooks.guide,
    confirmLeave: store(confirmLeaveEnabled, setConfirmLeave),
    autocast: store(autocastEnabled, setAutocast),
    autocastTip: AUTOCAST_TEXT,
    tips: settingsHooks.tips ?? tipsSettingStore(pageTipsAccount()),
    skins: store(showOthersSkins, setShowOthersSkins),
    guildNames: settingsHooks.guildNames,
    featPopups: store(popupLength, setPopupLength),
    dmBanners: store(dmBannersOn, setDmBanners),
    castWarnings: store(castWarningsOn, setCastWarnings),
    feedback: feedbackSettings,
    ultCallouts: store(() => ultCalloutSetting.read(), (v) => ultCalloutSetting.save(v)),
    teamLook: { get: teamLook, save: saveTeamLook },
  };
}
