import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  MatchMode, botSkill, botSkillName, createUltimateIcons, directionFromYaw, interfaceModeFor, interfaceModeIndex, matchModes,
  modeById, modeByKey, modeFromRules, readUltimateIconManifest, titleWithMode, ultimateGlyphText, ultimateNumberOfKey,
  yawFromDirection,
} from '../../../../../../web/engine/src/game/matches/matchModes.js';
import { answer, jsonAnswer, scriptedFetch } from '../../fixtures/fetch.js';

describe('match modes', () => {
  const words = [
    [0, MatchMode.Conquest],
    [272, MatchMode.Escort],
    [256, MatchMode.TwoTeams],
    [272 + 8192, MatchMode.CaptureTheFlag],
    [65536 + 8192, MatchMode.Epic],
    [1596, MatchMode.FreeForAll],
    [22, MatchMode.Deathmatch],
    [4096, 5],
    [6, MatchMode.Custom],
    [1596 | 2, MatchMode.Custom],
  ];
  for (const [word, mode] of words) test(`the rule word ${word} is mode ${mode}`, () => assert.equal(modeFromRules(word), mode));

  test('every row stands at its id and carries its player texts', () => {
    matchModes.forEach((m, i) => {
      assert.equal(m.id, i);
      for (const text of [m.about, m.tip, m.win]) assert.ok(typeof text === 'string' && text.length > 0, `${m.key}`);
      assert.ok(m.rulesLines.length > 0 && m.rulesLines.every((l) => l.length > 0), `${m.key}`);
      assert.equal(m.adminOnly, false);
    });
    assert.equal(modeByKey('epic').win.startsWith('The first order to the score limit (1,000) wins at once.'), true);
    assert.deepEqual(modeByKey('ffa').rulesLines.at(-1), "Half the arena's time limit.");
  });

  test('look-ups: an unknown id is Conquest, an unknown key nothing', () => {
    assert.equal(modeById(42).key, 'conquest');
    assert.equal(modeById(7).key, 'escort');
    assert.equal(modeByKey('warfront'), undefined);
  });

  const titles = [
    ['Ashen Field (ctf)', 'Ashen Field (ctf)'],
    ['Ashen Field (CTF)', 'Ashen Field (CTF)'],
    ['Ashen Field (Capture The Flag)', 'Ashen Field (Capture The Flag)'],
    ['Ashen Field', 'Ashen Field (CTF)'],
    ['Ashen Field ctf', 'Ashen Field ctf (CTF)'],
  ];
  for (const [title, shown] of titles) test(`"${title}" as a CTF arena reads "${shown}"`, () => assert.equal(titleWithMode(title, 1), shown));
});

describe('directions', () => {
  const cases = [
    [Math.PI / 2, 0],
    [0, 3072],
    [Math.PI, 1024],
    [-Math.PI / 2, 2048],
    [Math.PI / 2 + 4 * Math.PI, 0],
  ];
  for (const [yaw, direction] of cases) test(`yaw ${yaw.toFixed(3)} is direction ${direction}`, () => assert.equal(directionFromYaw(yaw), direction));

  test('a direction turns back into its yaw, wrapping past a full turn', () => {
    assert.equal(yawFromDirection(0), Math.PI / 2);
    assert.ok(Math.abs(yawFromDirection(3072) - (Math.PI / 2 + 1.5 * Math.PI)) < 1e-12);
    assert.equal(yawFromDirection(4096 + 1024), yawFromDirection(1024));
    for (const d of [0, 1, 1000, 2048, 4095]) assert.equal(directionFromYaw(yawFromDirection(d)), d);
  });
});

describe('bots and interface modes', () => {
  test('a bot skill sits in bits 2 to 4 of the flag word', () => {
    assert.equal(botSkill(0b10100), 5);
    assert.equal(botSkillName(botSkill(0b10100)), 'Master');
    assert.equal(botSkill(0b100011), 0);
    assert.equal(botSkill(0b1000100), 1);
    assert.deepEqual([0, 1, 3, 6].map(botSkillName), [undefined, 'Novice', 'Adept', undefined]);
  });

  test('interface modes', () => {
    assert.deepEqual(['modern', 'classic', 'touch', 'hybrid'].map(interfaceModeIndex), [0, 1, 2, -1]);
    assert.equal(interfaceModeFor('classic', true), 'classic');
    assert.equal(interfaceModeFor('modern', true), 'touch');
    assert.equal(interfaceModeFor('hybrid', false), 'modern');
  });
});

describe('ultimate icon art', () => {
  const entry = (key, url) => ({ key, url });

  test('the manifest keeps only entries whose key and address fit', () => {
    const map = readUltimateIconManifest({
      icons: [
        entry('empower-64', '/art/ulticon-empower-64.png'),
        entry('Empower-32', '/art/ulticon-Empower-32.png'),
        entry('-empower-32', '/art/ulticon-empower-32.png'),
        entry('mercy-64', '/art/../secret.png'),
        entry('mercy-32', 'https://elsewhere.example/art/ulticon-mercy-32.png'),
        entry('mercy-128', '/art/ulticon-mercy-128.png?x=1'),
        entry('a'.repeat(33), '/art/ulticon-long.png'),
        entry('status-shield-64', '/art/ulticon-status-shield-64.png'),
        { key: 5, url: '/art/ulticon-5.png' },
        null,
      ],
    });
    assert.deepEqual([...map], [
      ['empower-64', '/art/ulticon-empower-64.png'],
      ['status-shield-64', '/art/ulticon-status-shield-64.png'],
    ]);
  });

  test('a manifest that is not a list of at most 256 entries is refused', () => {
    const icons = (n) => ({ icons: Array.from({ length: n }, (_, i) => entry(`k${i}`, `/art/ulticon-k${i}.png`)) });
    assert.equal(readUltimateIconManifest(icons(256)).size, 256);
    for (const doc of [icons(257), {}, { icons: 'x' }, null, []]) {
      assert.throws(() => readUltimateIconManifest(doc), /^Error: ultimate icons: bad list$/);
    }
  });

  test('loaded once without the browser cache; addresses and srcsets by ultimate, variant and size', async () => {
    const icons = createUltimateIcons();
    const fetch = scriptedFetch([jsonAnswer({
      icons: [
        entry('empower-32', '/art/ulticon-empower-32.png'),
        entry('empower-128', '/art/ulticon-empower-128.png'),
        entry('mercy-mono-64', '/art/ulticon-mercy-mono-64.png'),
        entry('status-shield-64', '/art/ulticon-status-shield-64.png'),
      ],
    })]);
    assert.equal(icons.ultimateUrl(1, undefined, 32), undefined);
    const map = await icons.load(fetch);
    assert.equal(map.size, 4);
    assert.equal(await icons.load(fetch), map);
    assert.deepEqual(fetch.calls.map((c) => [c.url, c.init.cache]), [['/art/ulticons.json', 'no-store']]);

    assert.equal(icons.ultimateUrl(1, undefined, 32), '/art/ulticon-empower-32.png');
    assert.equal(icons.ultimateUrl(1, undefined, 64), undefined);
    assert.equal(icons.ultimateSrcset(1), '/art/ulticon-empower-32.png 32w, /art/ulticon-empower-128.png 128w');
    assert.equal(icons.ultimateSrcset(4), undefined);
    assert.equal(icons.ultimateSrcset(4, 'mono'), '/art/ulticon-mercy-mono-64.png 64w');
    assert.equal(icons.ultimateSrcset(99), undefined);
    assert.equal(icons.statusSrcset('shield'), '/art/ulticon-status-shield-64.png 64w');
    assert.equal(icons.statusUrl('shield', 64), '/art/ulticon-status-shield-64.png');
  });

  test('a failure leaves no icons, the next call tries again, and waiting callers hear of the arrival once', async () => {
    const icons = createUltimateIcons();
    const fetch = scriptedFetch([
      answer(503),
      jsonAnswer({ icons: 'nope' }),
      answer(200, '{not json'),
      jsonAnswer({ icons: [entry('mercy-64', '/art/ulticon-mercy-64.png')] }),
    ]);
    const heard = [];
    icons.whenLoaded((map) => heard.push(['first', map.size]));
    const dropped = icons.whenLoaded(() => heard.push(['dropped']));
    dropped();

    await assert.rejects(icons.load(fetch), { message: '/art/ulticons.json: 503' });
    await assert.rejects(icons.load(fetch), { message: 'ultimate icons: bad list' });
    await assert.rejects(icons.load(fetch), { message: 'ultimate icons: bad list' });
    assert.equal(icons.loaded, false);
    assert.equal(icons.ultimateUrl(4, undefined, 64), undefined);
    assert.deepEqual(heard, []);

    const [a, b] = [icons.load(fetch), icons.load(fetch)];
    assert.equal(a, b);
    await a;
    assert.equal(fetch.calls.length, 4);
    assert.equal(icons.ultimateUrl(4, undefined, 64), '/art/ulticon-mercy-64.png');
    assert.deepEqual(heard, [['first', 1]]);
    icons.whenLoaded(() => heard.push(['late']));
    assert.deepEqual(heard, [['first', 1], ['late']]);
  });

  test('art keys name their ultimates; glyphs stand in without art', () => {
    assert.equal(ultimateNumberOfKey('heart-of-the-wildwood'), 10);
    assert.equal(ultimateNumberOfKey('empower'), 1);
    assert.equal(ultimateNumberOfKey('empower-64'), undefined);
    assert.deepEqual([1, 2, 10, 11, 0].map(ultimateGlyphText), ['✶', '☄', '❦', '✦', '✦']);
  });
});
