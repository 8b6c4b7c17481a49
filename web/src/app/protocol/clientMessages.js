// Every message the client may send to the game server, keyed by message
// type, with its function code, the legacy protocol's display name and its
// fields in wire order. Messages the legacy protocol lacks have names
// beginning "(ours) ". Legacy messages the client never sends are kept too,
// so the table is the whole client-to-server vocabulary. An `alias` is a
// second function code the server accepts for the same message; the encoder
// always writes `op`.
//
// This module is data only: codec.js and messages.js read it. Filler fields
// are named _p0, _p1, ... and carry no value.

// The move record, both ways. `z` is the packed height; `direction` has 4096
// units to a full turn. `unknown` is, from the client, the remote players'
// play-out delay in milliseconds and, from the server, the time word
// (bit 15 valid, bit 14 epoch, bit 13 held, bits 0..12 milliseconds).
// 12 bytes
export const MoveState = [
  ['status', 'u8'],
  ['speed', 'u8'],
  ['z', 'z12'],
  ['x', 'i16'],
  ['y', 'i16'],
  ['direction', 'u16'],
  ['unknown', 'u16'],
];

// The character record inside saveCharacter and the server's characterInSlot
// and characterUpdate. `statsEcho` is the server's copy of the ten stats: read,
// never written by the client.
// 116 bytes
export const CharacterRecord = [
  ['name', { str: 20 }],
  ['agility', 'u8'],
  ['constitution', 'u8'],
  ['memory', 'u8'],
  ['reasoning', 'u8'],
  ['discipline', 'u8'],
  ['empathy', 'u8'],
  ['intuition', 'u8'],
  ['presence', 'u8'],
  ['quickness', 'u8'],
  ['strength', 'u8'],
  ['_p0', { pad: 2 }],
  ['statsEcho', { bytes: 10 }],
  ['_p1', { pad: 2 }],
  ['lists', { bytes: 10 }],
  ['_p2', { pad: 2 }],
  ['listLevels', { bytes: 10 }],
  ['_p3', { pad: 2 }],
  ['class', 'u8'],
  ['level', 'u8'],
  ['spellPicks', 'u8'],
  ['statPoints', 'u8'],
  ['model', 'u8'],
  ['look', 'u8'],
  ['mage', 'u8'],
  ['tone', 'u8'],
  ['experience', 'u32'],
  ['spellKeys', { array: [['spell', 'u16']], count: 14 }],
  ['ultimate', 'u8'],
  ['statResets', 'u8'],
  ['realLevel', 'u8'],
  ['companion', 'u8'],
  ['_p4', { pad: 4 }],
];

// The cast records, used in both directions. In castBolt the spell id is the
// only little-endian field.
// 34 bytes
export const BoltFields = [
  ['spellId', 'i16le'],
  ['group', 'u16'],
  ['speed', 'u16'],
  ['unknown0', { bytes: 1 }],
  ['targetId', 'u8'],
  ['distance', 'i16'],
  ['direction', 'u16'],
  ['pitch', 'u8'],
  ['homeId', 'u8'],
  ['homeConeDeg', 'u8'],
  ['homeTurnDegS', 'u16'],
  ['unknown1', { bytes: 17 }],
];

// 28 bytes
export const TargetedFields = [
  ['spellId', 'i16'],
  ['range', 'i16'],
  ['sourceId', 'i16'],
  ['targetId', 'i16'],
  ['direction', 'u16'],
  ['pitch', 'u8'],
  ['aimed', 'u8'],
  ['unknown0', { bytes: 4 }],
  ['resisted', 'u8'],
  ['unknown1', { bytes: 11 }],
];

// 16 bytes
export const ProjectileFields = [
  ['spellId', 'i16'],
  ['x', 'i16'],
  ['y', 'i16'],
  ['z', 'z12c'],
  ['direction', 'u16'],
  ['unknown0', { bytes: 2 }],
  ['angle', 'u8'],
  ['unknown1', { bytes: 3 }],
];

// 20 bytes
export const SignFields = [
  ['spellId', 'i16'],
  ['objectId', 'i16'],
  ['x', 'i16'],
  ['y', 'i16'],
  ['z', 'z12c'],
  ['direction', 'u16'],
  ['unknown0', { bytes: 4 }],
  ['team', 'u8'],
  ['unknown1', { bytes: 3 }],
];

// 18 bytes
export const WallFields = [
  ['spellId', 'i16'],
  ['objectId', 'i16'],
  ['x', 'i16'],
  ['y', 'i16'],
  ['z', 'z12c'],
  ['direction', 'u16'],
  ['unknown0', { bytes: 6 }],
];

export const clientMessages = {
  moveState: {
    op: 1,
    name: 'PlayerMoveState',
    fields: [...MoveState],
  },
  enterWorld: {
    op: 3,
    alias: 184,
    name: 'EnterWorld',
    fields: [['_p0', { pad: 2 }], ['worldId', 'u8'], ['team', 'u8'], ['name', { str: 12 }]],
  },
  exitWorld: {
    op: 4,
    name: 'ExitWorld',
    fields: [],
  },
  chat: {
    op: 7,
    name: 'Chat',
    fields: [
      ['_p0', { pad: 2 }],
      ['target', 'i16'],
      ['chatType', 'u8'],
      ['_p1', { pad: 3 }],
      ['text', 'text'],
    ],
  },
  heartbeat: {
    op: 11,
    name: 'Heartbeat',
    fields: [['time', 'u32']],
  },
  authenticate: {
    op: 15,
    name: 'Authenticate',
    fields: [
      ['_p0', { pad: 1 }],
      ['version', { bytes: 4 }],
      ['password', { str: 20 }],
      ['serial', { str: 32 }],
      ['_p1', { pad: 18 }],
      ['username', { str: 20 }],
    ],
  },
  logoff: {
    op: 16,
    name: 'Disconnect',
    fields: [],
  },
  requestArenaStatus: {
    op: 17,
    name: 'RequestedArenaStatus',
    fields: [],
  },
  moveStateShort: {
    op: 18,
    name: 'PlayerMoveStateShort',
    fields: [['direction', 'u16'], ['unknown', { bytes: 6 }]],
  },
  hasEnteredWorld: {
    op: 23,
    name: 'HasEnteredWorld',
    fields: [],
  },
  createArena: {
    op: 34,
    name: 'CreateArena',
    fields: [['gridId', 'u8'], ['levelRange', 'u8']],
  },
  deleteArena: {
    op: 35,
    name: 'DeleteArena',
    fields: [['arenaId', 'u8']],
  },
  castBolt: {
    op: 37,
    name: 'CastBolt',
    fields: [...BoltFields],
  },
  requestPlayer: {
    op: 38,
    name: 'RequestedPlayer',
    fields: [['_p0', { pad: 2 }], ['playerId', 'i16']],
  },
  biasedPool: {
    op: 40,
    name: 'BiasedPool',
    fields: [['pool', 'u8']],
  },
  biasedShrine: {
    op: 42,
    name: 'BiasedShrine',
    fields: [['shrine', 'u8']],
  },
  castDispell: {
    op: 44,
    name: 'CastDispell',
    fields: [['objectId', 'i16'], ['spellId', 'i16']],
  },
  castTargeted: {
    op: 45,
    name: 'CastTargeted',
    fields: [...TargetedFields],
  },
  thinDamage: {
    op: 47,
    name: 'ThinDamage',
    fields: [['_p0', { pad: 2 }], ['thinId', 'i16'], ['damage', 'i16']],
  },
  calledGhost: {
    op: 48,
    name: 'CalledGhost',
    fields: [['_p0', { pad: 1 }], ['spellId', 'i16'], ['targetId', 'u8']],
  },
  activatedTrigger: {
    op: 49,
    name: 'ActivatedTrigger',
    fields: [['_p0', { pad: 3 }], ['triggerId', 'u8']],
  },
  requestArena: {
    op: 50,
    name: 'RequestedArena',
    fields: [['_p0', { pad: 3 }], ['arenaId', 'u8']],
  },
  requestAllPlayers: {
    op: 51,
    name: 'RequestedAllPlayers',
    fields: [],
  },
  requestAllArenas: {
    op: 53,
    name: 'RequestedAllArenas',
    fields: [],
  },
  createTable: {
    op: 69,
    name: 'CreateTable',
    fields: [['tableType', 'u8']],
  },
  deleteTable: {
    op: 70,
    name: 'DeleteTable',
    fields: [['tableId', 'u8']],
  },
  requestAllTables: {
    op: 71,
    name: 'RequestedAllTables',
    fields: [],
  },
  inviteToTable: {
    op: 82,
    name: 'InviteToTable',
    fields: [['tableId', 'u8'], ['_p0', { pad: 3 }], ['invite', { bytes: 64 }]],
  },
  switchedToTable: {
    op: 83,
    name: 'SwitchedToTableOrArena',
    fields: [['_p0', { pad: 3 }], ['tableId', 'u8']],
  },
  requestCharacterInSlot: {
    op: 84,
    name: 'RequestCharacterInSlot',
    fields: [['username', { str: 20 }], ['slot', 'u8']],
  },
  saveCharacter: {
    op: 87,
    name: 'CharacterSave',
    fields: [
      ['username', { str: 20 }],
      ['slot', 'u8'],
      ['_p0', { pad: 3 }],
      ...CharacterRecord,
      ['opLevel', 'u8'],
      ['flags', 'u32'],
    ],
  },
  isNameTaken: {
    op: 99,
    name: 'IsNameTaken',
    fields: [['name', { str: 12 }]],
  },
  deleteCharacter: {
    op: 104,
    name: 'CharacterDelete',
    fields: [['name', { str: 20 }]],
  },
  isNameValid: {
    op: 106,
    name: 'IsNameValid',
    fields: [['name', { str: 12 }]],
  },
  accountShare: {
    op: 159,
    name: '(ours) AccountShare',
    fields: [['action', 'u8'], ['_p0', { pad: 1 }], ['guildId', 'u16'], ['name', { str: 12 }]],
  },
  highScores: {
    op: 161,
    name: 'HighScores',
    fields: [['_p0', { pad: 3 }], ['classId', 'u8']],
  },
  tourneyAction: {
    op: 163,
    name: '(ours) TourneyAction',
    fields: [['op', 'u8'], ['_p0', { pad: 3 }], ['tournamentId', 'u32'], ['arg', 'u32']],
  },
  yank: {
    op: 164,
    name: 'Yank',
    fields: [['_p0', { pad: 1 }], ['targetId', 'u8']],
  },
  shareResults: {
    op: 166,
    name: '(ours) ShareResults',
    fields: [['action', 'u8'], ['_p0', { pad: 1 }], ['match', 'u16']],
  },
  voiceAction: {
    op: 167,
    name: '(ours) VoiceAction',
    fields: [['action', 'u8'], ['_p0', { pad: 3 }]],
  },
  accountDelete: {
    op: 168,
    name: '(ours) AccountDelete',
    fields: [
      ['action', 'u8'],
      ['understood', 'u8'],
      ['name', { str: 12 }],
      ['token', { str: 24 }],
    ],
  },
  jump: {
    op: 172,
    name: 'Jump',
    fields: [['targetId', 'i16']],
  },
  god: {
    op: 173,
    name: 'God',
    fields: [['_p0', { pad: 1 }], ['god', 'u8']],
  },
  castProjectile: {
    op: 176,
    name: 'CastProjectile',
    fields: [...ProjectileFields],
  },
  tappedAtShrine: {
    op: 177,
    name: 'TappedAtShrine',
    fields: [],
  },
  castSign: {
    op: 178,
    name: 'CastSign',
    fields: [...SignFields],
  },
  castEffect: {
    op: 179,
    name: 'CastEffect',
    fields: [['spellId', 'i16']],
  },
  castWall: {
    op: 180,
    name: 'CastWall',
    fields: [...WallFields],
  },
  requestLeaderboard: {
    op: 208,
    name: '(ours) RequestLeaderboard',
    fields: [['classId', 'u8'], ['sort', 'u8']],
  },
  requestMyStats: {
    op: 209,
    name: '(ours) RequestMyStats',
    fields: [],
  },
  effectUsed: {
    op: 210,
    name: '(ours) EffectUsed',
    fields: [['effect', 'u8'], ['_p0', { pad: 1 }]],
  },
  resumeSession: {
    op: 211,
    name: '(ours) ResumeSession',
    fields: [],
  },
  botPreference: {
    op: 212,
    name: '(ours) BotPreference',
    fields: [['fill', 'u8'], ['_p0', { pad: 1 }]],
  },
  watchTavern: {
    op: 213,
    name: '(ours) WatchTavern',
    fields: [['_p0', { pad: 1 }], ['on', 'u8']],
  },
  loadoutAction: {
    op: 214,
    name: '(ours) LoadoutAction',
    fields: [
      ['action', 'u8'],
      ['slot', 'u8'],
      ['index', 'u8'],
      ['_p0', { pad: 1 }],
      ['name', { str: 24 }],
      ['spellKeys', { array: [['spell', 'u16']], count: 14 }],
    ],
  },
  watchArenas: {
    op: 215,
    name: '(ours) WatchArenas',
    fields: [['_p0', { pad: 1 }], ['on', 'u8']],
  },
  respec: {
    op: 216,
    name: '(ours) Respec',
    fields: [['slot', 'u8'], ['confirm', 'u8']],
  },
  requestFeats: {
    op: 217,
    name: '(ours) RequestFeats',
    fields: [['slot', 'u8'], ['_p0', { pad: 1 }], ['name', { str: 12 }]],
  },
  questAction: {
    op: 218,
    name: '(ours) QuestAction',
    fields: [
      ['action', 'u8'],
      ['index', 'u8'],
      ['season', 'u8'],
      ['_p0', { pad: 1 }],
      ['title', { str: 24 }],
    ],
  },
  appearanceAction: {
    op: 219,
    name: '(ours) AppearanceAction',
    fields: [['action', 'u8'], ['slot', 'u8'], ['_p0', { pad: 2 }], ['id', { str: 24 }]],
  },
  skinAction: {
    op: 220,
    name: '(ours) SkinAction',
    fields: [['action', 'u8'], ['slot', 'u8'], ['_p0', { pad: 2 }], ['id', { str: 24 }]],
  },
  ignoreList: {
    op: 221,
    name: '(ours) IgnoreList',
    fields: [['names', { array: [['name', { str: 12 }]], rest: true }]],
  },
  tipAction: {
    op: 222,
    name: '(ours) TipAction',
    fields: [
      ['action', 'u8'],
      ['_p0', { pad: 1 }],
      ['ids', { array: [['id', { str: 12 }]], rest: true }],
    ],
  },
  feedbackAction: {
    op: 223,
    name: '(ours) FeedbackAction',
    fields: [
      ['action', 'u8'],
      ['kind', 'u8'],
      ['ui', 'u8'],
      ['_p0', { pad: 1 }],
      ['build', { str: 32 }],
      ['from', { str: 32 }],
      ['subject', { str: 80 }],
      ['text', 'text'],
    ],
  },
  requestChronicle: {
    op: 226,
    name: '(ours) RequestChronicle',
    fields: [['slot', 'u8'], ['action', 'u8'], ['_p0', { pad: 2 }], ['entry', 'u32']],
  },
  interfaceMode: {
    op: 227,
    name: '(ours) InterfaceMode',
    fields: [['ui', 'u8'], ['_p0', { pad: 1 }]],
  },
  activity: {
    op: 228,
    name: '(ours) Activity',
    fields: [],
  },
  deleteOwnCharacter: {
    op: 229,
    name: '(ours) DeleteCharacter',
    fields: [['slot', 'u8'], ['confirm', 'u8'], ['_p0', { pad: 2 }], ['name', { str: 20 }]],
  },
  castUltimate: {
    op: 230,
    name: '(ours) CastUltimate',
    fields: [['direction', 'u16'], ['pitch', 'u8'], ['_p0', { pad: 1 }]],
  },
  ultimateChoice: {
    op: 231,
    name: '(ours) UltimateChoice',
    fields: [['slot', 'u8'], ['choice', 'u8']],
  },
  resetStats: {
    op: 232,
    name: '(ours) ResetStats',
    fields: [['slot', 'u8'], ['confirm', 'u8']],
  },
  spawnChoice: {
    op: 233,
    name: '(ours) SpawnChoice',
    fields: [['choice', 'u8']],
  },
  guildAction: {
    op: 234,
    name: '(ours) GuildAction',
    fields: [
      ['action', 'u8'],
      ['arg', 'u8'],
      ['guildId', 'u16'],
      ['name', { str: 12 }],
      ['guildName', { str: 32 }],
      ['tag', { str: 8 }],
    ],
  },
  rendererReport: {
    op: 235,
    name: '(ours) RendererReport',
    fields: [['renderer', 'u8'], ['why', 'u8']],
  },
  frameStats: {
    op: 236,
    name: '(ours) FrameStats',
    fields: [
      ['renderer', 'u8'],
      ['scale', 'u8'],
      ['frames', 'u16'],
      ['activeDs', 'u16'],
      ['p50', 'u16'],
      ['p95', 'u16'],
      ['p99', 'u16'],
      ['max', 'u16'],
      ['long', 'u16'],
      ['width', 'u16'],
      ['height', 'u16'],
      ['cores', 'u8'],
      ['threads', 'u8'],
      ['dpr', 'u16'],
      ['gpu', { str: 48 }],
    ],
  },
  accountAction: {
    op: 238,
    name: '(ours) AccountAction',
    fields: [['action', 'u8'], ['_p0', { pad: 1 }], ['name', { str: 12 }]],
  },
  privateAction: {
    op: 239,
    name: '(ours) PrivateAction',
    fields: [
      ['action', 'u8'],
      ['mode', 'u8'],
      ['bots', 'u8'],
      ['arenaId', 'u8'],
      ['name', { str: 12 }],
      ['code', { str: 8 }],
      ['ext', { opt: [['teamSize', 'u8'], ['_p0', { pad: 3 }]] }],
    ],
  },
  tokenResume: {
    op: 240,
    name: '(ours) TokenResume',
    fields: [
      ['_p0', { pad: 1 }],
      ['version', { bytes: 4 }],
      ['_p1', { pad: 3 }],
      ['token', { str: 24 }],
      ['username', { str: 20 }],
    ],
  },
  resumeAt: {
    op: 241,
    name: '(ours) ResumeAt',
    fields: [...MoveState],
  },
  levelSync: {
    op: 242,
    name: '(ours) LevelSync',
    fields: [['level', 'u8']],
  },
};
