// The painted credits screen's words and measures.
import { PROJECT_NAME } from './pageConstants.js';
import { RIGHTS_NOTICE } from '../screens/signInTexts.js';

export const CREDITS_ART = 'credits';
export const CREDITS_CLASS = 'mw-credits';
// The typeface's licence, embedded with the page's fonts.
export const FONT_LICENCE_URL = '/mw/fonts/OFL.txt';

export const creditsTexts = Object.freeze({
  title: 'Credits',
  heading: PROJECT_NAME,
  back: 'Back (Esc)',
  // The licences plate's title when the caller can show the music's and
  // sounds' own credits, and when it can only show the typeface's licence.
  licences: "Licences and acknowledgements: the music's and sounds' authors and licences, Source Serif 4 (SIL OFL 1.1)",
  fontLicence: 'Licences and acknowledgements: Source Serif 4 (SIL Open Font License 1.1)',
  licencesLabel: 'Licences',
});

// The centred lines under the heading; `creditsLine` is the caller's.
export function creditLines(creditsLine) {
  return [
    creditsLine ?? '',
    '',
    'Art direction — the Menhirwarden team',
    'World, orders and mages — original work',
    'UI body type — Source Serif 4, SIL OFL 1.1',
    '',
    'Third-party music and sounds are used under their licences;',
    'their authors and licences are in Licences.',
    RIGHTS_NOTICE,
  ];
}

export const creditsMeasures = Object.freeze({
  // Where the lines go when the art names no centred anchors of its own.
  firstLine: Object.freeze([320, 131]),
  lineStep: 26,
  lineWidth: 400,
  lineSize: 11,
  lineColour: '#3b2f22',
  // The heading when the art has no "heading" text entry.
  heading: Object.freeze({ anchor: Object.freeze([320, 92]), align: 'mm', size: 18, color: '#2a2118' }),
  headingWeight: 600,
  headingWidth: 400,
  // Lines are shrunk to fit down to this share of their size.
  fitShare: 0.7,
  depth: 40,
  // The title's anchor, which is never a line's.
  titleAt: Object.freeze([332, 24]),
});
