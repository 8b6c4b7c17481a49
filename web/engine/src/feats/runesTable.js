// The sixteen runes of the spell alphabet that feats and spell lists wear:
// name, meaning, strokes (polylines on a 6 × 6 grid whose points run from 0
// to 5; strokes separated by ";") and a dot.

export const runeRows = Object.freeze([
  ['Ar', 'hearth', '1,5 1,1 4,1 4,3', '5,5'],
  ['Bel', 'tether', '1,1 3,3 1,5; 3,3 5,3', '5,1'],
  ['Cev', 'pool', '1,1 1,5 5,5 5,3', '3,2'],
  ['Dor', 'threshold', '1,5 3,1 5,5; 2,4 4,4', '3,0'],
  ['Esh', 'fracture', '2,0 2,2 4,3 3,5', '5,1'],
  ['Fen', 'current', '1,2 4,2 2,5 5,5', '1,0'],
  ['Gor', 'ward', '1,1 5,1 5,5; 1,3 3,3', '2,5'],
  ['Heth', 'witness', '1,1 1,5; 1,3 4,1 4,5', '5,3'],
  ['Ith', 'ascent', '1,5 3,3 3,0; 3,3 5,5', '5,1'],
  ['Jor', 'echo', '1,1 5,1 3,3 5,5', '1,5'],
  ['Kel', 'shelter', '1,4 1,1 5,1 5,4; 2,5 4,5', '3,3'],
  ['Lor', 'seed', '1,3 3,1 5,3 3,5 1,3', '3,3'],
  ['Mor', 'memory', '1,5 1,1 3,3 5,1 5,5', '3,5'],
  ['Ner', 'resolve', '1,1 5,5 5,1', '1,5'],
  ['Or', 'offering', '1,1 3,3 5,1; 3,3 3,5', '5,5'],
  ['Pel', 'return', '5,1 1,1 1,5 3,3', '5,5'],
]);

// The four legacy classes' glyph keys in class order (0 to 3) and the rune
// each wears.
export const classGlyphKeys = Object.freeze(['elementalist', 'runewright', 'mindweaver', 'warden']);
export const classRuneKey = Object.freeze({ elementalist: 'ar', runewright: 'cev', mindweaver: 'bel', warden: 'dor' });

export const defaultRuneColour = '#90D9DD';
export const defaultRuneClass = 'feat-rune-svg';
