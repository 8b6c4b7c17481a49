// The match part made over a test controller `c`: each port reaches what
// `c` holds when it is called (its options `o`, root, toasts, banners, keys
// and the display hooks), so a test may swap a piece after the part is made.
import { ArenaMatch } from '../../../../../../web/src/app/arena/match/matchWiring.js';
import { objectivesOf } from '../fakeParts.mjs';

export function matchOver(c) {
  const { o } = c;
  return new ArenaMatch({
    client: o.client, listing: o.listing ?? null, character: o.character ?? null, arena: o.arena ?? null, sounds: o.sounds ?? null,
    mwResults: o.mwResults ?? (() => false), team: () => c.o.team, root: c.root ?? document.createElement('div'), configRows: null,
    running: () => c.running !== false, compact: () => Boolean(c.compact), leave: () => c.leave(),
    clearHeld: () => {
      c.keys?.clear();
      c.touchKeys?.clear();
    },
    toast: (text, tone) => c.toast?.(text, tone), chatFreeForAll: () => c.hud.chatFreeForAll(), sitesForm: (form) => c.hud?.sitesForm(form),
    sitesShowing: () => Boolean(c.hud?.sitesShowing()), plainName: () => undefined, banner: (item, now) => c.banners?.show(item, now),
    noticeLines: () => {}, ultOf: (id) => c.ultFiredBy?.get(id), showHudAtMatchEnd: () => c.showHudAtMatchEnd?.(),
    objectiveInfo: (mode, view) => objectivesOf(c).objectiveInfo(mode, view), escortBar: () => c.escortBar,
  });
}
