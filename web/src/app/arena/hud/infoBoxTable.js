// The info box's docking setting and the texts of the HUD option rows of
// the arena's Config panel.

export const INFO_DOCK_KEY = 'hud.infoDock';
export const INFO_BOX_ID = 'hud-top-text';

export const dockTexts = Object.freeze({
  docked: Object.freeze({ text: '>', title: 'Show the info box (arena, position, time left, frame rate)', expanded: 'false' }),
  shown: Object.freeze({ text: '<', title: 'Dock the info box to the left edge', expanded: 'true' }),
});

const option = (id, label) => Object.freeze({ id, label });
export const ON_OFF = Object.freeze([option('on', 'On'), option('off', 'Off')]);

// The on/off rows, by the name of their feedback setting.
export const feedbackRowDefs = Object.freeze([
  Object.freeze({ name: 'damageFlash', label: 'Damage flash', title: "A red tint at the screen's edges when someone hurts you" }),
  Object.freeze({
    name: 'banners',
    label: 'Event banners',
    title: 'A short line under these buttons when a shrine falls or is restored, or an orb is captured',
  }),
  Object.freeze({ name: 'hitMarker', label: 'Hit marker', title: 'The crosshair flashes when your spell hits (ember for a kill)' }),
  Object.freeze({
    name: 'killBanners',
    label: 'Kill banners',
    title: '"You slew Bob" (and Double kill, Triple kill...) at the top when you kill; "Slain by Bob" when you die',
  }),
  Object.freeze({ name: 'hitSound', label: 'Hit sound', title: 'A short, quiet tick when your spell hits (off by default)' }),
  Object.freeze({
    name: 'hitText',
    label: 'Hit text',
    title: '"You hit Bob" / "Bob hit you" / "You healed Bob" briefly under the crosshair (off by default)',
  }),
]);

export const hitTextSizeRowDef = Object.freeze({
  label: 'Hit text size',
  title: 'How big the hit text under the crosshair is',
  options: Object.freeze([option('small', 'Small'), option('medium', 'Medium'), option('large', 'Large')]),
});

export const ultCalloutsRowDef = Object.freeze({
  label: 'Ultimate call-outs',
  title: "Who you see an ultimate's call-out and feed line for: All (your team's, and an enemy's threat in sight), My team only, or Only mine. The ground marks and glows always show.",
  options: Object.freeze([option('all', 'All'), option('team', 'My team only'), option('mine', 'Only mine')]),
});

export const infoBoxRowDef = Object.freeze({
  label: 'Info box',
  title: 'The box at the top left (arena, position, time left, frame rate): shown, or docked as a tab at the left edge',
  options: Object.freeze([option('shown', 'Shown'), option('docked', 'Docked at the left edge')]),
});
