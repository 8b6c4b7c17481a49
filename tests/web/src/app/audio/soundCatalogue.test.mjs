// The music and sound catalogues, their derived sets and the credit groups.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  arenaPool, isKnownMusicKey, isReplaceableFile, isResultsSong, knownMusicKeys, musicTrackKey, replaceableFiles, resultsSongs, soundCredits,
} from '../../../../../web/src/app/audio/soundCatalogue.js';
import { soundProvenance } from '../../../../../web/src/app/audio/soundProvenance.js';
import { musicCredits } from '../../../../../web/src/app/audio/musicCredits.js';

test('137 replaceable sound files, each once, with the ids that use them', () => {
  assert.equal(soundProvenance.length, 137);
  assert.equal(new Set(soundProvenance.map((r) => r.file.toLowerCase())).size, 137);
  const ids = soundProvenance.flatMap((r) => r.ids);
  assert.equal(new Set(ids).size, ids.length, 'no id is served by two files');
  const byFile = Object.fromEntries(soundProvenance.map((r) => [r.file, r.ids]));
  const cases = [
    ['Clertar2.wav', [19, 55]], ['Ping.wav', [1000]], ['Announcer-stalemate.wav', [1004]], ['Ult-ready.wav', [1010]],
    ['Ult-dawnward-shield-break.wav', [1021]], ['Druid-druid-cast-small.wav', [1100]], ['Druid-thorn-shot-crunch.wav', [1130]],
    ['Femtaps1.wav', [88]], ['CTFOrb.wav', [94]],
  ];
  for (const [file, expected] of cases) assert.deepEqual(byFile[file], expected, file);
  assert.deepEqual(soundProvenance.filter((r) => r.kind === 'recording').map((r) => r.file).sort(),
    ['Dooropen.wav', 'Groan.wav', 'Maltaps2.wav', 'Sedges2.wav', 'Wwalk.wav']);
  assert.deepEqual(soundProvenance.filter((r) => r.kind === 'designed-punch').map((r) => r.file), ['Vdball2.wav']);
  assert.equal(replaceableFiles.length, 137);
});

test('replaceable files match in any letter case; others are not replaceable', () => {
  const cases = [['Heal.wav', true], ['HEAL.WAV', true], ['heal.wav', true], ['ctforb.wav', true], ['Heal', false], ['Other.wav', false], [undefined, false], [7, false]];
  for (const [file, expected] of cases) assert.equal(isReplaceableFile(file), expected, String(file));
});

test('the 22 known music keys, the arena pool and the results songs', () => {
  assert.equal(knownMusicKeys.length, 22);
  assert.equal(new Set(knownMusicKeys).size, 22);
  for (const alias of ['Play', 'Grid04', 'Grid12', 'Grid05', 'Grid09']) assert.ok(isKnownMusicKey(alias), alias);
  assert.equal(isKnownMusicKey('Grid13'), false);
  assert.equal(isKnownMusicKey('grid01'), false, 'keys are exact');
  assert.deepEqual(arenaPool, ['ArenaCastlebuild', 'ArenaGambit', 'ArenaForTheKing', 'ArenaLandOfFearless']);
  assert.deepEqual(resultsSongs, { win: 'ResultsWin', lose: 'ResultsLose' });
  assert.ok(isResultsSong('ResultsLose') && !isResultsSong('Menu'));
  assert.deepEqual([musicTrackKey('Play'), musicTrackKey('Grid12'), musicTrackKey('Menu'), musicTrackKey('Nope')], ['Grid01', 'Grid00', 'Menu', undefined]);
  assert.equal(musicCredits.length, 17);
});

test('the credit groups: layers merged by address and split by licence, sources merged by address and id', () => {
  const layer = (url, author, title, licence) => ({ key: url, url, author, title, licence, licenceUrl: '' });
  const records = [
    { file: 'Heal.wav', ids: [20], kind: 'designed', layers: [layer('u/bell', 'Zed', 'Bell', 'CC BY 4.0'), layer('u/hum', 'Ann', 'Hum', 'CC0')] },
    { file: 'Life1.wav', ids: [56], kind: 'designed', layers: [layer('u/bell', 'Zed', 'Bell', 'CC BY 4.0'), layer('u/chime', 'Ann', 'Chime', 'cc-by-sa 3.0')] },
    { file: 'Life2.wav', ids: [57], kind: 'designed', layers: [layer('u/bird', 'Bo', 'Bird', 'Courtesy of the author')] },
    { file: 'Miss.wav', ids: [59], kind: 'licensed', source: { vendor: 'V', id: '9', title: 'Whoosh', url: 'v/9', licence: 'Standard' } },
    { file: 'Groan.wav', ids: [3], kind: 'recording', source: { vendor: 'Own', id: 'owner-1', title: 'Groan', url: '', licence: '' } },
    { file: 'Shock.wav', ids: [72], kind: 'licensed', source: { vendor: 'V', id: '9', title: 'Whoosh', url: 'v/9', licence: 'Standard' } },
    { file: 'Bleed2.wav', ids: [45], kind: '' },
  ];
  const credits = soundCredits(records);
  assert.deepEqual(credits.required.map((g) => [g.author, g.title, g.sounds]), [['Ann', 'Chime', ['Life1']], ['Zed', 'Bell', ['Heal', 'Life1']]]);
  assert.deepEqual(credits.courtesy.map((g) => [g.author, g.title, g.sounds]), [['Ann', 'Hum', ['Heal']], ['Bo', 'Bird', ['Life2']]]);
  assert.deepEqual(credits.licensed.map((g) => [g.id, g.sounds]), [['9', ['Miss', 'Shock']], ['owner-1', ['Groan']]]);
  assert.equal(credits.required[1].licence, 'CC BY 4.0');
});

test('with no recordings shipped the credit groups are empty', () => {
  assert.deepEqual(soundCredits(), { required: [], courtesy: [], licensed: [] });
});
