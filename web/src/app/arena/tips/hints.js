// The hint cards' texts from the arena's context, and how long a card
// stays. Pure.
import { HINTS } from '../../display/tipsTable.js';
import { TOUCH_KEYS, tipTiming } from './hintsTable.js';

const points = (n) => `${n} stat point${n === 1 ? '' : 's'}`;

export const hintById = (id) => HINTS.find((h) => h.id === id);

// How long a card with this text shows, in milliseconds.
export function tipDisplayMs(text) {
  const { baseMs, perCharMs, minMs, maxMs } = tipTiming.card;
  return Math.min(maxMs, Math.max(minMs, baseMs + perCharMs * String(text ?? '').length));
}

const NOPOWER_BY_CLASS = Object.freeze({
  0: 'Out of spell points. They refill by themselves, a full bar in about 20 s - twice as fast near your team\'s pools, slower near an enemy\'s.',
  1: 'Out of spell points. Step into any pool, even an enemy\'s: it charges your ley, and your spell points refill fast for a while after.',
  2: 'Out of spell points. They refill by themselves, a full bar every 20 s wherever you are: pick your shots.',
  3: 'Out of spell points. They refill by themselves - faster near your team\'s shrine, slower near an enemy\'s.',
});

// context: keys (action → binding text), touch, cls, statPoints,
// shrineFallen, chaosArena, wildEvery (deaths per new hand), modeAbout (the
// mode's text outside Conquest and two-team play), ffaRefillSec.
export function hintText(id, context = {}) {
  const key = (action) => (context.touch && TOUCH_KEYS[action]) || context.keys?.[action] || '';
  switch (id) {
    case 'death':
      return context.shrineFallen
        ? 'Your shrine is down, so you cannot rise in Elysium now. A Warden of your team can still raise you, and your living teammates can restore the shrine by standing near it.'
        : `The DEAD banner means you are a ghost. Press ${key('use')} to rise in Elysium at your shrine's call, where nobody can be hurt, then walk into its teleporter. A Warden can also raise you where you fell.`;
    case 'nopower':
      if (context.ffaRefillSec > 0) {
        return `Out of spell points. In a free for all every class refills a full bar by itself in at most ${context.ffaRefillSec} s, wherever you stand (faster if your class already refills faster, like a Runewright in a pool).`;
      }
      return NOPOWER_BY_CLASS[context.cls] ?? 'Out of spell points. They refill by themselves while you wait.';
    case 'welcome':
      return context.modeAbout
        ? `${context.modeAbout} Hold ${key('scoreboard')} for the scoreboard.`
        : `Bring down every enemy shrine while your own stays at full power: stand close to a shrine to move it. Hold ${key('scoreboard')} for the scoreboard.`;
    case 'shrine':
      return 'Your shrine is below half power: enemies are bringing it down. Stand near it to restore it - if it falls, your team cannot rise in Elysium.';
    case 'monsters':
      return 'Monsters attack everyone in sight, both teams alike. Kill them for bonus experience (helping counts too), and step out of a scarecrow\'s or gobbler\'s ring before it strikes.';
    case 'wildhotbar': {
      const every = Number(context.wildEvery) || 0;
      const deal = every === 1 ? 'Each death deals a new hand; your' : every > 1 ? `Every ${every} deaths deal a new hand; your` : 'Your';
      return `Your spell bar is a random hand of spells from every class for now - cast what you are dealt. ${deal} own spells come back when the event ends.`;
    }
    case 'event':
      return `An arena event: for a few minutes the rules change. The status line says which and for how long, and [Event] lines in the chat warn you first.${context.chaosArena ? ' The Chaos Arena has a new one every few minutes from half time.' : ''}`;
    case 'levelup':
      return `Your new spells wait in the Sanctum: leave the arena to research and ready them${context.statPoints > 0 ? `, and to spend your ${points(context.statPoints)}` : ''}.`;
    case 'controls':
      return context.touch
        ? 'The left thumb moves (push to the edge to run), drag on the right to look; tap a spell, then CAST. Stop running before you cast.'
        : `Click the view to look; ${key('forward')} ${key('strafeLeft')} ${key('back')} ${key('strafeRight')} move, ${key('cast')} casts, 1-9 pick a spell. Stop running before you cast.`;
    case 'pool':
      return 'Standing in a pool claims it for your team. Elementalists refill spell points faster near their team\'s pools, and any pool charges a Runewright\'s ley.';
    case 'statpoints':
      return `You have ${points(Number(context.statPoints) || 0)} to spend: in the Sanctum, put them into your stats (health, spell points, speed and more). Reset stats there gives them all back.`;
    case 'chat':
      return context.touch
        ? 'Tap CHAT to talk to everyone; start the line with /t to talk to your order only. /help lists the commands. Hold TAB for the scoreboard.'
        : `Press ${key('chat')} to talk to everyone; start the line with /t to talk to your order only. /help lists the commands. Hold ${key('scoreboard')} for the scoreboard.`;
    case 'stuck':
      return 'Caught behind a wall or in a corner with no way out: type /stuck, then /stuck again, to go back to your order\'s start (out of combat only).';
    case 'hudsize':
      return 'On a big screen, Config -> HUD size makes the arena\'s HUD bigger (1.5x, 2x...): the spell bar, the bars, the chat and the menus.';
    default:
      return '';
  }
}
