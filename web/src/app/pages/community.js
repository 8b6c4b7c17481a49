// The links to the community server that several screens place.
import { dom } from '../ui/dom.js';
import { svgGlyph } from '../ui/glyph.js';
import { DISCORD_INVITE } from './pageConstants.js';

// Constant path data: a rounded speech bubble with two eyes cut out.
export const LOGO_PATH = 'M4 4h16a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2h-7l-5 4v-4H4a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2zm4.5 5.5a1.5 1.5 0 1 0 0 3 1.5 1.5 0 0 0 0-3zm7 0a1.5 1.5 0 1 0 0 3 1.5 1.5 0 0 0 0-3z';

export const COMMUNITY_TITLE = 'Join our community on Discord - news, updates and match nights (a new tab)';

export function communityLogo() {
  return svgGlyph('discord-glyph', [['path', { d: LOGO_PATH }]], 24);
}

const link = (cls, attrs, ...children) => dom(`a.${cls}`, {
  href: DISCORD_INVITE, target: '_blank', rel: 'noopener noreferrer', ...attrs,
}, communityLogo(), ...children);

// kind: "bar" (top bar), "plaque" (painted tavern), "big" (default).
export function communityLink(kind = 'big') {
  if (kind === 'bar') return link('tb-discord', { title: COMMUNITY_TITLE }, dom('span.tb-discord-label', null, 'Discord'));
  if (kind === 'plaque') return link('mw-discord-plaque', { 'aria-label': 'Join our community on Discord' });
  return link('discord-btn', { title: COMMUNITY_TITLE },
    dom('span.discord-btn-words', null,
      dom('span.discord-btn-main', null, 'Join our community on Discord'),
      dom('span.discord-btn-sub', null, 'news, updates and match nights')));
}

export function communityFoot() {
  return dom('div.login-foot', null,
    link('discord-foot', { title: 'Join our community on Discord (a new tab)' }, 'Discord community'));
}
