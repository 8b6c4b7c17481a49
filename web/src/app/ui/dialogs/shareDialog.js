// The "Share results" dialog of a finished match: the card as a picture to
// copy or download, the public link, and the one Discord post per match.
// The server decides what may be shared; every link it sends is checked
// before it becomes a link field, a copied text or an anchor.
import { dom, clear } from '../dom.js';
import { openModalPanel } from './modalPanel.js';
import { onePanel, panelHandle } from './onePanel.js';
import { validLink } from '../../client/records/bannerRecords.js';
import { drawShareCard } from './shareCard.js';
import { OBJECT_URL_MS, ShareAction, shareDialogTexts as T } from '../../client/records/shareTable.js';

const sameMatch = (a, b) => (Number(a) & 0xffff) === (Number(b) & 0xffff);

// Pictures can go to the clipboard only in a secure page with the
// asynchronous clipboard's write and ClipboardItem.
export function canCopyPictures() {
  return Boolean(globalThis.isSecureContext && globalThis.navigator?.clipboard?.write && typeof globalThis.ClipboardItem === 'function');
}

// A share id as a file-name part.
const fileId = (id) => String(id ?? '').replace(/[^A-Za-z0-9_-]/g, '') || 'card';

export function downloadPicture(png, name) {
  const url = URL.createObjectURL(png);
  const a = dom('a', { href: url, download: name, hidden: true });
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_MS);
}

// A dialog for another match takes the open one's place.
const one = onePanel(shareDialog, { again: 'replace' });

// options: painted. Gives {close}.
export function ShareDialog(client, match, options = {}) {
  return one.open(client, match, options);
}

function shareDialog(release, client, match, options) {
  const clipboardPictures = canCopyPictures();
  let record = null;
  let picture = null;
  let posting = false;
  let closed = false;

  const status = dom('p.share-status', { role: 'status' });
  const preview = dom('div.share-preview', null, T.preparing);
  const copyButton = dom('button.share-copy.primary', { type: 'button', disabled: true }, clipboardPictures ? T.copyImage : T.saveImage);
  const downloadButton = dom('button.share-download', { type: 'button', disabled: true, hidden: !clipboardPictures }, T.downloadImage);
  const linkButton = dom('button.share-link', { type: 'button', disabled: true }, T.copyLink);
  const discordButton = dom('button.share-discord', { type: 'button', disabled: true }, T.postDiscord);
  const discordNote = dom('span.share-discord-note');
  const linkField = dom('input.share-url', { type: 'text', readonly: true, hidden: true, 'aria-label': T.linkLabel });
  const closeButton = dom('button.share-close', { type: 'button' }, T.close);

  const panel = openModalPanel({
    className: `panel share-panel${options.painted ? ' painted' : ''}`,
    label: T.heading,
    onClose: () => {
      closed = true;
      stopPush?.();
      release();
    },
  });
  panel.box.append(
    dom('div.share-head', null, dom('h2', null, T.heading), closeButton),
    preview,
    dom('div.share-actions', null, copyButton, downloadButton, linkButton, discordButton),
    dom('p.share-discord-line', null, discordNote),
    linkField,
    status,
    dom('p.share-note.muted', null, T.note));

  const say = (text, bad = false) => {
    status.textContent = text || '';
    status.classList.toggle('bad', Boolean(bad && text));
  };
  const shareUrl = () => validLink(record?.url);
  const shareable = () => Boolean(record?.ok && record?.view);

  function update() {
    const ok = shareable();
    copyButton.disabled = !(ok && picture?.png);
    downloadButton.disabled = !(ok && picture?.png);
    const url = shareUrl();
    linkButton.disabled = !(ok && url);
    linkButton.hidden = !url;
    linkField.hidden = !url;
    linkField.value = url;
    const d = record?.discord ?? {};
    const by = typeof d.by === 'string' ? d.by : '';
    discordButton.disabled = posting || !(ok && d.ready);
    discordButton.title = by ? T.sharedBy(by) : d.ready ? T.postTitle : String(d.why ?? '');
    discordButton.textContent = by ? T.sharedBy(by) : T.postDiscord;
    discordButton.classList.toggle('done', Boolean(by));
    clear(discordNote);
    const postLink = validLink(d.url);
    if (by && postLink) {
      discordNote.append(dom('a.share-post-link', { href: postLink, target: '_blank', rel: 'noopener noreferrer' }, d.mine ? T.ownPostLink : T.postLinkOf(by)));
    } else if (!by && !d.ready && d.why) {
      discordNote.append(String(d.why));
    }
  }

  // Any answer with a view replaces the record; a refusal's note shows.
  function take(answer) {
    if (closed || !answer) return;
    if (answer.view) record = answer;
    else if (answer.discord && record) record = { ...record, discord: answer.discord };
    if (!answer.ok && answer.note) say(answer.note, true);
    update();
  }
  const report = (action) => client.shareDo(action, match).then(take, () => {});

  async function copyImage() {
    if (!picture?.png) return;
    const name = T.fileName(fileId(record?.id));
    if (clipboardPictures) {
      try {
        await navigator.clipboard.write([new ClipboardItem({ 'image/png': picture.png })]);
        say(T.copied);
      } catch {
        downloadPicture(picture.png, name);
        say(T.copyFailedSaved);
      }
    } else {
      downloadPicture(picture.png, name);
      say(T.savedForDiscord);
    }
    report(ShareAction.Image);
  }

  function downloadImage() {
    if (!picture?.png) return;
    downloadPicture(picture.png, T.fileName(fileId(record?.id)));
    say(T.saved);
    report(ShareAction.Image);
  }

  async function copyLink() {
    const url = shareUrl();
    if (!url) return;
    let copied = false;
    if (navigator.clipboard?.writeText) {
      try {
        await navigator.clipboard.writeText(url);
        copied = true;
      } catch {
        copied = false;
      }
    }
    if (copied) say(T.linkCopied);
    else {
      linkField.focus();
      linkField.select();
      say(T.copyLinkByHand);
    }
    report(ShareAction.Link);
  }

  async function postDiscord() {
    posting = true;
    update();
    say(T.posting);
    const answer = await client.shareDo(ShareAction.Discord, match);
    posting = false;
    if (closed) return;
    if (answer?.ok) say(T.posted);
    take(answer);
    update();
    // The pressed button may now be disabled: keep the focus in the dialog.
    if (discordButton.disabled && (document.activeElement === discordButton || document.activeElement === document.body)) closeButton.focus();
  }

  copyButton.addEventListener('click', () => copyImage());
  downloadButton.addEventListener('click', () => downloadImage());
  linkButton.addEventListener('click', () => copyLink());
  discordButton.addEventListener('click', () => postDiscord());
  closeButton.addEventListener('click', () => panel.close());

  const stopPush = client.onSharePush((push) => {
    if (closed || !push?.ok || !sameMatch(push.match, match) || !record) return;
    record = { ...record, discord: push.discord ?? record.discord };
    update();
    if (push.discord?.by) say(T.someonePosted(push.discord.by));
  });

  closeButton.focus();
  client.shareDo(ShareAction.State, match).then(async (answer) => {
    if (closed) return;
    if (!answer?.ok || !answer?.view) {
      preview.textContent = answer?.note || T.cannotShare;
      preview.classList.add('bad');
      update();
      return;
    }
    record = answer;
    update();
    let drawn;
    try {
      drawn = await drawShareCard(answer.view);
    } catch {
      // No picture: the link and the Discord post still work.
      if (!closed) preview.textContent = T.cannotShare;
      return;
    }
    if (closed) return;
    picture = drawn;
    clear(preview);
    preview.append(drawn.canvas);
    update();
    copyButton.focus();
  });

  return panelHandle(panel, () => closeButton.focus());
}
