// The Grimoire's "appearance" tab, mixed into the editor: the mage, its
// skin tone or an arena look, previewed from eight directions in any
// order's colours, sent in a fixed order on "Save".
import { mageById, mageUnlocked, magesOffered, mageRewardText } from '../../../engine/src/game/classes/mages.js';
import { tones } from '../../../engine/src/game/classes/magesTable.js';
import { toneChoices } from '../character/looks/toneButtons.js';
import { RowFlag } from '../character/spells/spellbookTable.js';
import { CARDS_PER_PAGE, CARD_CONTROLS, PALETTES, VIEWS, VIEW_LABELS, grimoireTexts as T } from './grimoireTable.js';

const has = (flags, bit) => ((Number(flags) || 0) & bit) !== 0;
const IN_PLAY = 2;
const RANK_UNLOCK = 64;

const chunks = (list, size) => {
  const out = [];
  for (let i = 0; i < list.length; i += size) out.push(list.slice(i, i + size));
  return out;
};

// The season a look row belongs to, when the row says (flags 32 or 64).
const rowSeason = (row) => (has(row.flags, RowFlag.past) || has(row.flags, RowFlag.upcoming) ? Number(row.season) || 0 : 0);

export const appearanceMethods = {
  initAppearance() {
    const host = this.host;
    this.mages = magesOffered(host.isAdmin).map((m) => m.id);
    this.ready = Array.isArray(host.readyMages) ? [...host.readyMages] : [];
    this.savedMage = host.chosenMage ?? host.slotMage;
    this.savedTone = host.chosenTone ?? undefined;
    this.pickedMage = this.savedMage;
    this.pickedTone = this.savedTone;
    this.looks = undefined;
    this.pickedLook = undefined;
    this.page = 0;
    this.view = 0;
    this.palette = 'neutral';
  },

  // The mages whose art is ready, among those offered.
  setReady(ids) {
    this.ready = (ids ?? []).filter((id) => this.mages.includes(id));
  },

  setLooks(record) {
    const first = this.looks === undefined;
    this.looks = record;
    if (first) this.pickedLook = this.wornLookId();
  },

  wornLookId() {
    const current = this.looks?.current;
    return current && (this.looks.rows ?? []).some((r) => r.id === current) ? current : undefined;
  },

  mageReady(id) {
    return this.ready.includes(id);
  },

  mageLocked(mage) {
    return !mageUnlocked(mage, { isAdmin: this.host.isAdmin, unlockedMages: this.host.unlockedMages ?? [] });
  },

  // A mage's name on the cards' name line: its short name first.
  mageShortName(id) {
    const mage = mageById(id);
    return mage?.short || this.host.figureName?.(id) || mage?.name || String(id ?? '');
  },

  // A mage's name elsewhere on the tabs: its figure's name first.
  mageName(id) {
    return this.host.figureName?.(id) || mageById(id)?.short || String(id ?? '');
  },

  // The picker's pages: mage pages (ordinary, reward, administrator), then
  // look pages (ordinary, administrator); at least one mage page.
  pages() {
    const mages = this.mages.map(mageById).filter(Boolean);
    const groups = [
      ['ordinary', mages.filter((m) => !m.unlock && !m.admin)],
      ['reward', mages.filter((m) => m.unlock && !m.admin)],
      ['admin', mages.filter((m) => m.admin)],
    ];
    const pages = [];
    for (const [group, list] of groups) for (const items of chunks(list, CARDS_PER_PAGE)) pages.push({ kind: 'mage', group, items });
    if (!pages.length) pages.push({ kind: 'mage', group: 'ordinary', items: [] });
    const rows = this.looks?.rows ?? [];
    const lookGroups = [['ordinary', rows.filter((r) => !has(r.flags, RowFlag.admin))], ['admin', rows.filter((r) => has(r.flags, RowFlag.admin))]];
    for (const [group, list] of lookGroups) for (const items of chunks(list, CARDS_PER_PAGE)) pages.push({ kind: 'look', group, items });
    return pages;
  },

  currentPage() {
    const pages = this.pages();
    if (this.page >= pages.length) this.page = 0;
    return { pages, page: pages[this.page] };
  },

  pickCard(i) {
    const { page } = this.currentPage();
    const item = page.items[i];
    if (!item) return 'none';
    if (page.kind === 'mage') {
      if (!this.mageReady(item.id) || this.mageLocked(item)) return 'none';
      this.pickedMage = item.id;
      this.pickedLook = undefined;
      return 'draw';
    }
    if (!has(item.flags, RowFlag.usable)) return 'none';
    this.pickedLook = item.id;
    return 'draw';
  },

  toneLocked() {
    return this.pickedLook !== undefined || !this.mageReady(this.pickedMage);
  },

  get appearanceDirty() {
    if (this.pickedMage !== this.savedMage || this.pickedTone !== this.savedTone) return true;
    return this.looks !== undefined && this.pickedLook !== this.wornLookId();
  },

  saveAppearance() {
    if (this.busy) return 'none';
    const mage = this.pickedMage;
    const tone = this.pickedTone;
    const look = this.pickedLook;
    const lookChanged = this.looks !== undefined && look !== this.wornLookId();
    this.run(async () => {
      const notes = [];
      if (mage !== this.savedMage || (lookChanged && look === undefined)) {
        notes.push((await this.host.saveMage(mage))?.note);
        this.savedMage = mage;
      }
      if (tone !== this.savedTone) {
        notes.push((await this.host.saveTone(tone ?? ''))?.note);
        this.savedTone = tone;
      }
      if (lookChanged && look !== undefined) {
        const answer = await this.host.appearances(look);
        notes.push(answer?.note || T.lookSaved);
        this.looks = answer;
      } else if (this.looks !== undefined) {
        this.looks = await this.host.appearances();
      }
      this.say(notes.filter(Boolean).join(' ') || T.saved);
    });
    return 'draw';
  },

  // The first draw of the tab asks for the looks once.
  askLooks() {
    if (this.looks !== undefined || this.asked.has('looks')) return;
    this.asked.add('looks');
    this.run(async () => {
      try {
        this.setLooks(await this.host.appearances());
      } catch (error) {
        throw new Error(T.looksUnavailable(error?.message || String(error)));
      }
    });
  },

  pressAppearance(a) {
    let m;
    if (a === 'rotate-left' || a === 'rotate-right') {
      this.view = (this.view + (a === 'rotate-left' ? VIEWS - 1 : 1)) % VIEWS;
      return 'draw';
    }
    if ((m = /^palette-(\w+)$/.exec(a))) {
      if (!PALETTES.some((p) => p.id === m[1]) || this.pickedLook !== undefined) return 'none';
      this.palette = m[1];
      return 'draw';
    }
    const card = CARD_CONTROLS.indexOf(a);
    if (card >= 0) return this.pickCard(card);
    if (a === 'model-more') {
      const { pages } = this.currentPage();
      if (pages.length < 2) return 'none';
      this.page = (this.page + 1) % pages.length;
      return 'draw';
    }
    if (a === 'tone-default' || (m = /^tone-([\w-]+)$/.exec(a))) {
      const tone = a === 'tone-default' ? undefined : m[1];
      if ((tone !== undefined && !tones.includes(tone)) || this.toneLocked()) return 'none';
      this.pickedTone = tone;
      return 'draw';
    }
    if (a === 'save') return this.saveAppearance();
    if (a === 'skin') {
      this.host.openSkin?.();
      return 'none';
    }
    return 'none';
  },

  mageCard(mage) {
    const ready = this.mageReady(mage.id);
    const locked = this.mageLocked(mage);
    const name = this.mageShortName(mage.id);
    const reward = Boolean(mage.unlock);
    let title = name;
    if (!ready) title += T.soon;
    else if (locked) title += T.lockedMage(mage.unlock ? mageRewardText(mage) : T.notUnlocked);
    else {
      if (reward && mage.season) title += T.seasonReward(mage.season);
      if (mage.id === this.savedMage) title += T.yourMageNow;
      if (mage.admin) title += T.adminOnly;
    }
    let tag = '';
    if (!ready) tag = T.tagSoon;
    else if (locked) tag = T.tagLocked;
    else if (mage.admin) tag = T.tagAdmin;
    else if (reward && mage.season) tag = T.tagSeason(mage.season);
    return {
      kind: 'mage', id: mage.id, name, figureName: this.mageName(mage.id), title, tag,
      selected: mage.id === this.pickedMage && this.pickedLook === undefined, disabled: !ready || locked,
    };
  },

  lookCard(row) {
    const season = rowSeason(row);
    const usable = has(row.flags, RowFlag.usable);
    let title = T.lookName(season, row.name);
    if (row.id === this.wornLookId()) title += T.wearing;
    if (has(row.flags, RowFlag.admin)) title += T.adminOnly;
    let tag = '';
    if (!usable) {
      const retired = has(row.flags, RowFlag.past) && !has(row.flags, RANK_UNLOCK);
      if (retired) title += season ? T.lockedRetired(season) : T.lockedPastRetired;
      else if (has(row.flags, RANK_UNLOCK) && row.rank) title += T.lockedRank(season, row.rank);
      else title += T.locked;
      tag = retired ? T.tagRetired : T.tagLocked;
    }
    return { kind: 'look', id: row.id, name: T.lookName(season, row.name), row, title, tag, selected: row.id === this.pickedLook, disabled: !usable };
  },

  appearanceView() {
    const { pages, page } = this.currentPage();
    const magePages = pages.filter((p) => p.kind === 'mage').length;
    const lookRow = this.pickedLook !== undefined ? (this.looks?.rows ?? []).find((r) => r.id === this.pickedLook) : undefined;
    const viewLabel = VIEW_LABELS[this.view].replace(' (mirrored)', '') || 'Front';
    const mageName = this.mageName(this.pickedMage);
    let heading;
    if (page.kind === 'mage') {
      const base = page.group === 'admin' ? T.adminMages : page.group === 'reward' ? T.rewardMages : T.yourMage;
      heading = `${base}${T.wornInArena}${magePages > 1 ? T.pageOf(this.page + 1, magePages) : ''}`;
    } else {
      const same = pages.filter((p) => p.kind === 'look' && p.group === page.group);
      const n = same.indexOf(page) + 1;
      heading = page.group === 'admin' ? T.adminLooks(n, same.length) : T.rewardLooks(n, same.length);
    }
    const last = this.page === pages.length - 1;
    const toneOff = this.toneLocked() || this.busy;
    return {
      heading: T.appearanceHeading(this.host.name),
      preview: lookRow
        ? { kind: 'look', row: lookRow, line: lookRow.name }
        : {
          kind: 'mage', mage: this.pickedMage, tone: this.pickedTone, view: this.view, palette: this.palette,
          title: T.mageFigure(mageName, viewLabel), line: T.viewLine(viewLabel, this.view + 1),
        },
      turnLeft: T.turnLeft,
      turnRight: T.turnRight,
      paletteLine: T.paletteLine,
      palettes: PALETTES.map((p) => ({ id: p.id, label: p.label, title: `${p.title}${T.paletteNote}`, on: p.id === this.palette, disabled: lookRow !== undefined })),
      pageHeading: heading,
      cards: page.items.map((item) => (page.kind === 'mage' ? this.mageCard(item) : this.lookCard(item))),
      tones: page.kind === 'mage' ? {
        label: T.skin,
        buttons: toneChoices({ ownLast: true }).map((c) => (c.tone
          ? { id: c.id, title: c.name, name: T.toneTitle(c.name), colour: c.colour, on: this.pickedTone === c.tone, disabled: toneOff }
          : { id: c.id, label: T.defaultTone, title: T.defaultToneTitle, name: T.defaultToneName, on: this.pickedTone === undefined, disabled: toneOff })),
        note: this.pickedLook !== undefined ? T.lookWorn : T.mageWorn,
        noteTitle: `${this.pickedLook !== undefined ? T.lookWorn : T.mageWorn}${T.soonNote}`,
      } : null,
      lookLines: page.kind === 'look' ? [
        lookRow ? `${lookRow.name}${lookRow.id === this.wornLookId() ? T.lookWearing : ''}` : '',
        has(this.looks?.flags, IN_PLAY) ? T.inPlay(this.host.name) : T.nextArena,
      ] : null,
      skinLine: T.skinLine,
      skin: { label: T.skinButton, title: T.skinTitle },
      more: {
        label: pages.length > 1 && last ? T.backToMages : T.morePages,
        disabled: pages.length < 2,
        title: pages.length < 2 ? T.noRewardLooks : T.nextPage,
      },
      save: { label: T.save, enabled: this.appearanceDirty && !this.busy },
      status: this.note ? { text: this.note, bad: this.bad } : { text: T.appearanceStatus, bad: false },
    };
  },
};
