// The change log, newest day first. Pieces join without separators: the
// spaces live inside the "text" pieces. Kinds: "text", "b" (a button, menu,
// tab or setting name), "code" (a chat command) and "a" (a link, `href`).
export const WHATS_NEW_TITLE = "What's new in Menhirwarden";

export const WhatsNewData = Object.freeze({
  intro: 'The latest changes to Menhirwarden, newest first.',
  days: [
    {
      date: '2026-12-01',
      items: [
        {
          headline: 'A guide for new players.',
          body: [
            { t: 'text', s: 'Open ' },
            { t: 'b', s: 'How to play' },
            { t: 'text', s: ' from the Help menu for the goal, the classes, spells, shrines and the controls.' },
          ],
        },
        {
          headline: 'Arena type tags explain themselves.',
          body: [{ t: 'text', s: 'Hold a match type tag, tap it or give it the focus to see how that arena is won.' }],
        },
      ],
    },
    {
      date: '2026-11-30',
      items: [
        {
          headline: 'Credits for music and sounds.',
          body: [
            { t: 'text', s: 'The ' },
            { t: 'b', s: 'Credits' },
            { t: 'text', s: ' panel lists every outside recording with its author and licence.' },
          ],
        },
      ],
    },
    {
      date: '2026-11-28',
      items: [
        {
          headline: 'Companions can be chosen from chat.',
          body: [
            { t: 'text', s: 'Type ' },
            { t: 'code', s: '/companion wolf' },
            { t: 'text', s: ' in the tavern to bring a wolf along.' },
          ],
        },
      ],
    },
    {
      date: '2026-11-27',
      items: [
        {
          headline: 'Match nights on the community server.',
          body: [
            { t: 'text', s: 'Dates are posted on ' },
            { t: 'a', s: 'our Discord', href: 'https://discord.gg/menhirwarden' },
            { t: 'text', s: '.' },
          ],
        },
      ],
    },
    {
      date: '2026-11-20',
      items: [
        {
          headline: 'Settings are easier to find.',
          body: [
            { t: 'text', s: 'The ' },
            { t: 'b', s: 'Config' },
            { t: 'text', s: ' menu gathers display, sound and control settings in one place.' },
          ],
        },
      ],
    },
  ],
});
