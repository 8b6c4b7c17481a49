// The stats panel, feat badges, chat badges and the feat and level-up cards
// in a real page, built from the front end's own modules.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite, loadStyles, EVIL } from './kitPage.mjs';
import { manifestEntry, shrinePack } from '../web/engine/src/fixtures/artPacks.js';

const suite = kitSuite();

// Loads the tokens and the character stylesheet into the kit page.
const withStyles = (page) => loadStyles(page, ['tokens', 'screens/character']);

test('an editable stats panel: header, plus and minus buttons with their titles, unfolding tips, the footer', async (t) => {
  const page = await suite.open(t);
  await withStyles(page);
  const got = await page.evaluate(async () => {
    const { statPanel } = await import('/__kit/src/app/character/statPanel.js');
    const stored = [200, 80, 80, 80, 80, 80, 80, 80, 80, 80];
    const pending = [200, 90, 80, 80, 80, 80, 80, 80, 80, 80];
    const changes = [];
    const open = new Set();
    const panel = statPanel({ classId: 0, level: 5, stored, pending, points: 12, open, onChange: (next) => changes.push(next) });
    document.body.append(panel);
    const row = (name) => panel.querySelector(`.stat-row[data-stat="${name}"]`);
    const button = (name, kind) => row(name).querySelector(`.stat-${kind}`);
    const seen = {
      head: [panel.querySelector('.stat-points').textContent, panel.querySelector('.stat-points').className],
      agilityPlus: [button('agility', 'plus').disabled, button('agility', 'plus').title],
      memoryPlus: [button('memory', 'plus').disabled, button('memory', 'plus').title],
      memoryMinus: [button('memory', 'minus').disabled, button('memory', 'minus').title],
      constitutionMinus: button('constitution', 'minus').disabled,
      constitutionValue: [row('constitution').querySelector('.stat-value').textContent, row('constitution').querySelector('.stat-value').className],
      presenceInactive: row('presence').classList.contains('inactive'),
      empathyInactive: row('empathy').classList.contains('inactive'),
      foot: panel.querySelector('.stat-preview').textContent,
      tipHidden: getComputedStyle(row('strength').querySelector('.stat-tip')).display === 'none',
    };
    button('memory', 'plus').click();
    button('constitution', 'minus').click();
    row('strength').querySelector('.stat-name').click();
    seen.changes = changes;
    seen.open = [...open];
    seen.tipShown = row('strength').classList.contains('open') && getComputedStyle(row('strength').querySelector('.stat-tip')).display !== 'none';
    seen.nameTitle = row('strength').querySelector('.stat-name').title;
    seen.tipText = row('strength').querySelector('.stat-tip').textContent;
    row('strength').querySelector('.stat-name').click();
    seen.closed = [[...open], getComputedStyle(row('strength').querySelector('.stat-tip')).display === 'none'];
    return seen;
  });
  assert.deepEqual(got.head, ['You have 2 stat points to spend (10 chosen).', 'stat-points ok']);
  assert.deepEqual(got.agilityPlus, [true, 'Agility is at the 200 cap']);
  assert.deepEqual(got.memoryPlus, [false, '+1 Memory']);
  assert.deepEqual(got.memoryMinus, [true, 'Take back a point from Memory']);
  assert.equal(got.constitutionMinus, false);
  assert.deepEqual(got.constitutionValue, ['90', 'stat-value ok']);
  assert.deepEqual([got.presenceInactive, got.empathyInactive], [true, false]);
  assert.equal(got.foot, 'Health 46 \u2192 48 \u00b7 Spell points 17.25 \u2192 17.25');
  assert.equal(got.tipHidden, true);
  assert.deepEqual(got.changes, [[200, 90, 81, 80, 80, 80, 80, 80, 80, 80], [200, 89, 80, 80, 80, 80, 80, 80, 80, 80]]);
  assert.deepEqual(got.open, [9]);
  assert.equal(got.tipShown, true);
  assert.ok(got.tipText.startsWith('Strength 80: jump 159'));
  assert.equal(got.nameTitle, got.tipText);
  assert.deepEqual(got.closed, [[], true]);
});

test('a read-only stats panel, a panel with no points left to choose, and one with none at all', async (t) => {
  const page = await suite.open(t);
  const got = await page.evaluate(async () => {
    const { statPanel } = await import('/__kit/src/app/character/statPanel.js');
    const stats = [80, 80, 80, 80, 80, 80, 80, 80, 80, 80];
    const readOnly = statPanel({ classId: 0, level: 5, stored: stats, points: 5, rules: { enabled: false } });
    const spent = statPanel({ classId: 0, level: 5, stored: stats, pending: [82, 83, ...stats.slice(2)], points: 5, onChange() {} });
    const none = statPanel({ classId: 0, level: 5, stored: stats, points: 0 });
    const text = (panel, selector) => panel.querySelector(selector).textContent;
    return {
      readOnly: [text(readOnly, '.stat-points'), readOnly.querySelectorAll('button.stat-plus, button.stat-minus').length, text(readOnly, '.stat-preview'), text(readOnly, '.stats-panel > .muted.small')],
      spent: [text(spent, '.stat-points'), [...spent.querySelectorAll('.stat-plus')].every((b) => b.disabled)],
      none: [text(none, '.stat-points'), none.querySelector('.stat-points').classList.contains('muted')],
    };
  });
  assert.deepEqual(got.readOnly, [
    'You have 5 stat points to spend. Spend them in the Sanctum.', 0, 'Health 46 \u00b7 Spell points 17.25',
    "Hover or click a stat to see what it does. Only constitution, agility, strength and your class's spell point stat have an effect on this server.",
  ]);
  assert.deepEqual(got.spent, ['You have 0 stat points to spend (5 chosen).', true]);
  assert.deepEqual(got.none, ['No stat points to spend. You get 5 each level.', true]);
});

// Badge pixels: the ring's colour at the top middle, the pips' count along
// the bottom rim, grey luminance.
const badgePixels = async (page, calls) => page.evaluate(async (list) => {
  const { featBadge } = await import('/__kit/src/app/feats/featBadge.js');
  return list.map(([icon, tier, size, grey]) => {
    const canvas = featBadge(icon, tier, size, grey);
    const data = canvas.getContext('2d').getImageData(0, 0, size, size).data;
    return { size, data: Array.from(data), standing: canvas.dataset.standing ?? null };
  });
}, calls);

const pixel = ({ size, data }, x, y) => data.slice((y * size + x) * 4, (y * size + x) * 4 + 4);
const TIERS = [[192, 138, 82], [201, 209, 218], [232, 192, 72], [127, 219, 255], [199, 125, 255]];
const FACE_TOP = [43, 59, 80];

// Runs of pixels near a colour along a row.
function runsNear(badge, y, rgb, tolerance) {
  let runs = 0;
  let inside = false;
  for (let x = 0; x < badge.size; x += 1) {
    const [r, g, b] = pixel(badge, x, y);
    const near = Math.abs(r - rgb[0]) + Math.abs(g - rgb[1]) + Math.abs(b - rgb[2]) < tolerance;
    if (near && !inside) runs += 1;
    inside = near;
  }
  return runs;
}

test('badges: the ring in the tier colour, a pip per tier from 28 pixels, tiers clamped', async (t) => {
  const page = await suite.open(t);
  const badges = await badgePixels(page, [
    ['', 1, 128], ['', 2, 128], ['', 3, 128], ['', 4, 128], ['', 5, 128],
    ['', 1, 96], ['', 3, 96], ['', 5, 96], ['', 0, 96], ['', 9, 96], ['', 9, 128],
    ['', 3, 24], ['', 3, 28],
  ]);
  for (let tier = 1; tier <= 5; tier += 1) {
    const [r, g, b, a] = pixel(badges[tier - 1], 64, 18);
    const want = TIERS[tier - 1].map((c, i) => c * 0.85 + FACE_TOP[i] * 0.15);
    assert.equal(a, 255);
    [r, g, b].forEach((c, i) => assert.ok(Math.abs(c - want[i]) <= 12, `tier ${tier}: ring ${[r, g, b]} is not ${want}`));
  }
  const pips = (badge, tier) => runsNear(badge, 90, TIERS[tier - 1], 60);
  assert.deepEqual([pips(badges[5], 1), pips(badges[6], 3), pips(badges[7], 5)], [1, 3, 5]);
  // Tier 0 is drawn as Bronze with one pip, tier 9 as Arcane with five.
  assert.equal(pips(badges[8], 1), 1);
  assert.equal(pips(badges[9], 5), 5);
  assert.deepEqual(pixel(badges[10], 64, 18), pixel(badges[4], 64, 18));
  // No pips below 28 pixels: nothing gold along the bottom rim of a 24-pixel badge.
  const goldIn = (badge, rows) => rows.some((y) => runsNear(badge, y, TIERS[2], 90) > 0);
  assert.equal(goldIn(badges[11], [21, 22, 23]), false);
  assert.equal(goldIn(badges[12], [25, 26, 27]), true);
});

test('a grey badge is the luminance of the coloured one, dimmed', async (t) => {
  const page = await suite.open(t);
  const [colour, grey] = await badgePixels(page, [['rune:esh', 5, 64, false], ['rune:esh', 5, 64, true]]);
  let checked = 0;
  for (let y = 0; y < 64; y += 3) {
    for (let x = 0; x < 64; x += 3) {
      const [r, g, b, a] = pixel(colour, x, y);
      const [gr, gg, gb, ga] = pixel(grey, x, y);
      if (a !== 255) continue;
      const l = (0.3 * r + 0.59 * g + 0.11 * b) * 0.55;
      assert.ok(Math.abs(gr - l) <= 1.5 && gr === gg && gg === gb, `(${x}, ${y}): ${[gr, gg, gb]} for ${[r, g, b]}`);
      assert.equal(ga, a);
      checked += 1;
    }
  }
  assert.ok(checked > 200);
});

test('art that is late: the badge stands with its fall-back rune and is drawn again when the art arrives', async (t) => {
  const page = await suite.open(t);
  const got = await page.evaluate(async () => {
    const { featIcons, setFeatArt } = await import('/__kit/src/app/feats/featIcons.js');
    const { featBadge } = await import('/__kit/src/app/feats/featBadge.js');
    let arrive;
    let art;
    setFeatArt({
      ultimateGlyph(key, size, onArrive) {
        arrive = onArrive;
        return art;
      },
    });
    const icons = featIcons('kit-source');
    let redraws = 0;
    icons.onReady(() => { redraws += 1; });
    const centre = (canvas) => Array.from(canvas.getContext('2d').getImageData(32, 32, 1, 1).data);
    const before = icons.icon('ult:empower', 2, 64);
    const same = icons.icon('ult:empower', 2, 64) === before;
    // The Ar rune's stroke runs through (1,1)-(4,1) on its grid; its first
    // point (1,5) lies left of the centre, the dot at (5,5).
    const lit = (canvas) => {
      const d = canvas.getContext('2d').getImageData(0, 0, 64, 64).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i + 1] > 180 && d[i + 2] > 180 && d[i] < 190) n += 1;
      return n;
    };
    const red = document.createElement('canvas');
    red.width = 16;
    red.height = 16;
    red.getContext('2d').fillStyle = '#ff0000';
    red.getContext('2d').fillRect(0, 0, 16, 16);
    art = red;
    arrive();
    const after = icons.icon('ult:empower', 2, 64);
    return {
      standing: before.dataset.standing ?? null,
      same,
      runeLit: lit(before),
      redraws,
      afterStanding: after.dataset.standing ?? null,
      replaced: after !== before,
      centre: centre(after),
      runeStanding: featBadge('rune:ar', 2, 64).dataset.standing ?? null,
      shrineStanding: featBadge('art:stonebreaker', 2, 64).dataset.standing ?? null,
      withArt: featBadge('art:stonebreaker', 2, 64, false, red).dataset.standing ?? null,
    };
  });
  assert.equal(got.standing, '1');
  assert.equal(got.same, true);
  assert.ok(got.runeLit > 40, `fall-back rune pixels: ${got.runeLit}`);
  assert.equal(got.redraws, 1);
  assert.equal(got.afterStanding, null);
  assert.equal(got.replaced, true);
  assert.deepEqual(got.centre, [255, 0, 0, 255]);
  assert.deepEqual([got.runeStanding, got.shrineStanding, got.withArt], [null, '1', null]);
});

test('chat badges: on "[Feats] " lines naming a known feat, never on "[Feat] " or unknown names', async (t) => {
  const page = await suite.open(t);
  const got = await page.evaluate(async (evil) => {
    const { featChatBadge } = await import('/__kit/src/app/feats/featChatBadge.js');
    const { featIcons } = await import('/__kit/src/app/feats/featIcons.js');
    const badge = featChatBadge('[Feats] Ash earned the feat "Lifegiver"!');
    const reference = featIcons().icon('rune:bel', 1, 40).getContext('2d').getImageData(0, 0, 40, 40).data;
    const drawn = badge.getContext('2d').getImageData(0, 0, 40, 40).data;
    return {
      badge: [badge.tagName, badge.className, badge.dataset.icon, badge.getAttribute('aria-hidden'), badge.width, badge.height],
      samePixels: drawn.every((v, i) => v === reference[i]),
      others: [
        featChatBadge('[Feat] Ash earned the feat "Lifegiver"!'),
        featChatBadge('[Feats] Ash earned the feat "Nobody Knows"'),
        featChatBadge('[Feats] no quotes here'),
        featChatBadge(`[Feats] "${evil}"`),
        featChatBadge(' [Feats] "Lifegiver"'),
      ].map((b) => b ?? null),
      pwned: window.__pwned ?? null,
    };
  }, EVIL);
  assert.deepEqual(got.badge, ['CANVAS', 'feat-chat-badge', 'rune:bel', 'true', 40, 40]);
  assert.equal(got.samePixels, true);
  assert.deepEqual(got.others, [null, null, null, null, null]);
  assert.equal(got.pwned, null);
});

test('feat and level-up cards appear, join, and leave by the clock; names are text', async (t) => {
  const page = await suite.open(t, { colorScheme: 'dark' });
  await withStyles(page);
  await page.evaluate(async () => {
    const { FeatToasts } = await import('/__kit/src/app/feats/featToasts.js');
    const { featIcons } = await import('/__kit/src/app/feats/featIcons.js');
    window.now = 0;
    window.toasts = new FeatToasts(featIcons(), () => window.now, () => ({ featMs: 1000, levelMs: 2000, stack: 3 }));
    document.body.append(window.toasts.root);
  });
  const cards = () => page.evaluate(() => [...document.querySelectorAll('.feat-toast')].map((c) => ({
    kind: c.dataset.kind,
    tier: c.dataset.tier,
    life: c.style.getPropertyValue('--life'),
    title: c.querySelector('.feat-toast-title').textContent,
    name: c.querySelector('.feat-toast-name').textContent,
    detail: c.querySelector('.feat-toast-detail')?.textContent ?? null,
  })));

  const root = await page.evaluate(() => [window.toasts.root.className, window.toasts.root.getAttribute('role'), window.toasts.root.getAttribute('aria-live')]);
  assert.deepEqual(root, ['feat-toasts', 'status', 'polite']);

  await page.evaluate((evil) => {
    for (const name of ['Lifegiver', 'Rampage', evil, 'Fourth']) window.toasts.feat({ flags: 0, tier: 2, icon: 'rune:bel', name, goal: '', description: `For ${name}` });
  }, EVIL);
  const first = await cards();
  assert.deepEqual(first.map((c) => c.name), ['Lifegiver', 'Rampage', EVIL]);
  assert.deepEqual(first[0], { kind: 'feat', tier: '2', life: '1000ms', title: 'Feat earned', name: 'Lifegiver', detail: 'For Lifegiver' });
  const safe = await page.evaluate(() => ({ images: document.querySelectorAll('.feat-toasts img').length, pwned: window.__pwned ?? null }));
  assert.deepEqual(safe, { images: 0, pwned: null });

  const badge = await page.evaluate(() => {
    const c = document.querySelector('.feat-toast canvas.feat-toast-badge');
    return [c.width, c.height, c.style.width, c.getAttribute('aria-hidden')];
  });
  assert.deepEqual(badge, [68, 68, '34px', 'true']);

  // The stylesheet fades each card out at the end of its own life.
  const timing = await page.evaluate(() => {
    const style = getComputedStyle(document.querySelector('.feat-toast'));
    return [style.animationName, style.animationDelay, getComputedStyle(document.querySelector('.feat-toast-title')).color];
  });
  assert.deepEqual(timing, ['feat-toast-in, feat-toast-out', '0s, 0.6s', 'rgb(201, 209, 218)']);

  // The timer that runs while cards show takes the first three away and shows the fourth.
  await page.evaluate(() => { window.now = 1000; });
  await page.waitForFunction(() => [...document.querySelectorAll('.feat-toast-name')].map((n) => n.textContent).join() === 'Fourth');

  await page.evaluate(() => {
    window.toasts.level(12);
    window.toasts.feat({ flags: 1, tier: 3, icon: 'rune:ith', name: 'Journeyman', goal: '', description: '' });
  });
  const level = await cards();
  assert.deepEqual(level.map((c) => [c.kind, c.title, c.name, c.detail]), [
    ['feat', 'Feat earned', 'Fourth', 'For Fourth'],
    ['level', 'Level up!', 'Level 12', 'Feat earned: "Journeyman"'],
  ]);
  assert.equal(level[1].life, '2000ms');
  assert.equal(level[1].tier, '3');

  await page.evaluate(() => { window.now = 3000; });
  await page.waitForFunction(() => document.querySelectorAll('.feat-toast').length === 0);
  await page.evaluate(() => window.toasts.dispose());
  assert.equal(await page.evaluate(() => document.querySelector('.feat-toasts')), null);
});

test('cards drawn before their art arrived are drawn again with it', async (t) => {
  const page = await suite.open(t);
  const got = await page.evaluate(async () => {
    const { FeatToasts } = await import('/__kit/src/app/feats/featToasts.js');
    const { featIcons, setFeatArt } = await import('/__kit/src/app/feats/featIcons.js');
    let arrive;
    let art;
    setFeatArt({ shrineImage(name, onArrive) { arrive = onArrive; return art; } });
    const toasts = new FeatToasts(featIcons('toast-source'), () => 0, () => ({ featMs: 60000, levelMs: 60000, stack: 3 }));
    document.body.append(toasts.root);
    toasts.feat({ flags: 0, tier: 2, icon: 'art:stonebreaker', name: 'Stonebreaker', goal: '', description: '' });
    const centre = () => Array.from(document.querySelector('.feat-toast-badge').getContext('2d').getImageData(34, 34, 1, 1).data);
    const firstCard = document.querySelector('.feat-toast');
    const before = centre();
    art = document.createElement('canvas');
    art.width = 8;
    art.height = 8;
    const ctx = art.getContext('2d');
    ctx.fillStyle = '#00ff00';
    ctx.fillRect(0, 0, 8, 8);
    arrive();
    const after = centre();
    const rebuilt = document.querySelector('.feat-toast') !== firstCard;
    toasts.dispose();
    return { before, after, rebuilt };
  });
  assert.notDeepEqual(got.before, [0, 255, 0, 255]);
  assert.deepEqual(got.after, [0, 255, 0, 255]);
  assert.equal(got.rebuilt, true);
});

test('legacy-kit images not decoded yet are asked for again until they come; a failed shrine pack falls back to them', async (t) => {
  const page = await suite.open(t);
  await page.evaluate(async () => {
    const { featIcons, setFeatArt } = await import('/__kit/src/app/feats/featIcons.js');
    const green = document.createElement('canvas');
    green.width = 8;
    green.height = 8;
    green.getContext('2d').fillStyle = '#00ff00';
    green.getContext('2d').fillRect(0, 0, 8, 8);
    window.asked = [];
    setFeatArt({
      shrineImage: () => null,
      legacyImage(source, name) {
        window.asked.push([source, name]);
        return window.asked.length < 3 ? undefined : green;
      },
    });
    const icons = featIcons('legacy-source');
    window.redraws = 0;
    window.latest = icons.icon('art:desecrator', 3, 64);
    icons.onReady(() => {
      window.redraws += 1;
      window.latest = icons.icon('art:desecrator', 3, 64);
    });
  });
  await page.waitForFunction(() => !window.latest.dataset.standing);
  const got = await page.evaluate(() => ({
    asked: window.asked,
    redraws: window.redraws,
    centre: Array.from(window.latest.getContext('2d').getImageData(32, 32, 1, 1).data),
  }));
  assert.deepEqual(got.asked, [['legacy-source', 'shrine'], ['legacy-source', 'shrine'], ['legacy-source', 'shrine']]);
  assert.equal(got.redraws, 2);
  assert.deepEqual(got.centre, [0, 255, 0, 255]);
});

test('a Stonebreaker badge waits on the real shrine pack, then wears its icon in the neutral colours', async (t) => {
  const page = await suite.open(t);
  const pack = Array.from(shrinePack());
  const { url, sha256, bytes } = manifestEntry('shrine', '/art/shrine-pack.gz', shrinePack());
  const entry = { url, sha256, bytes };
  const got = await page.evaluate(async ({ packBytes, manifest }) => {
    const { ShrinePackSource, shrineIcon } = await import('/__kit/engine/src/art/packs/objectivePacks.js');
    const { setFeatArt, featIcons } = await import('/__kit/src/app/feats/featIcons.js');
    const { shrineImageProvider } = await import('/__kit/src/app/feats/featArt.js');
    const served = [];
    const fetchPack = async (url) => {
      served.push(String(url));
      if (String(url).endsWith('/art/shrine.json')) return new Response(JSON.stringify(manifest), { headers: { 'content-type': 'application/json' } });
      return new Response(new Uint8Array(packBytes));
    };
    const source = new ShrinePackSource(fetchPack);
    setFeatArt({ shrineImage: shrineImageProvider(source, (name) => shrineIcon(name, 0, source)) });
    const icons = featIcons('shrine-test');
    const first = icons.icon('art:stonebreaker', 3, 64);
    const standing = first.dataset.standing ?? null;
    await new Promise((resolve) => icons.onReady(resolve));
    const after = icons.icon('art:stonebreaker', 3, 64);
    const pixels = (c) => c.getContext('2d').getImageData(0, 0, 64, 64).data;
    const [a, b] = [pixels(first), pixels(after)];
    let changed = 0;
    for (let i = 0; i < a.length; i += 4) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) changed += 1;
    return { standing, afterStanding: after.dataset.standing ?? null, served, changed };
  }, { packBytes: pack, manifest: entry });
  assert.equal(got.standing, '1', 'drawn on its fall-back while the pack loads');
  assert.equal(got.afterStanding, null, 'drawn again with the art');
  assert.ok(got.changed > 100, `the icon replaced the fall-back mark (${got.changed} pixels changed)`);
  assert.deepEqual(got.served.map((u) => new URL(u, 'http://x').pathname), ['/art/shrine.json', '/art/shrine-pack.gz']);
});
