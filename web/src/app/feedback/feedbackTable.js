// The words, kinds, statuses and limits of feedback reports.

export const FeedbackKind = Object.freeze({ suggestion: 1, bug: 2, other: 3 });
export const feedbackKinds = Object.freeze([
  Object.freeze({ id: 'suggestion', number: 1, label: 'Suggestion', placeholder: 'Your idea: what would you like to see, and why?' }),
  Object.freeze({ id: 'bug', number: 2, label: 'Bug', placeholder: 'What happened, and what did you expect? Where were you (the arena, the screen), and can you make it happen again?' }),
  Object.freeze({ id: 'other', number: 3, label: 'Other', placeholder: 'Anything else you would like the admins to know.' }),
]);
// By their number 0 to 4.
export const feedbackStatuses = Object.freeze([
  Object.freeze({ id: 'new', label: 'New' }),
  Object.freeze({ id: 'seen', label: 'Seen' }),
  Object.freeze({ id: 'planned', label: 'Planned' }),
  Object.freeze({ id: 'done', label: 'Done' }),
  Object.freeze({ id: 'wontfix', label: "Won't fix" }),
]);

export const SUBJECT_MAX = 80;
export const TEXT_MAX = 2000;
export const SUBJECT_COUNTER_FROM = 66;
export const COMMENT_COUNTER_FROM = 1800;
export const SEEN_KEEP = 200;
export const TOAST_MS = 8000;
export const TOASTS_KEPT = 3;
export const DEFAULT_CONSOLE = '/admin/#feedback';
// Stored keys (under "vq.") per account name in lower case.
export const draftKey = (account) => `fbDraft.${String(account ?? '').toLowerCase()}`;
export const seenKey = (account) => `fbSeen.${String(account ?? '').toLowerCase()}`;

const plural = (n, one, many = `${one}s`) => (n === 1 ? one : many);

export const feedbackTexts = Object.freeze({
  title: 'Feedback / Report a bug',
  intro: "Tell the admins what you think, or what went wrong. Please don't include passwords or personal details.",
  whatIsIt: 'What is it?',
  subject: 'Subject',
  subjectPlaceholder: 'In a few words',
  details: 'Details',
  cancel: 'Cancel',
  send: 'Send',
  close: 'Close',
  counter: (n, max) => `${n} / ${max}`,
  over: (n, max, excess) => `${n} / ${max} - ${excess} over, too long to send`,
  draftRestored: 'Draft restored - your unsent report is as you left it.',
  noSubject: 'Please give it a subject.',
  subjectLong: (n) => `The subject is too long (${n} characters, at most 80).`,
  noText: 'Please write what you would like to tell us.',
  textLong: (n) => `That is too long (${n} characters, at most 2000); nothing was sent.`,
  textKept: ' Your text is kept.',
  sending: 'Sending...',
  notSent: 'Not sent.',
  tryAgain: ' Your text is kept - you can try again.',
  noAnswer: 'Not sent: no answer from the server (the connection may be coming back). Your text is kept - you can try again.',
  yourReports: 'Your reports',
  localTimes: 'times are yours (local)',
  loadingReports: 'Loading your reports...',
  reportsFailed: 'Your reports could not be loaded.',
  noReports: 'You have not sent any reports yet. The ones you send show here, with the staff\'s replies.',
  showOlder: 'Show older',
  replies: (n) => `${n} ${n === 1 ? 'reply' : 'replies'}`,
  fromYou: (n) => `${n} from you`,
  youWrote: 'You wrote:',
  earlier: (n) => (n === 1 ? '1 earlier message is not shown.' : `${n} earlier messages are not shown.`),
  you: 'You',
  noReply: 'No reply yet.',
  addComment: 'Add a comment',
  commentPlaceholder: 'More details, an answer to the staff, or that it is fixed',
  addCommentButton: 'Add comment',
  commentsFull: (max) => `This report has all ${max} of its comments. If there is more to say, please send a new report.`,
  markedClosed: (status) => `This report is marked ${status}. A comment does not change that, but the staff are told you replied.`,
  noComment: 'Please write your comment.',
  commentAdded: 'Comment added - the staff will see it.',
  buttonTitle: 'Send the admins a suggestion or report a bug, and see your reports',
  buttonLabel: 'Feedback',
  buttonMore: ' / Report a bug',
  menuItem: 'Feedback / Report a bug',
  unreadOne: 'A report of yours has a new reply or status',
  unreadMany: (n) => `${n} reports of yours have a new reply or status`,
  bellTitle: (n) => `${n} new feedback ${plural(n, 'report')} - click for the list`,
  listHeading: 'Feedback reports',
  listCount: (n) => `${n} new · times ET`,
  consoleLink: "Open the admin console's Feedback tab (status, notes)",
  rowLine: (id, name, time) => `#${id} · ${name} · ${time}`,
  noList: 'No reports yet.',
  listFailed: 'Could not load the reports.',
  pill: (n) => `📝 ${n > 999 ? '999+' : n} new feedback ${plural(n, 'report')}`,
  pillTitle: (pill) => `${pill} - open the admin console's Feedback tab`,
});
