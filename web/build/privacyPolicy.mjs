// The privacy policy of the static page /privacy: a short version, then the
// sections in order. Blocks are paragraphs ({p}) and lists ({list}); texts may
// mark bold with two asterisks on each side, as in the guide.
export const PrivacyPolicy = Object.freeze({
  title: 'Privacy policy',
  updated: '2026-12-01',
  short: [
    'We keep what the game needs to run your account and your matches, and nothing more.',
    'We do not sell your data, show you advertising or track you across other sites.',
    'Your name, your order and your match results are visible to other players; everything else stays between you and us.',
  ],
  sections: [
    {
      title: 'What we collect',
      blocks: [
        { list: [
          '**Account:** the name you choose, the sign-in provider you use and the identifier it gives us (never its password).',
          '**Play:** your class, spellbook, research, titles, match results and statistics.',
          '**Chat and reports:** messages you send in public channels, guilds and matches, and reports or feedback you send us.',
          '**Technical:** your IP address, the game version and basic device information, kept in the server logs.',
        ] },
      ],
    },
    {
      title: 'Why we use it',
      blocks: [
        { p: 'To sign you in, to run matches and leaderboards, to keep the game fair (finding cheating and abuse), to answer your reports and to fix faults.' },
      ],
    },
    {
      title: 'What other players and the public can see',
      blocks: [
        { p: 'Your name, title, order, guild, class and match results appear in the tavern, in matches, on the leaderboards and in the Hall of Honours. Results you share as a link can be opened by anyone who has the link.' },
      ],
    },
    {
      title: 'Who else handles it',
      blocks: [
        { p: 'The company that hosts our servers, and the sign-in provider you choose for the sign-in itself. When you follow a link to our Discord community, that service\'s own policy applies there.' },
      ],
    },
    {
      title: 'How long we keep it',
      blocks: [
        { list: [
          'Your account and progress: until you ask us to delete them.',
          'Chat messages: up to 30 days, longer only when a report needs them.',
          'Server logs: up to 14 days.',
        ] },
      ],
    },
    {
      title: 'Cookies and your browser',
      blocks: [
        { p: 'We use no advertising or tracking cookies. The game keeps your settings, key bindings and sign-in in your browser\'s local storage (in the desktop edition, in its own data folder on your computer). Clearing them signs you out and resets your settings.' },
      ],
    },
    {
      title: 'Your choices and rights',
      blocks: [
        { p: 'You can ask for a copy of your data, ask us to correct it or delete your account and everything tied to it. Write to us as shown under Contact; we answer within 30 days.' },
      ],
    },
    {
      title: 'Children',
      blocks: [
        { p: 'The game is not meant for children under 13, and we do not knowingly keep their data. If you believe a child has given us data, contact us and we will delete it.' },
      ],
    },
    {
      title: 'Security',
      blocks: [
        { p: 'Connections to our servers are encrypted, access to the data is limited to the people who run the game, and sign-in tokens are kept in your system\'s secure storage where it offers one.' },
      ],
    },
    {
      title: 'Changes',
      blocks: [
        { p: 'When this policy changes we post the new version here with its date, and announce larger changes in What\'s new.' },
      ],
    },
    {
      title: 'Contact',
      blocks: [
        { p: 'Questions and requests go to the Menhirwarden team through the **Feedback** button in the game or on our Discord community.' },
      ],
    },
  ],
});
