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
  remotePlayers: ['clientConfigTick', 'placeRemotes'],
  frameBillboards: ['billboardDebugEntries', 'billboards', 'bodyAt'],
  hud: [
    'append', 'chatAllowed', 'chatAllowedTargets', 'chatFreeForAll', 'chatHeadButton', 'colourNames', 'cycleChatTab', 'effectLanded',
    'hudNow', 'line', 'logLine', 'logParts', 'openChat', 'orderOf', 'refreshHud', 'renderChatTo', 'sendChat', 'toast',
    'toggleChatFolded', 'toggleChatGrown', 'turnChatTo', 'who',
  ],
  casting: [
    'assign', 'autocastTick', 'bias', 'carryLight', 'cast', 'castDelay', 'castFailed', 'castFreeForAll', 'feedCasting', 'fireUltimate',
    'openSlotMenu', 'poolUnder', 'runningNow', 'syncBar', 'toggleTorch', 'ultimateFailed', 'use',
  ],
  effectDrawers: ['drawerCtx', 'fxBolt', 'fxEffect', 'fxImpact', 'fxStatus', 'fxTargeted', 'fxUltimate', 'stepEffects'],
  serverEvents: ['eventsFrame', 'monsterOf', 'plainName'],
  match: [
    'arenaFxLines', 'hideResults', 'matchAlert', 'matchFrame', 'matchMode', 'nextMatchInfo', 'nextRoster', 'renderDeadOnly', 'renderRoster',
    'rosterRows', 'scrollScoreboard', 'showScoreboard',
  ],
  rendererChoice: [
    'clientConfigAnswered', 'columnViewRecord', 'drawGpu', 'drawerStats', 'drawingRenderer', 'fitGpu', 'gpuCommand', 'lastDrawMs', 'loseGpuContext',
    'rendererKind', 'scaleFeed', 'webglReport',
  ],
  objectives: ['objectiveAmbients', 'objectiveInfo', 'objectivesDebugEntries', 'objectivesFrame', 'ownShrineFallen', 'waystoneBillboards'],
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
  stripWorkers: ['dropFailedWorkers', 'pool', 'poolSprites', 'poolThreads', 'startPoolFrame', 'startWorkers', 'stopWorkers'],
  controls: [
    'alwaysRun', 'bindInput', 'clearKeys', 'dispose', 'held', 'helpPanel', 'input', 'inputDebugEntries', 'lookBy', 'lookKeys', 'lookProjection',
    'pollPad', 'pollRecovery', 'requestLock', 'selectSlot', 'syncResume', 'toggleLookProjection',
  ],
});
