// The arena HUD's stored settings: their keys under "vq.", their choices
// and defaults, and the words the settings rows show for them.

// The arena feed.
export const FEED_MODE_KEY = 'hud.arenaFeed';
export const FEED_SIZE_KEY = 'hud.arenaFeedSize';
export const feedModes = Object.freeze([
  Object.freeze({ value: 'off', label: 'Off', cats: Object.freeze([]) }),
  Object.freeze({ value: 'kills', label: 'Kills & deaths', cats: Object.freeze(['kills']) }),
  Object.freeze({ value: 'combat', label: 'Kills + my combat', cats: Object.freeze(['kills', 'combat', 'healing']) }),
  Object.freeze({ value: 'all', label: 'Everything', cats: Object.freeze(['kills', 'combat', 'healing', 'objectives', 'feats', 'system']) }),
]);
export const DEFAULT_FEED_MODE = 'off';
export const feedSizes = Object.freeze({
  small: Object.freeze({ label: 'Small', font: 12, lineHeight: 18, lines: 4, width: 300 }),
  medium: Object.freeze({ label: 'Medium', font: 13, lineHeight: 20, lines: 6, width: 360 }),
  large: Object.freeze({ label: 'Large', font: 15, lineHeight: 23, lines: 7, width: 420 }),
});
export const DEFAULT_FEED_SIZE = 'medium';
// Whether a line shown in the feed also stays in the chat box ("0": not).
export const FEED_CHAT_KEY = 'hud.arenaFeedChat';

// The fight's feedback: stored as "vq." + key; `on` is the default.
export const feedbackKeys = Object.freeze({
  damageFlash: Object.freeze({ key: 'hud.damageFlash', on: true }),
  banners: Object.freeze({ key: 'hud.banners', on: true }),
  hitMarker: Object.freeze({ key: 'hud.hitMarker', on: true }),
  killBanners: Object.freeze({ key: 'hud.killBanners', on: true }),
  hitSound: Object.freeze({ key: 'hud.hitSound', on: false }),
  hitText: Object.freeze({ key: 'hud.hitText', on: false }),
});
export const HIT_TEXT_SIZE_KEY = 'hud.hitTextSize';
export const HIT_TEXT_SIZES = Object.freeze(['small', 'medium', 'large']);
export const DEFAULT_HIT_TEXT_SIZE = 'medium';

// Which fired ultimates are called out.
export const ULT_CALLOUTS_KEY = 'hud.ultCallouts';
export const ultCalloutModes = Object.freeze([
  Object.freeze({ value: 'all', label: 'All' }),
  Object.freeze({ value: 'team', label: 'My team' }),
  Object.freeze({ value: 'mine', label: 'Only mine' }),
]);
export const ultCalloutTitle = 'Which fired ultimates are called out in large letters: everyone\'s, your team\'s, or only yours';

// The match status box and the match info's layout and place.
export const MATCH_INFO_LAYOUTS = Object.freeze([
  Object.freeze({ id: 'full', label: 'Full', title: 'the match status, the objective bar and the Shrines panel' }),
  Object.freeze({ id: 'compact', label: 'Compact', title: 'one line for the objective and the clock; the shrines as slim bars over the player list' }),
  Object.freeze({ id: 'minimal', label: 'Minimal', title: "only the clock and your order's score (the player list keeps its own size); alerts still flash" }),
]);
export const MATCH_INFO_POSITIONS = Object.freeze([
  Object.freeze({ id: 'top', label: 'Top centre' }),
  Object.freeze({ id: 'left', label: 'Top left' }),
]);

export const matchSettingTexts = Object.freeze({
  statusLabel: 'Match status',
  statusTitle: "The match's state, time left and score at the top of the screen",
  on: 'On',
  off: 'Off',
  infoLabel: 'Match info',
  positionLabel: 'Match info position',
  positionTitle: 'Where the match status, the objective bar and the clock sit',
});
