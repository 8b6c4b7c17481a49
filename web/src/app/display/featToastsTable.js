// The feat and level-up toasts: the popup-length setting's choices, the
// cards' words and sizes.

export const popupLengthKey = 'featPopups';

export const popupLengths = Object.freeze([
  Object.freeze({ id: 'shorter', label: 'Shorter', factor: 0.5 }),
  Object.freeze({ id: 'default', label: 'Default', factor: 1 }),
  Object.freeze({ id: 'longer', label: 'Longer', factor: 2 }),
  Object.freeze({ id: 'longest', label: 'Much longer', factor: 3 }),
]);

export const defaultPopupLength = 'default';

// No card shows for less than this, whatever the setting.
export const shortestToastMs = 1500;

export const featToastTitle = 'Feat earned';
export const levelToastTitle = 'Level up!';
export const levelToastIcon = 'rune:lor';
export const levelToastTier = 3;

// A feat the server marks with this flag came with a level-up: it joins the
// level-up card when one shows or waits, and plays no feat sound.
export const featWithLevelFlag = 1;

// Badge sizes of the cards in CSS pixels (drawn at twice that).
export const levelBadgePx = 44;
export const featBadgePx = 34;

// While cards show, the stack is looked at this often.
export const toastRenderMs = 250;
