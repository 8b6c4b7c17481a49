// The credits panel: the rights notice, then the music and sound attributions
// the audio data carries. Every address from the data is linked only when it
// is safe (https or this origin's own path).
import { dom } from '../ui/dom.js';
import { musicCredits } from '../audio/musicCredits.js';
import { soundCredits } from '../audio/soundCatalogue.js';
import { LICENCES_LINE, PROJECT_NOTICE, RIGHTS_NOTICE } from '../screens/signInTexts.js';
import { panelHead, showOverlay } from './overlayPanel.js';
import { outLink } from './richText.js';

export const OWN_SOUND_PREFIX = 'owner-';

export function rightsNotice() {
  return dom('p.fan-notice', null, PROJECT_NOTICE, dom('br'), dom('span.rights', null, `${RIGHTS_NOTICE} ${LICENCES_LINE}`));
}

// A track or sound without a title has nothing to credit yet.
const titled = (e) => Boolean(e?.title);

export function musicEntry(m) {
  return dom('li', { 'data-music': m.key },
    `"${m.title}" by ${m.author} (`, outLink(m.url, m.url), `), licensed ${m.licence} (`,
    outLink(m.licenceUrl, m.licenceUrl), `); changes: ${m.changes}.`);
}

const usedIn = (e) => (e.usedIn ?? e.sounds ?? []).join(', ');

export function soundEntry(s) {
  return dom('li', { 'data-sound': s.url },
    `"${s.title}" by ${s.author} (`, outLink(s.url, s.url), `), licensed ${s.licence}`,
    s.licenceUrl ? [' (', outLink(s.licenceUrl, s.licenceUrl), ')'] : null,
    `; in ${usedIn(s)}.`);
}

export function librarySound(s) {
  return dom('li', null, `${s.vendor} ${s.id}: ${s.title} (`, outLink(s.url, s.url), `); in ${usedIn(s)}.`);
}

// The panel's body, apart from the overlay so it can be checked alone.
export function creditsBody(music = musicCredits, sounds = soundCredits()) {
  const required = music.filter((m) => m.required && titled(m));
  const others = music.filter((m) => !m.required && titled(m));
  const own = sounds.licensed.filter((s) => String(s.id).startsWith(OWN_SOUND_PREFIX));
  const bought = sounds.licensed.filter((s) => !String(s.id).startsWith(OWN_SOUND_PREFIX));
  const attributed = sounds.required.filter(titled);
  return [
    rightsNotice(),
    dom('section.credits-music', { 'aria-label': 'Music' },
      dom('h3', null, 'Music'),
      dom('p', null, 'Music used under Creative Commons Attribution licences:'),
      dom('ul', null, ...required.map(musicEntry)),
      dom('p', null, 'Also playing, dedicated to the public domain (CC0) - credited with thanks:'),
      dom('ul', null, ...others.map(musicEntry))),
    dom('section.credits-sounds', { 'aria-label': 'Sounds' },
      dom('h3', null, 'Sounds'),
      attributed.length ? [
        dom('p.credits-required', null, 'Sound effects built from sounds used under Creative Commons Attribution licences:'),
        dom('ul', null, ...attributed.map(soundEntry)),
      ] : null,
      dom('p', null, 'Sound effects made from sounds dedicated to the public domain (CC0) - credited with thanks:'),
      dom('ul', null, ...sounds.courtesy.filter(titled).map(soundEntry)),
      dom('p', null, 'Sound effects from licensed libraries:'),
      dom('ul', null, ...bought.map(librarySound)),
      dom('p', null, 'The game\'s own sound effects were made by the Menhirwarden team:'),
      dom('ul', null, ...own.map(librarySound))),
  ];
}

let openClose = null;

export function openCredits(options = {}) {
  if (openClose) return;
  const { head, close } = panelHead('Credits');
  const panel = dom('div', { class: 'panel whats-new fan-notice-panel', role: 'dialog', 'aria-modal': 'true', 'aria-label': 'Credits' },
    head, ...creditsBody(options.music, options.sounds));
  openClose = showOverlay(panel, close, () => {
    openClose = null;
    options.onClose?.();
  });
}
