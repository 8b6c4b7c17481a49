// The controller's written interface: for each part of the `ArenaController`
// (a set of methods that shares the controller's `this`), the methods it
// offers the other parts. A part calls another only through these; a
// method of a part that no other part calls is that part's own business and
// is not listed. `controller` is the class itself.
//
// controllerParts.js holds each part to its list when the controller's
// prototype is assembled, so a method that goes missing fails at start-up;
// the arena's wiring test holds every call between parts to this list.

export const CONTROLLER_PARTS = Object.freeze({
  controller: ['closeMenu', 'closeOverlays', 'fit', 'leave', 'openMenu', 'toggleOptions'],
});

// The parts made as objects of their own: for each, the operations it
// offers the controller and the other parts. The controller makes each with
// its ports (the part's `PORTS`) and holds it to this list when it is made.
export const PART_OPERATIONS = Object.freeze({
  tips: ['tipTick', 'trigger'],
  admin: ['adminCommand', 'panelOpen'],
  sheet: ['close', 'refreshSheet', 'toggleSheet'],
  movement: ['flush', 'motion', 'move', 'report', 'resumePlace', 'useLadder', 'yanked'],
  panels: ['placeCorner', 'placeTopCol', 'playerListEl'],
  artReadiness: ['artDebugEntries', 'dispose', 'startArtWarmer', 'warmPresentBodies'],
  remotePlayers: ['clientConfigTick', 'forget', 'placeRemotes', 'shownAt', 'shownBodies'],
  rendererChoice: [
    'artRetries', 'clientConfigAnswered', 'columnViewRecord', 'decision', 'dispose', 'drawGpu', 'drawerStats', 'drawingRenderer', 'fitGpu', 'gpuCommand',
    'gpuDrew', 'gpuView', 'hdArt', 'lastDrawMs', 'loseGpuContext', 'rendererKind', 'scaleFeed', 'start', 'webglReport',
  ],
  casting: [
    'assign', 'autocastTick', 'bias', 'carryLight', 'cast', 'castDelay', 'castFailed', 'castFreeForAll', 'castSlotCount', 'castingDebugEntries',
    'dispose', 'feedCasting', 'fireUltimate', 'lastCastAt', 'openSlotMenu', 'poolUnder', 'runningNow', 'syncBar', 'toggleTorch', 'ultimateFailed',
    'use',
  ],
  match: [
    'arenaFxLines', 'dispose', 'hideResults', 'matchAlert', 'matchFrame', 'matchMode', 'nextMatchInfo', 'nextRoster', 'renderDeadOnly', 'renderRoster',
    'rosterEl', 'rosterRows', 'scoreboardEl', 'scoreboardShown', 'scrollScoreboard', 'showScoreboard', 'topColumn',
  ],
  effectDrawers: [
    'aegis', 'applySpellObjects', 'bardSong', 'bodyBillboards', 'dispose', 'drawsMark', 'fxBolt', 'fxEffect', 'fxImpact', 'fxProjectile', 'fxStatus',
    'fxTargeted', 'fxUltimate', 'runeGone', 'runeLauncher', 'runePlaced', 'spellBillboards', 'spellFx', 'spellObjects', 'spellWalls', 'stepEffects',
  ],
  frameBillboards: ['billboardDebugEntries', 'billboards', 'bodyAt', 'cradleAt', 'dispose', 'nameShadow'],
  objectives: [
    'dispose', 'escortBar', 'layoutMinimap', 'minimapEl', 'minimapKey', 'objectiveAmbients', 'objectiveInfo', 'objectivesDebugEntries', 'objectivesFrame',
    'orbBillboards', 'ownShrineFallen', 'shrineChanged', 'topColumn', 'warfrontKey', 'waystoneBillboards',
  ],
  serverEvents: [
    'dispose', 'eventsFrame', 'matchExpGap', 'monsterOf', 'noticeLines', 'noticesElement', 'plainName', 'showBanner', 'ultimateFiredBy',
  ],
  stripWorkers: ['dropFailedWorkers', 'pool', 'poolSprites', 'poolThreads', 'startPoolFrame', 'startWorkers', 'stopWorkers'],
  hud: [
    'append', 'castBlock', 'chatAllowed', 'chatAllowedTargets', 'chatFreeForAll', 'chatHeadButton', 'chatPanel', 'chatSettings',
    'clearHitText', 'colourNames', 'cycleChatTab', 'dispose', 'effectLanded', 'feedbackWith', 'healNote', 'hitMarker', 'hitText',
    'hudNow', 'hurt', 'line', 'logLine', 'logParts', 'openChat', 'orderOf', 'pieces', 'poolMeter', 'refreshHud', 'renderChatTo',
    'sendChat', 'sinkToasts', 'sites', 'sitesForm', 'sitesShowing', 'spellBar', 'spellBarWild', 'start', 'toast', 'toggleChatFolded',
    'toggleChatGrown', 'turnChatTo', 'who',
  ],
  controls: [
    'alwaysRun', 'bindInput', 'clearKeys', 'dispose', 'held', 'helpPanel', 'input', 'inputDebugEntries', 'lookBy', 'lookKeys', 'lookProjection',
    'pollPad', 'pollRecovery', 'requestLock', 'selectSlot', 'syncResume', 'toggleLookProjection',
  ],
});
