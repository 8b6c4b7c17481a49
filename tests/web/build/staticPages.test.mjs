import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import {
  STYLESHEETS, clip, creditsHtml, esc, howToPlayPage, privacyPage, staticPageFiles, tokenBlock, whatsNewJson, whatsNewPage,
} from '../../../web/build/staticPages.mjs';
import { GuideSections } from '../../../web/src/app/pages/guideSections.js';
import { WhatsNewData } from '../../../web/src/app/pages/whatsNewData.js';
import { controlsHelpPage } from '../../../web/src/app/input/controlsHelp.js';
import { bindingText, layoutDefaultKeys } from '../../../web/src/app/input/keyBindings.js';

const web = fileURLToPath(new URL('../../../web/', import.meta.url));
const tokensCss = readFileSync(`${web}src/app/styles/tokens.css`, 'utf8');
const builtFiles = () => staticPageFiles({ tokensCss, readPart: (name) => readFileSync(`${web}build/static/${name}`, 'utf8') });

const EVIL = '<script>alert(1)</script> & "quoted"';
const EVIL_ESCAPED = '&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;quoted&quot;';

const all = (html, re) => [...html.matchAll(re)].map((m) => m[1]);
const hrefsOf = (html) => all(html, /<a [^>]*href="([^"]*)"/g);

// Text outside tags must never hold a raw "<" or an unescaped "&".
function assertNoStrayMarkup(html) {
  assert.doesNotMatch(html, /<script/i, 'no script element');
  assert.doesNotMatch(html, /\son[a-z]+=/i, 'no event handler attribute');
  assert.doesNotMatch(html, /&(?!(?:amp|lt|gt|quot|#39);)/, 'every & is an entity');
  for (const href of hrefsOf(html)) {
    assert.match(href, /^(?:https:\/\/|\/(?!\/)|#)/, `link target ${href}`);
  }
}

test('every static page has the shared frame, head and links back to the app', () => {
  const files = builtFiles();
  const pages = [
    ['how-to-play.html', '/how-to-play', '/how-to-play.css', 'How to play Menhirwarden'],
    ['whats-new.html', '/whats-new', '/whats-new.css', "What&#39;s new — Menhirwarden"],
    ['privacy.html', '/privacy', '/how-to-play.css', 'Privacy — Menhirwarden'],
  ];
  for (const [file, path, sheet, title] of pages) {
    const html = files[file];
    assert.match(html, /^<!doctype html>\n<html lang="en">/, file);
    assert.ok(html.includes(`<title>${title}</title>`), `${file} title`);
    assert.ok(html.includes(`<link rel="canonical" href="https://menhirwarden.example${path}">`), `${file} canonical`);
    assert.ok(html.includes(`<meta property="og:url" content="https://menhirwarden.example${path}">`), `${file} preview address`);
    assert.ok(html.includes('<link rel="icon" href="/icon.png">'), `${file} icon`);
    assert.ok(html.includes('<meta name="theme-color" content="#121923">'), `${file} theme colour`);
    assert.ok(html.includes(`<link rel="stylesheet" href="${sheet}">`), `${file} stylesheet`);
    assert.match(html, /<meta name="description" content="[^"]{20,}">/, `${file} description`);
    assert.ok(html.includes('<header class="wn-top"><a class="wn-brand" href="/">MENHIRWARDEN</a><span class="spacer"></span><a class="wn-play" href="/">Play in your browser</a></header>'), `${file} top bar`);
    const foot = html.slice(html.indexOf('<footer class="wn-foot">'));
    assert.deepEqual(hrefsOf(foot), ['/', '/privacy', 'https://discord.gg/menhirwarden'], `${file} footer links`);
    assert.match(foot, /<a class="discord-foot"[^>]* target="_blank" rel="noopener noreferrer"[^>]*><svg class="discord-glyph" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path fill="currentColor" d="M[^"]+"><\/path><\/svg>Discord community<\/a>/);
    assert.equal(all(html, /<(main)[\s>]/g).length, 1, `${file} one main`);
    assertNoStrayMarkup(html);
  }
});

test('the guide page holds every section in order, Controls for the default bindings, then Credits', () => {
  const html = builtFiles()['how-to-play.html'];
  const ids = all(html, /<section class="g-section" id="([^"]*)"/g);
  assert.deepEqual(ids, [...GuideSections.map((s) => s.id), 'credits']);
  assert.deepEqual(all(html, /<a class="chip-btn" href="#([^"]*)"/g), ids, 'the contents list links every section');
  const controlsOf = (page) => page.slice(page.indexOf('id="controls"'), page.indexOf('id="tips"'));
  const controls = controlsOf(html);
  const defaults = layoutDefaultKeys('standard');
  assert.ok(controls.includes(`<strong>${esc(bindingText(defaults, 'cast'))}</strong> casts`), 'the default cast binding is named');
  assert.equal(all(controls, /<(table) class="g-table">/g).length, controlsHelpPage().blocks.filter((b) => b.table).length);
  const keys = { ...defaults, cast: ['KeyJ'] };
  const changed = controlsOf(howToPlayPage({ controls: controlsHelpPage(keys), credits: '' }));
  assert.ok(changed.includes(`<strong>${esc(bindingText(keys, 'cast'))}</strong> casts`), 'the bindings given are the ones shown');
  assert.ok(!changed.includes(`<strong>${esc(bindingText(defaults, 'cast'))}</strong> casts`));
  const credits = html.slice(html.indexOf('id="credits"'));
  for (const part of ['class="fan-notice"', 'class="credits-music"', 'class="credits-sounds"', 'href="/mw/fonts/OFL.txt"']) {
    assert.ok(credits.includes(part), part);
  }
});

test('guide texts are escaped, bold passages become strong and nothing else is markup', () => {
  const sections = [
    { id: 'a"b<c', title: EVIL, blocks: [
      { p: '**Pools.** Stand in a pool' },
      { p: 'A lone **** stays' },
      { p: `**${EVIL}** after` },
      { list: [EVIL, '**<b>**'] },
      { table: [[EVIL, '**x & y**']], head: ['<th>', 'B'] },
    ] },
  ];
  const html = howToPlayPage({ sections, credits: '' });
  assertNoStrayMarkup(html);
  assert.ok(html.includes('<p><strong>Pools.</strong> Stand in a pool</p>'));
  assert.ok(html.includes('<p>A lone **** stays</p>'));
  assert.ok(html.includes(`<p><strong>${EVIL_ESCAPED}</strong> after</p>`));
  assert.ok(html.includes(`<li>${EVIL_ESCAPED}</li><li><strong>&lt;b&gt;</strong></li>`));
  assert.ok(html.includes(`<thead><tr><th>&lt;th&gt;</th><th>B</th></tr></thead><tbody><tr><th scope="row">${EVIL_ESCAPED}</th><td><strong>x &amp; y</strong></td></tr></tbody>`));
  assert.ok(html.includes('id="a&quot;b&lt;c" data-section="a&quot;b&lt;c"><h2>&lt;script&gt;'));
});

test('credits link only https and own-origin addresses, in a new tab without opener', () => {
  const music = [
    { key: 'Menu', title: EVIL, author: 'A & B', url: 'javascript:alert(1)', licence: 'CC BY 4.0', licenceUrl: 'https://creativecommons.org/licenses/by/4.0/', changes: 'none', required: true },
    { key: 'Chat', title: 'Calm', author: 'C', url: '//elsewhere.example/x', licence: 'CC0', licenceUrl: '/mw/fonts/OFL.txt', changes: 'cut', required: false },
    { key: 'Grid', title: '', author: '', url: '', licence: '', licenceUrl: '', changes: '', required: false },
  ];
  const sounds = {
    required: [],
    courtesy: [{ title: 'Rain', author: 'D', url: 'http://plain.example/rain', licence: 'CC0', licenceUrl: '', sounds: ['rain', 'storm'] }],
    licensed: [
      { vendor: 'Lib', id: 'L-1', title: 'Door <creak>', url: 'https://lib.example/1', sounds: ['door'] },
      { vendor: 'Us', id: 'owner-7', title: 'Chime', url: 'https://own.example/7', sounds: ['chime'] },
    ],
  };
  const html = creditsHtml(music, sounds);
  assertNoStrayMarkup(html);
  assert.deepEqual(hrefsOf(html), [
    'https://creativecommons.org/licenses/by/4.0/', '/mw/fonts/OFL.txt', 'https://lib.example/1', 'https://own.example/7', '/mw/fonts/OFL.txt',
  ]);
  const fromData = html.slice(0, html.indexOf('class="credits-type"'));
  for (const a of fromData.match(/<a [^>]*>/g)) assert.match(a, /target="_blank" rel="noopener"/, a);
  assert.ok(html.includes(`<li data-music="Menu">&quot;${EVIL_ESCAPED}&quot; by A &amp; B (javascript:alert(1)), licensed CC BY 4.0 (`), 'an unsafe address stays text');
  assert.ok(html.includes('(http://plain.example/rain), licensed CC0; in rain, storm.'), 'plain http is not linked; no licence link without one');
  assert.equal((html.match(/<li data-music=/g) ?? []).length, 2, 'an untitled track is left out');
  assert.ok(!html.includes('credits-required'), 'no attribution heading without attribution sounds');
  const own = html.slice(html.indexOf('own sound effects'));
  assert.ok(own.includes('Us owner-7: Chime') && !own.includes('L-1'), 'own sounds listed apart');
  const withRequired = creditsHtml(music, { ...sounds, required: sounds.courtesy });
  assert.ok(withRequired.includes('<p class="credits-required">Sound effects built from sounds used under Creative Commons Attribution licences:</p>'));
});

test("what's new page and JSON come from the change log, escaped", () => {
  const data = {
    intro: `Intro ${EVIL}`,
    days: [
      { date: '2026-12-01', items: [{ headline: 'First & foremost.', body: [
        { t: 'text', s: 'Press ' }, { t: 'b', s: '<Feedback>' }, { t: 'text', s: ', type ' }, { t: 'code', s: '/sync off & on' },
        { t: 'text', s: ', read ' }, { t: 'a', s: 'this', href: 'javascript:alert(1)' }, { t: 'text', s: ' or ' },
        { t: 'a', s: 'that', href: '/how-to-play' }, { t: 'text', s: ' or ' }, { t: 'a', s: 'there', href: 'https://example.org/x?a=1&b=2' },
      ] }] },
      { date: '2026-11-30', items: [{ headline: EVIL, body: [] }, { headline: 'Two.', body: [{ t: 'text', s: 'x' }] }] },
    ],
  };
  const html = whatsNewPage(data);
  assertNoStrayMarkup(html);
  const days = all(html, /<section class="(wn-day[^"]*)">/g);
  assert.deepEqual(days, ['wn-day latest', 'wn-day']);
  assert.ok(html.includes('<h3><time datetime="2026-12-01">1 December 2026</time><span class="wn-tag">Latest</span></h3>'));
  assert.ok(html.includes('<h3><time datetime="2026-11-30">30 November 2026</time></h3>'), 'only the first day is tagged');
  assert.ok(html.includes('<li><strong>First &amp; foremost.</strong> Press <strong>&lt;Feedback&gt;</strong>, type <code>/sync off &amp; on</code>, read this or <a href="/how-to-play" target="_blank" rel="noopener">that</a> or <a href="https://example.org/x?a=1&amp;b=2" target="_blank" rel="noopener">there</a></li>'));
  assert.ok(html.includes(`<p class="muted small">Intro ${EVIL_ESCAPED}</p>`));
  assert.ok(html.includes('<link rel="alternate" type="application/json" href="/whats-new.json">'));
  assert.match(html, /<meta name="description" content="Menhirwarden update notes: what changed, newest first\. Latest \(2026-12-01\): First &amp; foremost\. Press &lt;Feedback&gt;, type/);
  assert.match(html, /<div class="wn-discord"><p>Updates are also posted on our Discord:<\/p><a class="discord-btn" href="https:\/\/discord.gg\/menhirwarden" target="_blank" rel="noopener noreferrer"/);

  const json = JSON.parse(whatsNewJson(data));
  assert.deepEqual(Object.keys(json), ['title', 'intro', 'days']);
  assert.equal(json.title, "What's new in Menhirwarden");
  assert.deepEqual({ intro: json.intro, days: json.days }, data);
  assert.deepEqual(JSON.parse(builtFiles()['whats-new.json']).days, WhatsNewData.days, 'the built JSON is the app\'s own change log');

  const empty = whatsNewPage({ intro: 'None yet.', days: [] });
  assert.ok(!empty.includes('wn-day'));
  assert.match(empty, /<meta name="description" content="Menhirwarden update notes: what changed, newest first\.">/);
});

test('the description is cut at a word to about 300 characters', () => {
  const long = Array.from({ length: 80 }, (_, i) => `word${i}`).join(' ');
  const cut = clip(long);
  assert.ok(cut.length <= 300 && cut.length > 250, String(cut.length));
  assert.ok(cut.endsWith('...') && long.startsWith(cut.slice(0, -3)) && long[cut.length - 3] === ' ', cut);
  assert.equal(clip('short  text'), 'short text');
  const unbroken = 'x'.repeat(400);
  assert.equal(clip(unbroken), `${'x'.repeat(297)}...`);
  const page = whatsNewPage({ intro: '', days: [{ date: '2026-12-01', items: [{ headline: 'Long.', body: [{ t: 'text', s: long }] }] }] });
  const description = page.match(/<meta name="description" content="([^"]*)">/)[1];
  assert.ok(description.endsWith('...') && description.length <= 300);
});

test('the privacy page has its short version and every section in order', () => {
  const html = privacyPage();
  assert.ok(html.includes('<h1>Privacy policy</h1>'));
  assert.deepEqual(all(html, /<h2>([^<]*)<\/h2>/g), [
    'The short version', 'What we collect', 'Why we use it', 'What other players and the public can see', 'Who else handles it',
    'How long we keep it', 'Cookies and your browser', 'Your choices and rights', 'Children', 'Security', 'Changes', 'Contact',
  ]);
  const odd = privacyPage({ title: EVIL, updated: '2026-12-01', short: [EVIL], sections: [{ title: EVIL, blocks: [{ p: EVIL }] }] });
  assertNoStrayMarkup(odd);
  assert.ok(odd.includes(`<h1>${EVIL_ESCAPED}</h1>`));
});

test('the page stylesheets begin with the app token block', () => {
  const files = builtFiles();
  const tokens = tokenBlock(tokensCss);
  assert.match(tokens, /^:root \{/);
  assert.match(tokens, /--vq-bg:/);
  assert.match(tokens, /--mw-night:/);
  assert.match(tokens, /--mw-vellum:/);
  assert.match(tokens, /--vq-team-sable:/);
  assert.match(tokens, /:root\[data-theme="light"\]/);
  assert.match(tokens, /@media \(prefers-color-scheme: light\) \{[\s\S]*\}\s*\}$/);
  assert.doesNotMatch(tokens, /data-team-colours/, 'rules past the tokens are left out');
  const own = { 'how-to-play.css': '.g-table', 'whats-new.css': '.wn-day', 'hall.css': '.hall-', 'tournaments.css': '.tn-', 'share.css': '.res-' };
  assert.deepEqual(Object.keys(STYLESHEETS).sort(), Object.keys(own).sort());
  for (const [name, marker] of Object.entries(own)) {
    const css = files[name];
    assert.ok(css.startsWith(tokens), `${name} starts with the tokens`);
    const rest = css.slice(tokens.length);
    for (const part of ['.wn-page', '.discord-btn', '.voice-mark', marker]) assert.ok(rest.includes(part), `${name}: ${part}`);
    assert.equal((css.match(/\{/g) ?? []).length, (css.match(/\}/g) ?? []).length, `${name} braces balance`);
  }
});

test('the token block is taken from the sheet as it is and a sheet without tokens fails the build', () => {
  const sheet = '/* tokens */\n:root {\n  --vq-bg: #000;\n  --mw-night: #111;\n}\n@media (prefers-color-scheme: light) {\n  :root { --vq-bg: #fff; }\n}\n.x { color: red; }\n:root { --late: 1; }\n';
  assert.equal(tokenBlock(sheet), ':root {\n  --vq-bg: #000;\n  --mw-night: #111;\n}\n@media (prefers-color-scheme: light) {\n  :root { --vq-bg: #fff; }\n}');
  assert.throws(() => tokenBlock('.x { --vq-bg: #000; --mw-night: #111; }'), /token/);
  assert.throws(() => tokenBlock(':root { --vq-bg: #000; }'), /token/);
  assert.throws(() => tokenBlock(':root { --vq-bg: #000; --mw-night: #111;'), /token/, 'an unclosed block');
});
