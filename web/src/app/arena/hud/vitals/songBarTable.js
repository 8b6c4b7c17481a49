// The song bar's words and the colours of the song families.

export const songBarTitles = Object.freeze({
  first: 'Your song - click (or press its key again) to let it fall silent',
  second: 'Your second song (Anthem) - click (or press its key again) to let it fall silent',
});

export const songFamilyColours = Object.freeze({
  gold: '#E2B84A',
  green: '#7FC77A',
  blue: '#6FA8E8',
  'red-gold': '#E07B4A',
  'grey-violet': '#9C8FB8',
});

// Any other family is drawn gold.
export const DEFAULT_FAMILY = 'gold';
