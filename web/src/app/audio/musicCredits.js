// The music catalogue: one record per track, in catalogue order. `also`
// lists further keys the same track serves; `pool` puts a track in the
// arena rotation or among the results songs. The recordings do not ship
// with this program, so the credit texts (title, author, addresses,
// licence, changes) stay empty until a track arrives with them.

const track = (key, { also = [], pool } = {}) => Object.freeze({
  key,
  ...(also.length ? { also: Object.freeze(also) } : {}),
  ...(pool ? { pool } : {}),
  title: '',
  author: '',
  url: '',
  licence: '',
  licenceUrl: '',
  required: false,
  changes: '',
});

export const musicCredits = Object.freeze([
  track('Grid01', { also: ['Play'] }),
  track('Grid06'),
  track('Grid07'),
  track('Grid08'),
  track('Grid11'),
  track('Menu'),
  track('Chat'),
  track('Grid00', { also: ['Grid04', 'Grid12'] }),
  track('Grid02', { also: ['Grid05', 'Grid09'] }),
  track('Grid03'),
  track('Grid10'),
  track('ArenaCastlebuild', { pool: 'arena' }),
  track('ArenaGambit', { pool: 'arena' }),
  track('ArenaForTheKing', { pool: 'arena' }),
  track('ArenaLandOfFearless', { pool: 'arena' }),
  track('ResultsWin', { pool: 'results' }),
  track('ResultsLose', { pool: 'results' }),
]);
