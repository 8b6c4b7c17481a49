// The Grimoire's "quests" and "feats" tabs, mixed into the editor: quest
// cards three to a page with the season head, and feat tiles in three
// sizes with the chosen view kept in local storage.
import { thousands } from '../../../engine/src/game/matches/arenaEvents.js';
import { parseFeatIcon } from '../../../engine/src/feats/featIcon.js';
import { runeAlphabet } from '../../../engine/src/feats/runes.js';
import { featCounts, featDate, featItems, featProgressText, featState, featView, saveFeatView } from '../feats/featViews.js';
import { featFilters, featSizes } from '../feats/featViewsTable.js';
import { progressText, questItems, rerollTitle, resetText } from '../character/questRules.js';
import { autoTitle, rankLine, rankSummary, seasonText, shownTitle, currentSeason } from '../character/seasonTexts.js';
import { QUESTS_PER_PAGE, grimoireTexts as T } from './grimoireTable.js';
import { accountLine, accountSentence } from '../character/accountTexts.js';

const SHRINE_ART = new Set(['stonebreaker', 'desecrator']);

// The rune a feat tile wears when its icon names none: a hash of the id
// (the name when the id is empty) into the sixteen runes.
export function tileRuneIndex(id, name = '') {
  const text = String(id ?? '') || String(name ?? '');
  let h = 0;
  for (const ch of text) h = (Math.imul(h, 31) + ch.codePointAt(0)) >>> 0;
  return h % runeAlphabet.length;
}

// What a tile draws: {runes (rune keys), ult (an ultimate key), art (a
// shrine image), fallback (the rune key while art is missing)}.
export function tileMark(item) {
  const spec = item.secret ? 'rune:heth' : item.icon;
  const icon = parseFeatIcon(spec);
  if (['rune', 'glyph', 'paths'].includes(icon.kind) && icon.runes.length) return { runes: icon.runes.map((r) => r.key) };
  if (icon.kind === 'ult') return { ult: icon.name, fallback: 'ar' };
  if (icon.kind === 'art' && SHRINE_ART.has(icon.name)) return { art: icon.name, fallback: 'esh' };
  return { runes: [runeAlphabet[tileRuneIndex(item.id, item.name)].key] };
}

const filterLabel = (id) => featFilters.find((f) => f.id === id)?.label ?? id;

export const progressMethods = {
  // --- Quests.

  askQuests() {
    if (this.quests !== undefined || this.asked.has('quests')) return;
    this.asked.add('quests');
    this.refreshQuests();
  },

  refreshQuests() {
    return this.run(async () => {
      this.quests = await this.host.quests();
    });
  },

  // The quest items, dailies first, three to a page.
  questPages() {
    const items = questItems(this.quests);
    const ordered = [...items.filter((q) => !q.weekly), ...items.filter((q) => q.weekly)];
    const pages = Math.max(1, Math.ceil(ordered.length / QUESTS_PER_PAGE));
    if (this.questPage >= pages) this.questPage = 0;
    return { pages, items: ordered.slice(this.questPage * QUESTS_PER_PAGE, (this.questPage + 1) * QUESTS_PER_PAGE) };
  },

  claim(i) {
    const item = this.questPages().items[i];
    if (!item?.canReroll || this.busy) return 'none';
    this.later(async () => {
      if (!(await this.host.confirm(T.rerollQuestion(item.label, item.free), T.rerollTitle, T.claimReroll))) return;
      this.run(async () => {
        this.quests = await this.host.reroll(item.index);
      });
    });
    return 'draw';
  },

  pressQuests(a, arg) {
    let m;
    if ((m = /^claim-(\d+)$/.exec(a))) return this.claim(Number(m[1]));
    if (a === 'refresh') return this.refreshQuests() ? 'draw' : 'none';
    if (a === 'ranks') {
      this.host.openRanks?.(this.quests);
      return 'none';
    }
    if (a === 'title') {
      this.host.openTitles?.(this.quests);
      return 'none';
    }
    const { pages } = this.questPages();
    if (a === 'q-prev' || a === 'q-next') {
      if (pages < 2) return 'none';
      this.questPage = (this.questPage + (a === 'q-next' ? 1 : pages - 1)) % pages;
      return 'draw';
    }
    if (a === 'q-step') {
      const next = Math.max(0, Math.min(pages - 1, this.questPage + Math.sign(Number(arg) || 0)));
      if (next === this.questPage) return 'none';
      this.questPage = next;
      return 'draw';
    }
    return 'none';
  },

  questsView(now = Date.now()) {
    const state = this.quests;
    const known = state !== undefined;
    const { pages, items } = this.questPages();
    const summary = known ? rankSummary(state) : undefined;
    const title = known ? shownTitle(state) : '';
    let titleButton;
    if (!known) titleButton = { label: T.titleUnknown, title: T.noTitleTitle };
    else if (title) titleButton = { label: T.titleButton(title, autoTitle(state)), title: T.titleButtonTitle(title) };
    else titleButton = { label: T.noTitleButton, title: T.noTitleTitle };
    const cards = Array.from({ length: QUESTS_PER_PAGE }, (_, i) => {
      const q = items[i];
      if (!q) return i === 0 && known && items.length === 0 ? { label: T.noQuests, empty: true } : null;
      const kindLine = [q.weekly ? T.weekly : T.daily, q.className, q.kind].filter(Boolean).join(' · ');
      return {
        label: q.label,
        kindLine,
        progress: q.done ? T.questDone(q.manual) : progressText(q.value, q.target),
        fraction: q.done ? 1 : q.progress,
        reward: T.reward(q.points),
        reset: resetText(state, q.weekly, now, { withMoment: false }),
        claim: {
          label: q.done ? T.claimDone : q.canReroll ? T.claimReroll : T.claimProgress,
          enabled: q.canReroll && !this.busy,
          title: rerollTitle(q),
        },
      };
    });
    let status;
    if (this.note) status = { text: this.note, bad: this.bad };
    else if (!known) status = { text: T.questsLoading, bad: false };
    else status = { text: `${seasonText(state, now)}${pages > 1 ? T.pageStatus(this.questPage + 1, pages) : ''}`, bad: false };
    return {
      rank: known ? rankLine(Number(state.rank) || 0, currentSeason(state)) : T.loading,
      rankTitle: known ? `${summary.now}${title ? ` · title: ${title}` : ''}` : '',
      fraction: summary?.progress ?? 0,
      points: known ? `${thousands(Number(state.points) || 0)}${state.nextPoints ? ` / ${thousands(state.nextPoints)}` : ''}` : '',
      next: summary?.next ?? '',
      ranks: { label: T.ranksButton, title: T.ranksTitle },
      titleButton,
      refresh: T.refresh,
      cards,
      paging: pages > 1 ? { prev: T.prev, next: T.next } : null,
      status,
    };
  },

  // --- Feats.

  askFeats() {
    if (this.feats !== undefined || this.asked.has('feats')) return;
    this.asked.add('feats');
    this.run(async () => {
      const answer = await this.host.feats();
      this.feats = answer;
      this.featItems = featItems(answer);
    });
    this.askAccountCard();
  },

  // Another player's account card, when the screen was given one to ask
  // for: its line takes the place of the "kept" note once known. A refusal
  // or a card without an account leaves the note as it was.
  askAccountCard() {
    const ask = this.extras.account;
    if (typeof ask !== 'function' || this.asked.has('account')) return;
    this.asked.add('account');
    Promise.resolve().then(ask).then((card) => {
      if (!card?.account) return;
      this.accountCard = { text: accountLine(card), title: accountSentence(card) };
      this.changed();
    }, () => {});
  },

  featsPerPage() {
    const [cols, rows] = this.featGrid();
    return cols * rows;
  },

  featGrid() {
    const size = featSizes.find((s) => s.id === this.featSize) ?? featSizes.find((s) => s.id === 'm');
    return [size.columns, size.rows];
  },

  featPages() {
    const items = featView(this.featItems, this.featFilter);
    const per = this.featsPerPage();
    const pages = Math.max(1, Math.ceil(items.length / per));
    if (this.featPage >= pages) this.featPage = pages - 1;
    return { items, pages, shown: items.slice(this.featPage * per, (this.featPage + 1) * per) };
  },

  storeFeatView() {
    saveFeatView({ filter: this.featFilter, size: this.featSize }, this.storage);
  },

  pressFeats(a, arg) {
    let m;
    if ((m = /^feat-(\d+)$/.exec(a))) {
      const i = Number(m[1]);
      if (i >= this.featPages().shown.length) return 'none';
      this.featSel = i;
      return 'draw';
    }
    if ((m = /^ff-(\w+)$/.exec(a))) {
      if (!featFilters.some((f) => f.id === m[1])) return 'none';
      this.featFilter = m[1];
      this.featPage = 0;
      this.featSel = 0;
      this.storeFeatView();
      return 'draw';
    }
    if ((m = /^fs-(\w+)$/.exec(a))) {
      if (!featSizes.some((s) => s.id === m[1])) return 'none';
      const { items } = this.featPages();
      const index = Math.max(0, Math.min(this.featPage * this.featsPerPage() + this.featSel, items.length - 1));
      this.featSize = m[1];
      const per = this.featsPerPage();
      this.featPage = Math.floor(index / per);
      this.featSel = index % per;
      this.storeFeatView();
      return 'draw';
    }
    const { pages } = this.featPages();
    if (a === 'f-prev' || a === 'f-next') {
      if (pages < 2) return 'none';
      this.featPage = (this.featPage + (a === 'f-next' ? 1 : pages - 1)) % pages;
      this.featSel = 0;
      return 'draw';
    }
    if (a === 'f-step') {
      const next = Math.max(0, Math.min(pages - 1, this.featPage + Math.sign(Number(arg) || 0)));
      if (next === this.featPage) return 'none';
      this.featPage = next;
      this.featSel = 0;
      return 'draw';
    }
    return 'none';
  },

  featTile(item, selected) {
    const date = featDate(item.at);
    const progress = featProgressText(item);
    const name = item.secret ? T.secretName : item.name;
    let title;
    if (item.secret) title = T.hiddenFeat;
    else title = T.featTitle(item.name, item.description, item.earned ? (date ? ` (earned ${date})` : '') : ` (${progress})`);
    let state;
    if (this.featSize === 'l') state = item.earned ? T.earnedOn(date) : !item.secret && item.value > 0 ? T.progressLine(progress) : featState(item);
    else state = !item.earned && !item.secret && item.value > 0 ? progress : featState(item);
    return {
      id: item.id, name, state, tier: item.tier, mark: tileMark(item), selected,
      cls: item.earned ? 'earned' : item.value > 0 ? 'going' : 'locked',
      description: item.secret ? T.secretText : item.description,
      bar: item.secret ? null : { fraction: item.progress, earned: item.earned },
      title,
    };
  },

  featsView() {
    const known = this.feats !== undefined;
    const arch = known && Boolean(this.feats.flags & 2);
    const { items, pages, shown } = this.featPages();
    if (this.featSel >= shown.length) this.featSel = 0;
    const counts = featCounts(this.featItems);
    const sel = shown[this.featSel];
    let status;
    if (this.note) status = { text: this.note, bad: this.bad };
    else if (!known || arch) status = { text: '', bad: false };
    else {
      const base = this.featFilter === 'all'
        ? T.featsAll(counts.done, counts.going, counts.all - counts.done - counts.going)
        : T.featsFilter(filterLabel(this.featFilter), items.length);
      status = { text: `${base}${pages > 1 ? T.pageStatus(this.featPage + 1, pages) : ''}`, bad: false };
    }
    return {
      heading: T.featsHeading(this.host.name),
      message: !known ? T.loading : arch ? T.archFeats : '',
      filters: featFilters.map((f) => ({ id: f.id, label: f.label, on: f.id === this.featFilter, title: known && !arch ? T.chipTitle(f.label, counts[f.id]) : f.label })),
      sizes: featSizes.map((s) => ({ id: s.id, label: s.label, title: s.title, on: s.id === this.featSize })),
      size: this.featSize,
      grid: this.featGrid(),
      tiles: known && !arch ? shown.map((item, i) => this.featTile(item, i === this.featSel)) : [],
      detail: sel && !arch ? {
        name: sel.secret ? T.hiddenFeat : sel.name,
        tierLine: T.tierLine(sel.tierName, sel.categoryLabel, sel.account),
        description: sel.secret ? T.secretText : sel.description,
        progress: !sel.secret && !sel.earned ? T.progressDetail(featProgressText(sel)) : '',
        date: sel.earned ? featDate(sel.at) : '',
        bar: sel.secret ? null : { fraction: sel.progress, text: featProgressText(sel) },
      } : null,
      paging: pages > 1 ? { prev: T.prev, next: T.next } : null,
      // The join strip takes the note's place; an account card replaces it.
      kept: this.accountCard?.text ?? (this.extras.join ? '' : T.featsKept),
      keptTitle: this.accountCard?.title ?? '',
      status,
    };
  },
};
