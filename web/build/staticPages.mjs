// The plain pages the front-end build writes beside the app: the guide, the
// change log (as a page and as JSON) and the privacy policy, rendered from the
// app's own data modules, and the page stylesheets, each opening with the
// app's design tokens. Every function here returns text; nothing touches a
// DOM, so the build and the tests call them alike.
//
// Every text that reaches a page goes through `esc`, and addresses from data
// through `safeHref` (https, or a path of this origin): the data is written by
// hand, but a stray "<" or a "javascript:" address must never turn into markup
// or a live link.
import { GuideSections, CONTROLS_SECTION } from '../src/app/pages/guideSections.js';
import { WhatsNewData, WHATS_NEW_TITLE } from '../src/app/pages/whatsNewData.js';
import { SITE_ORIGIN, PROJECT_NAME, DISCORD_INVITE } from '../src/app/pages/pageConstants.js';
import { boldPieces, safeHref } from '../src/app/pages/richText.js';
import { LOGO_PATH } from '../src/app/pages/community.js';
import { longDate, newestDate } from '../src/app/pages/whatsNew.js';
import { OWN_SOUND_PREFIX } from '../src/app/pages/credits.js';
import { controlsHelpPage } from '../src/app/input/controlsHelp.js';
import { musicCredits } from '../src/app/audio/musicCredits.js';
import { soundCredits } from '../src/app/audio/soundCatalogue.js';
import { LICENCES_LINE, PROJECT_NOTICE, RIGHTS_NOTICE } from '../src/app/screens/signInTexts.js';
import { PrivacyPolicy } from './privacyPolicy.mjs';

export const THEME_COLOUR = '#121923';
export const SHARE_IMAGE = '/mw/share-1200x630.png';
const DESCRIPTION_LENGTH = 300;

const ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

// Safe in text and in quoted attribute values alike.
export function esc(value) {
  return String(value ?? '').replace(/[&<>"']/g, (c) => ENTITIES[c]);
}

const attrs = (list) => Object.entries(list)
  .filter(([, v]) => v !== undefined && v !== null)
  .map(([k, v]) => ` ${k}="${esc(v)}"`).join('');

const el = (tag, list, inner = '') => `<${tag}${attrs(list ?? {})}>${inner}</${tag}>`;

// A text with its "**bold**" passages, escaped.
export function rich(text) {
  return boldPieces(text).map((p) => (p.bold ? el('strong', null, esc(p.text)) : esc(p.text))).join('');
}

// A link from data, in a new tab without opener; an unsafe address leaves
// the text alone.
export function outLink(href, text, rel = 'noopener') {
  const safe = safeHref(href);
  if (!safe) return esc(text);
  return el('a', { href: safe, target: '_blank', rel }, esc(text));
}

export function block(b) {
  if (b.p !== undefined) return el('p', null, rich(b.p));
  if (b.list) return el('ul', null, b.list.map((t) => el('li', null, rich(t))).join(''));
  if (b.table) {
    const head = b.head ? el('thead', null, el('tr', null, b.head.map((h) => el('th', null, rich(h))).join(''))) : '';
    const rows = b.table.map(([th, td]) => el('tr', null, el('th', { scope: 'row' }, rich(th)) + el('td', null, rich(td)))).join('');
    return el('div', { class: 'lb-scroll' }, el('table', { class: 'g-table' }, head + el('tbody', null, rows)));
  }
  return '';
}

function logo() {
  return `<svg class="discord-glyph" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path fill="currentColor" d="${esc(LOGO_PATH)}"></path></svg>`;
}

// The "big" community link of the app, as markup.
export function communityBig() {
  return el('a', { class: 'discord-btn', href: DISCORD_INVITE, target: '_blank', rel: 'noopener noreferrer', title: 'Join our community on Discord - news, updates and match nights (a new tab)' },
    logo() + el('span', { class: 'discord-btn-words' },
      el('span', { class: 'discord-btn-main' }, 'Join our community on Discord')
      + el('span', { class: 'discord-btn-sub' }, 'news, updates and match nights')));
}

function communityFoot() {
  return el('a', { class: 'discord-foot', href: DISCORD_INVITE, target: '_blank', rel: 'noopener noreferrer', title: 'Join our community on Discord (a new tab)' },
    `${logo()}Discord community`);
}

// The frame every static page shares. `path` is the page's address on the
// public origin ("/how-to-play"); `head` adds to the head.
export function pageFrame({ title, description, path, stylesheet, heading, body, head = '', mainClass }) {
  const canonical = `${SITE_ORIGIN}${path}`;
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${esc(title)}</title>
<meta name="description" content="${esc(description)}">
<link rel="canonical" href="${esc(canonical)}">
<link rel="icon" href="/icon.png">
<meta name="theme-color" content="${THEME_COLOUR}">
<meta property="og:type" content="website">
<meta property="og:site_name" content="${esc(PROJECT_NAME)}">
<meta property="og:title" content="${esc(title)}">
<meta property="og:description" content="${esc(description)}">
<meta property="og:url" content="${esc(canonical)}">
<meta property="og:image" content="${esc(SITE_ORIGIN + SHARE_IMAGE)}">
<meta name="twitter:card" content="summary_large_image">
<link rel="stylesheet" href="${esc(stylesheet)}">
${head}</head>
<body>
<div class="wn-page">
<header class="wn-top"><a class="wn-brand" href="/">${esc(PROJECT_NAME.toUpperCase())}</a><span class="spacer"></span><a class="wn-play" href="/">Play in your browser</a></header>
${el('main', { class: mainClass }, `\n${el('h1', null, esc(heading))}\n${body}\n`)}
<footer class="wn-foot"><a href="/">Back to the game</a><a href="/privacy">Privacy</a>${communityFoot()}</footer>
</div>
</body>
</html>
`;
}

// ---- How to play

const usedIn = (e) => (e.usedIn ?? e.sounds ?? []).join(', ');
const titled = (e) => Boolean(e?.title);

function musicEntry(m) {
  return el('li', { 'data-music': m.key },
    `${esc(`"${m.title}" by ${m.author} (`)}${outLink(m.url, m.url)}${esc(`), licensed ${m.licence} (`)}`
    + `${outLink(m.licenceUrl, m.licenceUrl)}${esc(`); changes: ${m.changes}.`)}`);
}

function soundEntry(s) {
  return el('li', { 'data-sound': s.url },
    `${esc(`"${s.title}" by ${s.author} (`)}${outLink(s.url, s.url)}${esc(`), licensed ${s.licence}`)}`
    + (s.licenceUrl ? ` (${outLink(s.licenceUrl, s.licenceUrl)})` : '')
    + esc(`; in ${usedIn(s)}.`));
}

function librarySound(s) {
  return el('li', null, `${esc(`${s.vendor} ${s.id}: ${s.title} (`)}${outLink(s.url, s.url)}${esc(`); in ${usedIn(s)}.`)}`);
}

const list = (items, render) => el('ul', null, items.map(render).join(''));

// The credits as the credits panel has them, then the typeface.
export function creditsHtml(music = musicCredits, sounds = soundCredits()) {
  const own = sounds.licensed.filter((s) => String(s.id).startsWith(OWN_SOUND_PREFIX));
  const bought = sounds.licensed.filter((s) => !String(s.id).startsWith(OWN_SOUND_PREFIX));
  const attributed = sounds.required.filter(titled);
  return [
    el('p', { class: 'fan-notice' }, `${esc(PROJECT_NOTICE)}<br>${el('span', { class: 'rights' }, esc(`${RIGHTS_NOTICE} ${LICENCES_LINE}`))}`),
    el('section', { class: 'credits-music', 'aria-label': 'Music' }, [
      el('h3', null, 'Music'),
      el('p', null, 'Music used under Creative Commons Attribution licences:'),
      list(music.filter((m) => m.required && titled(m)), musicEntry),
      el('p', null, 'Also playing, dedicated to the public domain (CC0) - credited with thanks:'),
      list(music.filter((m) => !m.required && titled(m)), musicEntry),
    ].join('')),
    el('section', { class: 'credits-sounds', 'aria-label': 'Sounds' }, [
      el('h3', null, 'Sounds'),
      attributed.length
        ? el('p', { class: 'credits-required' }, 'Sound effects built from sounds used under Creative Commons Attribution licences:') + list(attributed, soundEntry)
        : '',
      el('p', null, 'Sound effects made from sounds dedicated to the public domain (CC0) - credited with thanks:'),
      list(sounds.courtesy.filter(titled), soundEntry),
      el('p', null, 'Sound effects from licensed libraries:'),
      list(bought, librarySound),
      el('p', null, esc(`The game's own sound effects were made by the ${PROJECT_NAME} team:`)),
      list(own, librarySound),
    ].join('')),
    el('section', { class: 'credits-type', 'aria-label': 'Typeface' }, [
      el('h3', null, 'Typeface'),
      el('p', null, `Source Serif 4, under the SIL Open Font License 1.1 (${el('a', { href: '/mw/fonts/OFL.txt' }, 'the licence')}).`),
    ].join('')),
  ].join('\n');
}

const section = (id, title, inner) => el('section', { class: 'g-section', id, 'data-section': id }, `${el('h2', null, esc(title))}\n${inner}`);

// The guide's sections with Controls for the default bindings, then Credits.
export function howToPlayPage({ sections = GuideSections, controls = controlsHelpPage(), credits = creditsHtml() } = {}) {
  const pages = sections.map((s) => (s.id === CONTROLS_SECTION ? controls : s));
  const toc = el('nav', { class: 'g-toc', 'aria-label': 'Sections' },
    [...pages.map((s) => el('a', { class: 'chip-btn', href: `#${s.id}` }, esc(s.title))), el('a', { class: 'chip-btn', href: '#credits' }, 'Credits')].join(''));
  const body = [toc, ...pages.map((s) => section(s.id, s.title, s.blocks.map(block).join('\n'))), section('credits', 'Credits', credits)].join('\n');
  return pageFrame({
    title: `How to play ${PROJECT_NAME}`,
    description: `How to play ${PROJECT_NAME}: the goal, the four classes, spells, shrines and pools, arena types, controls and tips for new players.`,
    path: '/how-to-play',
    stylesheet: '/how-to-play.css',
    heading: `How to play ${PROJECT_NAME}`,
    mainClass: 'g-page',
    body,
  });
}

// ---- What's new

function piece(p) {
  if (p.t === 'b') return el('strong', null, esc(p.s));
  if (p.t === 'code') return el('code', null, esc(p.s));
  if (p.t === 'a') return outLink(p.href, p.s);
  return esc(p.s);
}

// The day as the panel shows it, without the reader's "New" tags.
export function dayHtml(day, index) {
  const heading = el('h3', null, el('time', { datetime: day.date }, esc(longDate(day.date)))
    + (index === 0 ? el('span', { class: 'wn-tag' }, 'Latest') : ''));
  const items = day.items.map((item) => el('li', null, `${el('strong', null, esc(item.headline))} ${item.body.map(piece).join('')}`));
  return el('section', { class: index === 0 ? 'wn-day latest' : 'wn-day' }, `${heading}${el('ul', null, items.join(''))}`);
}

// At most `max` characters, cut at a word, with "..." when cut.
export function clip(text, max = DESCRIPTION_LENGTH) {
  const s = String(text).replace(/\s+/g, ' ').trim();
  if (s.length <= max) return s;
  const cut = s.slice(0, max - 3);
  const space = cut.lastIndexOf(' ');
  return `${(space > max / 2 ? cut.slice(0, space) : cut).replace(/[\s.,;:]+$/, '')}...`;
}

export function whatsNewDescription(data = WhatsNewData) {
  const lead = `${PROJECT_NAME} update notes: what changed, newest first.`;
  const first = data.days[0]?.items[0];
  if (!first) return lead;
  const text = [first.headline, first.body.map((p) => p.s ?? '').join('')].join(' ');
  return clip(`${lead} Latest (${newestDate(data)}): ${text}`);
}

export function whatsNewPage(data = WhatsNewData) {
  const body = [
    el('p', { class: 'muted small' }, esc(data.intro)),
    el('div', { class: 'wn-discord' }, el('p', null, 'Updates are also posted on our Discord:') + communityBig()),
    ...data.days.map(dayHtml),
  ].join('\n');
  return pageFrame({
    title: `What's new — ${PROJECT_NAME}`,
    description: whatsNewDescription(data),
    path: '/whats-new',
    stylesheet: '/whats-new.css',
    heading: "What's new",
    mainClass: 'whats-new',
    head: '<link rel="alternate" type="application/json" href="/whats-new.json">\n',
    body,
  });
}

export function whatsNewJson(data = WhatsNewData) {
  return `${JSON.stringify({ title: WHATS_NEW_TITLE, intro: data.intro, days: data.days }, null, 1)}\n`;
}

// ---- Privacy

export function privacyPage(policy = PrivacyPolicy) {
  const body = [
    el('p', { class: 'muted small' }, `Last updated ${el('time', { datetime: policy.updated }, esc(longDate(policy.updated)))}.`),
    el('section', { class: 'g-section pv-short', 'aria-label': 'The short version' },
      `${el('h2', null, 'The short version')}\n${el('ul', null, policy.short.map((t) => el('li', null, rich(t))).join(''))}`),
    ...policy.sections.map((s) => el('section', { class: 'g-section' }, `${el('h2', null, esc(s.title))}\n${s.blocks.map(block).join('\n')}`)),
  ].join('\n');
  return pageFrame({
    title: `Privacy — ${PROJECT_NAME}`,
    description: `How ${PROJECT_NAME} handles your data: what we collect, why, who can see it and your choices.`,
    path: '/privacy',
    stylesheet: '/how-to-play.css',
    heading: policy.title,
    mainClass: 'g-page',
    body,
  });
}

// ---- Stylesheets

// The rules of the app's token sheet that hold the design tokens: its leading
// ":root" rules (the light ones may leave out the page while it shows the
// arena) and the colour-scheme media block, up to the first rule of anything
// else. Taken at build time so the pages follow every token change.
export function tokenBlock(css) {
  const src = String(css);
  const token = /^(?::root(?:\[data-theme="(?:light|dark)"\])?(?::not\(:has\(> body\.playing\)\))?|@media \(prefers-color-scheme: (?:light|dark)\))\s*$/;
  let at = 0;
  let end = -1;
  let start = -1;
  for (;;) {
    const open = src.indexOf('{', at);
    if (open < 0) break;
    const raw = src.slice(at, open);
    const selector = raw.replace(/\/\*[\s\S]*?\*\//g, '').trim();
    if (!token.test(selector)) break;
    let depth = 0;
    let i = open;
    for (; i < src.length; i += 1) {
      if (src[i] === '{') depth += 1;
      else if (src[i] === '}' && --depth === 0) break;
    }
    if (depth !== 0) break;
    if (start < 0) start = at + raw.lastIndexOf(selector);
    end = i + 1;
    at = end;
  }
  const out = start < 0 ? '' : src.slice(start, end);
  if (!/--vq-bg\s*:/.test(out) || !/--mw-night\s*:/.test(out)) {
    throw new Error('staticPages: the token sheet has no leading :root block with --vq-* and --mw-* tokens');
  }
  return out;
}

// The five page stylesheets: the tokens, the shared frame, the page's own.
export const STYLESHEETS = Object.freeze({
  'how-to-play.css': ['frame.css', 'how-to-play.css'],
  'whats-new.css': ['frame.css', 'whats-new.css'],
  'hall.css': ['frame.css', 'hall.css'],
  'tournaments.css': ['frame.css', 'tournaments.css'],
  'share.css': ['frame.css', 'share.css'],
});

export function pageStylesheet(tokens, parts) {
  return `${tokens}\n\n${parts.join('\n')}`;
}

// Every file of the set: { fileName: text }. `tokensCss` is the app's token
// sheet; `readPart(name)` gives a page stylesheet source by name.
export function staticPageFiles({ tokensCss, readPart }) {
  const tokens = tokenBlock(tokensCss);
  const files = {
    'how-to-play.html': howToPlayPage(),
    'whats-new.html': whatsNewPage(),
    'whats-new.json': whatsNewJson(),
    'privacy.html': privacyPage(),
  };
  for (const [name, parts] of Object.entries(STYLESHEETS)) files[name] = pageStylesheet(tokens, parts.map(readPart));
  return files;
}
