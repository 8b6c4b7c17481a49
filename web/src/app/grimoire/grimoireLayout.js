// Where the Grimoire and the stats screen put their pieces on the 640 × 480
// canvas. The screen art paints its panels at these places; a control the
// art's layout names by id takes the art's rectangle instead.

export const PANELS = Object.freeze({
  spells: [[14, 74, 236, 370], [252, 74, 194, 370], [448, 74, 178, 370]],
  research: [[14, 74, 236, 370], [252, 74, 374, 370]],
  loadouts: [[14, 74, 236, 370], [252, 74, 194, 370], [448, 74, 178, 370]],
  appearance: [[14, 74, 236, 370], [252, 74, 374, 370]],
  quests: [[14, 74, 612, 370]],
  feats: [[14, 74, 410, 370], [428, 74, 198, 370]],
});

export const SHELL = Object.freeze({
  back: [536, 450, 94, 24],
  tab: (i) => [20 + i * 102, 46, 98, 22],
  status: [20, 462],
  statusWidth: 500,
  heading: [182, 8, 300, 34],
});

export const SPELLS = Object.freeze({
  sort: (i) => [22 + i * 74, 82, 70, 18],
  laws: [22, 104, 220, 20],
  knownHeading: [22, 136],
  search: [126, 127, 116, 18],
  rows: [22, 148, 200, 192],
  listUp: [226, 148, 18, 18],
  listDown: [226, 322, 18, 18],
  ultHeading: [22, 352],
  ult: (i) => [22 + i * 112, 362, 108, 52],
  guide: [260, 84],
  socket: (i) => [260 + (i % 2) * 92, 104 + Math.floor(i / 2) * 44, 88, 40],
  memory: [260, 372, 180, 18],
  clear: [260, 404, 86, 24],
  save: [352, 404, 86, 24],
  name: [537, 90],
  figure: [487, 98, 100, 120],
  classLine: [537, 228],
  stats: [458, 238, 158, 22],
  detail: [456, 276],
  detailStep: 16,
});

export const RESEARCH = Object.freeze({
  heading: [22, 88],
  message: [22, 104, 220, 120],
  list: (i) => [22, 100 + i * 42, 220, 36],
  respec: [22, 410, 220, 24],
  head: [260, 90],
  picks: [260, 110],
  inList: [260, 132],
  outlook: [260, 142, 356, 176],
  bar: [260, 326, 356, 10],
  levelText: [260, 350],
  learn: [260, 372, 140, 24],
  undo: [406, 372, 80, 24],
  save: [492, 372, 80, 24],
});

export const LOADOUTS = Object.freeze({
  heading: [22, 88],
  preset: (i) => [22, 100 + i * 42, 220, 36],
  load: [22, 280, 106, 24],
  rename: [134, 280, 106, 24],
  remove: [22, 310, 106, 24],
  saveHere: [22, 340, 218, 24],
  loading: [22, 380],
  line: [260, 86],
  socket: SPELLS.socket,
  description: [456, 92],
  descriptionStep: 16,
  nameField: [456, 190, 160, 20],
});

export const APPEARANCE = Object.freeze({
  heading: [22, 88],
  preview: [40, 104, 170, 196],
  viewLine: [125, 314],
  turnLeft: [22, 292, 26, 26],
  turnRight: [202, 292, 26, 26],
  paletteLine: [22, 338],
  palette: (i) => [22 + i * 55, 348, 51, 20],
  pageHeading: [260, 88],
  cards: [260, 100, 360, 120],
  cardName: 232,
  toneLabel: [260, 258],
  tone: (i) => [292 + i * 25, 249, 22, 18],
  // The mage's own tone, last in the row, carries its word: a wider plate.
  ownTone: (i) => [292 + i * 25, 249, 56, 18],
  note: [260, 284],
  lookLine: [260, 258],
  inPlayLine: [260, 278],
  skinLine: [260, 318],
  skin: [260, 330, 120, 22],
  more: [520, 330, 96, 22],
  save: [520, 404, 96, 24],
});

export const QUESTS = Object.freeze({
  rank: [22, 88],
  bar: [22, 98, 300, 8],
  points: [330, 102],
  next: [22, 118],
  ranks: [420, 82, 120, 20],
  title: [420, 106, 196, 20],
  refresh: [546, 82, 70, 20],
  card: (i) => [22 + i * 202, 132, 194, 254],
  prev: [22, 400, 96, 22],
  next: [520, 400, 96, 22],
});

export const FEATS = Object.freeze({
  heading: [22, 88],
  filter: (i) => [170 + i * 84, 80, 80, 18],
  size: (i) => [426 - 3 * 26 + i * 26, 104, 24, 18],
  tiles: [22, 126, 400, 272],
  detail: [436, 86],
  detailStep: 18,
  detailBar: [436, 250, 180, 8],
  prev: [22, 404, 96, 22],
  next: [326, 404, 96, 22],
  kept: [436, 300],
  join: [436, 322, 182, 112],
});

export const STATS = Object.freeze({
  panels: [[14, 60, 286, 384], [304, 60, 322, 384]],
  head: [320, 52],
  row: (i) => 68 + i * 28,
  plate: [22, 0, 130, 24],
  value: [160, 12],
  minus: [226, 0, 24, 24],
  plus: [256, 0, 24, 24],
  selected: [314, 82],
  detailStep: 18,
  levelBar: [314, 330, 300, 8],
  undo: [314, 404, 80, 24],
  reset: [400, 404, 110, 24],
  save: [516, 404, 102, 24],
});
