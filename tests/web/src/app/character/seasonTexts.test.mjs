import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  currentSeason, defaultRanksPage, ladder, pastTitles, questDoneText, rankFilter, rankLine, rankLong, rankRows, rankShort,
  rankSummary, seasonLabel, seasonName, seasonText, shownTitle, titleAndRank, titleRows, titleWithSeason,
} from '../../../../../web/src/app/character/seasonTexts.js';

// A quests state of season 3: flags 1 quests on, 2 a season, 16 automatic
// title; titles as [rank, flags, season, mage, points, title].
const titled = (rows) => rows.map(([rank, flags, season, mage, points, title]) => ({ rank, flags, season, mage, points, title }));
const state = (fields = {}) => ({
  flags: 1 | 2, rank: 2, ranks: 3, points: 250, rankPoints: 200, nextPoints: 400, seasonEnds: 0, season: 'Frost', title: '', nextTitle: 'Adept',
  lookRewards: [], skinRewards: [],
  titles: titled([[1, 1, 3, 0, 100, 'Novice'], [2, 1, 3, 0, 200, 'Apprentice'], [3, 0, 3, 0, 400, 'Adept']]),
  ...fields,
});

test('season names', () => {
  const table = [
    [3, '', 'Season 3'], [3, 'Season 3', 'Season 3'], [3, 'Season 3 Frost', 'Season 3 Frost'], [3, 'Season 30', 'Season 3: Season 30'],
    [3, 'Frost', 'Season 3: Frost'], [3, 'Season 3: Thaw', 'Season 3: Thaw'],
  ];
  for (const [id, name, want] of table) assert.equal(seasonName(id, name), want, name);
});

test('title and rank texts', () => {
  assert.equal(titleWithSeason('Novice', 2), 'S2 · Novice');
  assert.equal(titleWithSeason('Novice', 0), 'Novice');
  assert.equal(titleWithSeason('', 2), '');
  assert.deepEqual([rankLine(4, 3), rankLine(4, 0), rankLine(0, 3)], ['Season 3 · rank 4', 'Season rank 4', 'No rank yet']);
  assert.deepEqual([rankLong(4, 3), rankLong(4, 0), rankLong(0, 3)], ['Season 3, rank 4', 'Season rank 4', '']);
  assert.deepEqual([rankShort(7), rankShort(0)], ['R7', '']);
});

test('the current season comes from the first current title with a rank', () => {
  assert.equal(currentSeason(state()), 3);
  assert.equal(currentSeason(state({ titles: titled([[0, 1, 9, 0, 0, 'Old'], [2, 4, 2, 0, 0, 'Past'], [1, 0, 4, 0, 0, 'Now']]) })), 4);
  assert.equal(currentSeason(state({ titles: [] })), 0);
  assert.equal(seasonLabel(state()), 'Season 3: Frost');
  assert.equal(seasonLabel(state({ titles: [] })), 'Frost');
});

test('the season text', () => {
  const now = new Date(2026, 0, 5, 8, 0).getTime();
  const ends = new Date(2026, 0, 8, 9, 0).getTime() / 1000;
  assert.equal(seasonText(state({ seasonEnds: ends }), now, 'en-GB'), 'Season 3: Frost · ends Thu 8 Jan (3d 1h left)');
  assert.equal(seasonText(state({ seasonEnds: 0 }), now), 'No season is running - quests still count, points wait for the next season.');
  assert.equal(seasonText(state({ flags: 1, seasonEnds: ends }), now), 'No season is running - quests still count, points wait for the next season.');
});

test('the rank summary below and at the top rank, and without a rank', () => {
  assert.deepEqual(rankSummary(state({ points: 1250, rankPoints: 1000, nextPoints: 2000 })), {
    now: 'Season 3 · rank 2 of 3 - 1,250 points', next: 'Next: rank 3 "S3 · Adept" at 2,000 (750 to go)', progress: 0.25,
  });
  assert.deepEqual(rankSummary(state({ rank: 3, points: 500, nextPoints: 0 })), { now: 'Season 3 · rank 3 of 3 - 500 points', next: 'The highest rank this season!', progress: 1 });
  assert.equal(rankSummary(state({ ranks: 0, rank: 0, nextPoints: 0 })).next, '');
  assert.equal(rankSummary(state({ rank: 0, points: 5, rankPoints: 0, nextPoints: 100 })).now, 'No rank yet - 5 points');
  assert.equal(rankSummary(state({ rankPoints: 400, nextPoints: 400 })).progress, 0, 'a span that is not positive');
  assert.equal(rankSummary(state({ points: 900, rankPoints: 200, nextPoints: 400 })).progress, 1, 'clamped');
});

test('the shown title takes the season of its shown entry, and titleAndRank joins it with the rank', () => {
  const past = titled([[1, 1, 3, 0, 100, 'Novice'], [2, 1 | 2 | 4, 2, 0, 200, 'Apprentice']]);
  assert.equal(shownTitle(state({ title: 'Apprentice', titles: past })), 'S2 · Apprentice');
  assert.equal(shownTitle(state({ title: 'Novice' })), 'S3 · Novice');
  assert.equal(shownTitle(state()), '');
  assert.equal(titleAndRank(state({ title: 'Novice' })), 'S3 · Novice (Season 3 · rank 2)');
  assert.equal(titleAndRank(state({ title: 'Novice', flags: 1 })), 'S3 · Novice', 'no season running');
  assert.equal(titleAndRank(state()), 'Season 3 · rank 2');
  assert.equal(titleAndRank(state({ rank: 0 })), '');
  assert.equal(titleAndRank(undefined), '');
});

test('the quest-done toast of the three kinds', () => {
  assert.deepEqual(questDoneText({ kind: 0, flags: 0, rank: 0, season: 3, points: 20, total: 1220, label: 'Win as a Votary', title: '' }), {
    heading: 'Quest complete', name: 'Win as a Warden', detail: '+20 points - 1,220 this season', rewards: '', rankUp: false, ms: 5000,
  });
  assert.equal(questDoneText({ flags: 1, points: 0, total: 0, label: 'W' }).heading, 'Weekly quest complete');
  assert.equal(questDoneText({ flags: 1, points: 0, total: 0, label: 'W' }).detail, 'Done (no season running)');
  assert.deepEqual(questDoneText({ flags: 2 | 1, rank: 4, season: 3, points: 50, total: 400, label: 'L', title: 'Adept', rewards: ['Ash (look)', 'Ember Sage (mage)'] }), {
    heading: 'Rank 4 reached!', name: 'L', detail: '+50 points - 400 this season - title unlocked: S3 · Adept',
    rewards: 'Unlocked: Ash (look), Ember Sage (mage)', rankUp: true, ms: 7000,
  });
});

test('the ladder and the past titles', () => {
  const s = state({ titles: titled([[2, 1, 3, 0, 200, 'B'], [1, 1, 3, 0, 100, 'A'], [3, 1 | 4, 1, 0, 0, 'Old'], [1, 1 | 2 | 4, 2, 0, 0, 'Older'], [2, 1 | 4, 2, 0, 0, 'Mid']]) });
  assert.deepEqual(ladder(s).map((l) => [l.rank, l.titleWithSeason, l.reached]), [[1, 'S3 · A', true], [2, 'S3 · B', true]]);
  assert.deepEqual(pastTitles(s).map((p) => [p.titleWithSeason, p.shown]), [['S2 · Older', true], ['S2 · Mid', false], ['S1 · Old', false]]);
});

const rowView = (rows) => rows.map((r) => (r.kind === 'heading' ? `# ${r.label}` : `${r.label}${r.tag ? ` [${r.tag}]` : ''}${r.on ? ' *' : ''}`));

test('title rows: order, headings, the one that is on', () => {
  const titles = titled([
    [1, 1, 3, 0, 100, 'Novice'], [0, 1, 0, 0, 0, 'Founder'], [2, 1 | 4, 2, 0, 0, 'Novice'], [1, 1 | 2 | 4, 2, 0, 0, 'Adept'], [2, 0, 3, 0, 200, 'Locked'],
  ]);
  assert.deepEqual(rowView(titleRows(state({ titles, title: 'Adept' }))), [
    'No title', 'Automatic (best this season)',
    '# Season 3: Frost (this season)', 'S3 · Novice [rank 1]',
    '# Season 2', 'S2 · Adept [rank 1 · shown] *', 'S2 · Novice [rank 2]',
    '# Older titles', 'Founder [an older title]',
  ]);
  assert.deepEqual(rowView(titleRows(state({ titles, title: 'Adept', flags: 1 | 2 | 16 }))).slice(0, 2), [
    'No title', 'Automatic (best this season: S2 · Adept) *',
  ], 'automatic: only its row is on');
  assert.equal(titleRows(state({ titles, title: 'Adept', flags: 1 | 2 | 16 })).filter((r) => r.on).length, 1);
  assert.deepEqual(rowView(titleRows(state({ titles }))).slice(0, 2), ['No title *', 'Automatic (best this season)']);
  assert.deepEqual(rowView(titleRows(state({ titles, flags: 1 | 2 | 16 }))).slice(0, 2), ['No title', 'Automatic (best this season) *']);
  // A shown title without a shown entry: the first row with that title.
  const on = titleRows(state({ titles, title: 'Novice' })).filter((r) => r.on);
  assert.deepEqual(on.map((r) => r.label), ['S3 · Novice']);
});

test('a title unlocked in two seasons is listed once under each', () => {
  const titles = titled([[1, 1, 3, 0, 100, 'Novice'], [1, 1 | 4, 2, 0, 0, 'Novice'], [1, 1 | 4, 2, 0, 0, 'Novice']]);
  assert.deepEqual(rowView(titleRows(state({ titles }))).slice(2), [
    '# Season 3: Frost (this season)', 'S3 · Novice [rank 1]', '# Season 2', 'S2 · Novice [rank 1]',
  ]);
});

test('rank rows: rewards, suffixes and the second line', () => {
  const s = state({
    rank: 2, points: 250,
    titles: titled([[1, 1, 3, 0, 100, 'A'], [2, 1, 3, 5, 200, 'B'], [3, 0, 3, 0, 400, 'C'], [4, 0, 3, 0, 1500, 'D']]),
    lookRewards: [{ rank: 3, wire: 1 }, { rank: 3, wire: 2 }, { rank: 0, wire: 0 }],
    skinRewards: [{ rank: 3, wire: 1 }],
  });
  const rows = rankRows(s);
  assert.deepEqual(rows.map((r) => [r.rank, r.title, r.cell, r.second]), [
    [1, 'S3 · A', 'Title + S3 R1 badge · reached', ''],
    [2, 'S3 · B', 'Title + S3 R2 badge · your rank', 'Mage: Ember Sage'],
    [3, 'S3 · C', 'Title + S3 R3 badge · 150 to go', 'Looks: Ash · Birch · Spell skin: Pumpkin Ball'],
    [4, 'S3 · D', 'Title + S3 R4 badge', ''],
  ]);
  assert.deepEqual(rows[2].rewards, ['Title + S3 R3 badge', 'Look: Ash', 'Look: Birch', 'Spell skin: Pumpkin Ball']);
  assert.deepEqual(rankFilter(rows, 'reached').map((r) => r.rank), [1, 2]);
  assert.deepEqual(rankFilter(rows, 'ahead').map((r) => r.rank), [3, 4]);
  assert.deepEqual(rankFilter(rows, 'looks').map((r) => r.rank), [2, 3]);
});

test('Ranks & rewards opens on the page of the current rank, else the next one', () => {
  const twelve = (rank) => rankRows(state({ rank, titles: titled(Array.from({ length: 12 }, (_, i) => [i + 1, 0, 3, 0, (i + 1) * 100, `T${i + 1}`])) }));
  assert.equal(defaultRanksPage(twelve(6)), 0);
  assert.equal(defaultRanksPage(twelve(7)), 1);
  assert.equal(defaultRanksPage(twelve(0)), 0, 'the next rank, 1');
  assert.equal(defaultRanksPage(twelve(12)), 1);
  assert.equal(defaultRanksPage([]), 0);
});
