// The song bar of the HUD: the player's own song (and, for the second bar,
// the second song an Anthem holds) with its Crescendo stacks. A click lets
// the song fall silent. The name, label and title are text and attributes;
// the pictures come only from the checked spell-icon list.

import { dom } from '../../../ui/dom.js';
import { bardSongOf } from '../../../../../engine/src/game/classes/bard.js';
import { DEFAULT_FAMILY, songBarTitles, songFamilyColours } from './songBarTable.js';

export class SongBar {
  // `silence` (song id) lets a song fall silent; `second` makes the bar of
  // the second song.
  constructor(silence, second = false) {
    this.silence = silence;
    this.second = second;
    this.songId = 0;
    this.last = undefined;
    // Hooks: the pips picture of a number of stacks, the key picture.
    this.pipArt = () => undefined;
    this.keyArt = () => undefined;
    this.name = dom('span.sg-name');
    this.pips = dom('span.sg-pips');
    this.pipsArt = dom('img.sg-pips-art', { alt: '', hidden: true });
    this.key = second ? dom('img.sg-key', { alt: '', hidden: true }) : undefined;
    this.el = dom('button.song-bar', {
      type: 'button', hidden: true, 'aria-live': 'polite', class: second ? 'sg-second' : undefined,
      title: second ? songBarTitles.second : songBarTitles.first,
      onClick: (e) => {
        e.preventDefault();
        if (this.songId) this.silence?.(this.songId);
      },
    }, this.key, this.name, this.pips, this.pipsArt);
  }

  // `song` {songId, name, stacks, max}, or nothing to hide the bar.
  update(song) {
    const pips = song ? this.pipArt?.(song.stacks) : undefined;
    const state = song ? `${song.songId}|${song.stacks}|${pips ?? ''}` : '';
    if (state === this.last) return;
    this.last = state;
    if (!song) {
      this.songId = 0;
      this.el.hidden = true;
      return;
    }
    this.songId = song.songId;
    const known = bardSongOf(song.songId)?.family;
    const family = songFamilyColours[known] ? known : DEFAULT_FAMILY;
    const el = this.el;
    el.style.setProperty('--sg', songFamilyColours[family]);
    el.dataset.family = family;
    el.dataset.stacks = String(song.stacks);
    el.dataset.song = String(song.songId);
    const name = String(song.name ?? '');
    this.name.textContent = name;
    if (this.key) {
      const key = this.keyArt?.();
      if (key) this.key.src = key;
      this.key.hidden = !key;
    }
    el.setAttribute('aria-label', `${name}: Crescendo ${song.stacks} of ${song.max}`);
    if (pips) {
      this.pipsArt.src = pips;
      this.pipsArt.hidden = false;
      this.pips.hidden = true;
      this.pips.replaceChildren();
    } else {
      this.pipsArt.hidden = true;
      this.pipsArt.removeAttribute('src');
      const lit = Math.max(0, Math.trunc(Number(song.stacks) || 0));
      const count = Math.max(0, Math.trunc(Number(song.max) || 0));
      this.pips.replaceChildren(...Array.from({ length: count }, (_, i) => dom(i < lit ? 'span.sg-pip.on' : 'span.sg-pip')));
      this.pips.hidden = false;
    }
    el.hidden = false;
  }
}
