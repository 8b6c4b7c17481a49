// What the "Create match" dialog holds and does, without its drawing: the
// state the server last sent, the host form's choices, and the requests a
// click sends, each answer turned into the line the dialog shows. The
// drawing reaches the page through `show`: render ({keepDirty}), status
// (text, error), joined (note, arena id).

import {
  botsLabel, defaultLevelCap, hostClosedText, hostRequest, invitesFailed, inviteNames, joinCode, privateModeName, teamSizeLabel,
} from './privateMatch.js';
import { DEFAULT_PRIVATE_BOTS, PrivateAction, privateModes, privateTexts as T } from '../client/records/privateMatchTable.js';

export const mineKey = (info) => (info?.mine ? `${info.mine.arenaId}:${info.mine.code}:${info.mine.public}` : '');

const refusal = (answer) => answer.note || T.refused;

// The line under an own match's title (its clock follows it).
export function mineLine(mine) {
  const ffa = mine.mode === 'ffa';
  const notes = (mine.noDruidBots ? T.noDruidNote : '') + (mine.noBardBots ? T.noBardNote : '');
  if (!mine.public) return T.privateLine(privateModeName(mine.mode), botsLabel(mine.bots, ffa)) + notes + T.hostedBy(mine.host);
  let line = T.publicLine(privateModeName(mine.mode), mine.botsOn ? T.botsOn : T.botsOff, mine.levelCap ? T.levelsUpTo(mine.levelCap) : T.levelsAny);
  if (mine.botsOn && mine.teamSize) line += ` · ${teamSizeLabel(mine.teamSize, ffa)}`;
  return `${line}${notes}${T.madeBy(mine.isHost ? T.you : mine.host)} · `;
}

export const memberState = (m) => (m.inArena ? T.inMatch : m.online ? T.online : T.offline);

const mapOptions = (maps) => maps.map((m) => ({ value: m.arenaId, label: m.title }));

export class PrivateMatchDialogState {
  // ports: now (), confirm (text) → promise of yes, show ({render, status, joined}).
  constructor(client, level, ports) {
    this.client = client;
    this.level = level;
    this.ports = ports;
    this.info = client.privateInfo;
    this.busy = false;
    this.dirty = false;
    this.closing = false;
    this.drawnMine = mineKey(this.info);
    this.shownClosed = undefined;
    this.form = {
      arenaId: undefined, mode: undefined, botsOn: true, bots: DEFAULT_PRIVATE_BOTS, teamSize: 0, noDruidBots: false, noBardBots: false,
      levelCap: defaultLevelCap(level), invites: '', code: '',
    };
  }

  // Called as the dialog draws itself again.
  drawn({ keepDirty = false } = {}) {
    this.shownClosed = undefined;
    if (!keepDirty) this.dirty = false;
    this.drawnMine = mineKey(this.info);
  }

  touched() {
    this.dirty = true;
  }

  // The server's news: whether the dialog draws itself again. Not while a
  // request runs, nor over what the player is typing about the same match.
  takes(state) {
    this.info = state;
    return !this.busy && !(this.dirty && mineKey(state) === this.drawnMine);
  }

  // The host form's closed note, worked out now (undefined when it is open).
  closedText(isPublic) {
    this.shownClosed = hostClosedText(this.info, isPublic, this.ports.now());
    return this.shownClosed;
  }

  // A shown closed note that no longer holds (a cool-down run out).
  closedChanged(isPublic) {
    if (this.shownClosed === undefined || !this.info || this.info.mine || this.busy) return false;
    return hostClosedText(this.info, isPublic, this.ports.now()) !== this.shownClosed;
  }

  // What the host form offers, the form's choices put back within it; null
  // when there is no map to host on.
  hostChoices(isPublic) {
    const { form, info } = this;
    const maps = info.maps ?? [];
    if (!maps.length) return null;
    if (!maps.some((m) => m.arenaId === form.arenaId)) form.arenaId = maps[0].arenaId;
    const map = maps.find((m) => m.arenaId === form.arenaId);
    const modes = privateModes.filter((m) => map.modes.includes(m.key));
    if (!modes.some((m) => m.key === form.mode)) form.mode = modes[0]?.key ?? privateModes[0].key;
    if (!isPublic) form.bots = Math.min(form.bots, Math.max(0, info.maxBots));
    const mapGroups = [{ group: T.mapsGroup, options: mapOptions(maps.filter((m) => !m.custom)) }];
    if (maps.some((m) => m.custom)) mapGroups.push({ group: T.customGroup, options: mapOptions(maps.filter((m) => m.custom)) });
    return { mapGroups, modes: modes.map((m) => ({ value: m.key, label: m.name })), ffa: form.mode === 'ffa' };
  }

  // --- Requests ---

  async run(work) {
    if (this.busy) return;
    this.busy = true;
    this.ports.show.status(T.working);
    try {
      await work();
    } catch {
      this.ports.show.status(T.noAnswer, true);
    } finally {
      this.busy = false;
    }
  }

  // Draws the latest state with `text` under it.
  settle(text, error) {
    this.info = this.client.privateInfo;
    this.ports.show.render();
    this.ports.show.status(text, error);
  }

  async inviteAll(names, arenaId) {
    const notes = [];
    for (const name of names) {
      try {
        const answer = await this.client.privateDo({ action: PrivateAction.Invite, name, arenaId });
        notes.push(answer.note || (answer.ok ? '' : T.refused));
      } catch {
        notes.push(T.inviteNoAnswer(name));
      }
    }
    const shown = notes.filter(Boolean);
    return { text: shown.join(' '), error: invitesFailed(shown) };
  }

  simple(request) {
    return this.run(async () => {
      const answer = await this.client.privateDo(request);
      this.settle(answer.ok ? answer.note : refusal(answer), !answer.ok);
    });
  }

  host(isPublic) {
    const request = hostRequest({ ...this.form, isPublic });
    const names = isPublic ? [] : inviteNames(this.form.invites);
    return this.run(async () => {
      const answer = await this.client.privateDo(request);
      if (!answer.ok) {
        this.settle(refusal(answer), true);
        return;
      }
      let shown = { text: answer.note, error: false };
      if (names.length) shown = await this.inviteAll(names, answer.arenaId || this.client.privateInfo?.mine?.arenaId || 0);
      this.form.invites = '';
      this.settle(shown.text, shown.error);
    });
  }

  // The own match's invite field; nothing is sent for an empty one.
  invite(typed, arenaId) {
    const list = inviteNames(typed);
    if (!list.length) return undefined;
    return this.run(async () => {
      const shown = await this.inviteAll(list, arenaId);
      this.settle(shown.text, shown.error);
    });
  }

  join(typed) {
    const code = joinCode(typed);
    if (!code) {
      this.ports.show.status(T.emptyCode, true);
      return undefined;
    }
    return this.run(async () => {
      const answer = await this.client.privateDo({ action: PrivateAction.Join, code });
      this.info = this.client.privateInfo;
      if (!answer.ok) {
        this.settle(refusal(answer), true);
        return;
      }
      this.form.code = '';
      this.ports.show.status(answer.note);
      this.ports.show.joined(answer.note, answer.arenaId || this.info?.mine?.arenaId || 0);
    });
  }

  // Sends `request` once the player says yes to `text`. While the question is
  // open the dialog counts as busy; declined, nothing changes.
  async askFirst(text, request) {
    if (this.busy) return;
    this.busy = true;
    let yes = false;
    try {
      yes = await this.ports.confirm(text);
    } finally {
      this.busy = false;
    }
    if (yes && !this.closing) await this.simple(request);
  }
}
