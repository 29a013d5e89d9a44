// The palette's search over the records the workspace holds. Each source remembers its records
// for as long as the store hands it the same collections, and the index stays the same list
// while no source changed: a keystroke then costs one pass of substring tests over text kept
// from the last one, not a rebuild, and a query that only grows tests only the last matches.
import type { SearchRecord } from '@/core/ui-slice';
import type { NavItem } from '@/core/workspace';

export const SEARCH_PAUSE_MS = 80;

/** Records the service found that the workspace does not hold, by the group they show in. */
export interface RemoteGroup {
  heading: string;
  records: SearchRecord[];
}
export const EMPTY_QUERY_RECORDS = 8;

/**
 * One collection of the store, turned into records. `inputs` picks what the records are built
 * from; while every input is the same object as last time, the records are reused.
 */
export interface SearchSource<State> {
  name: string;
  inputs(state: State): readonly unknown[];
  records(state: State): SearchRecord[];
}

export function searchSource<State>(source: SearchSource<State>): SearchSource<State> {
  let lastInputs: readonly unknown[] | null = null;
  let lastRecords: SearchRecord[] = [];
  return {
    ...source,
    records(state) {
      const inputs = source.inputs(state);
      const same =
        lastInputs !== null &&
        lastInputs.length === inputs.length &&
        inputs.every((input, i) => Object.is(input, lastInputs?.[i]));
      if (!same) {
        lastRecords = source.records(state);
        lastInputs = inputs;
      }
      return lastRecords;
    },
  };
}

/**
 * Every source's records as one list, in the sources' order. The list is the same object for
 * as long as every source hands back the same records, which is what lets a match reuse the
 * one before it.
 */
export function searchIndex<State>(
  sources: readonly SearchSource<State>[],
): (state: State) => readonly SearchRecord[] {
  let parts: readonly SearchRecord[][] = [];
  let index: readonly SearchRecord[] = [];
  return (state) => {
    const next = sources.map((source) => source.records(state));
    if (next.length !== parts.length || next.some((records, i) => records !== parts[i])) {
      parts = next;
      index = next.flat();
    }
    return index;
  };
}

const haystacks = new WeakMap<SearchRecord, string>();

function haystack(record: SearchRecord): string {
  let text = haystacks.get(record);
  if (text === undefined) {
    text = [record.type, record.label, record.supportingText, ...record.keywords]
      .join(' ')
      .toLowerCase();
    haystacks.set(record, text);
  }
  return text;
}

/**
 * An index's searched text as one string, each record's text ended by a character no query
 * holds, with where each record's text starts. One search through it finds the next record
 * holding the query far faster than a test of each record's own text.
 */
interface IndexText {
  text: string;
  starts: Int32Array;
}

const SEPARATOR = '\u0000';
const indexTexts = new WeakMap<readonly SearchRecord[], IndexText>();

function indexText(index: readonly SearchRecord[]): IndexText {
  let kept = indexTexts.get(index);
  if (kept === undefined) {
    const starts = new Int32Array(index.length);
    const parts: string[] = [];
    let at = 0;
    index.forEach((record, i) => {
      const text = haystack(record);
      starts[i] = at;
      parts.push(text);
      at += text.length + SEPARATOR.length;
    });
    kept = { text: parts.join(SEPARATOR) + SEPARATOR, starts };
    indexTexts.set(index, kept);
  }
  return kept;
}

/** Every record of the index whose text holds `needle` (lower-cased, not empty), in order. */
function scanIndex(needle: string, index: readonly SearchRecord[]): SearchRecord[] {
  if (needle.includes(SEPARATOR)) return [];
  const { text, starts } = indexText(index);
  const found: SearchRecord[] = [];
  let record = 0;
  let at = text.indexOf(needle);
  while (at >= 0) {
    while (record + 1 < starts.length && (starts[record + 1] ?? 0) <= at) record += 1;
    found.push(index[record]!);
    // One entry per record, however often its text holds the query.
    if (record + 1 >= starts.length) break;
    at = text.indexOf(needle, starts[record + 1]);
  }
  return found;
}

/** The first few records for an empty query; otherwise every record holding the query. */
export function matchRecords(query: string, index: readonly SearchRecord[]): SearchRecord[] {
  const needle = query.trim().toLowerCase();
  if (needle === '') return index.slice(0, EMPTY_QUERY_RECORDS);
  return scanIndex(needle, index);
}

/** Below one match in this many records, typing on tests the last matches one by one. */
const NARROWING_SHARE = 8;

/**
 * `matchRecords` that remembers its last answer: while the index is the same list and the new
 * query holds the last one (typing on), only the records that matched last time can match.
 */
export function narrowingMatcher(): (
  query: string,
  index: readonly SearchRecord[],
) => SearchRecord[] {
  let last: { index: readonly SearchRecord[]; needle: string; matches: SearchRecord[] } | null =
    null;
  return (query, index) => {
    const needle = query.trim().toLowerCase();
    if (needle === '') return matchRecords(needle, index);
    // Typing on tests the last matches alone while they are few; many of them are searched
    // faster in the index's one text.
    const typedOn = last !== null && last.index === index && needle.includes(last.needle);
    const matches =
      typedOn && last !== null && last.matches.length * NARROWING_SHARE <= index.length
        ? last.matches.filter((record) => haystack(record).includes(needle))
        : scanIndex(needle, index);
    last = { index, needle, matches };
    return matches;
  };
}

/**
 * The query's answer after the pause, so a burst of keys is answered once; a query superseded
 * meanwhile (its signal aborted) never answers. `match` may remember earlier answers
 * (`narrowingMatcher`). `typedAt` (on the `performance.now()` clock) is when the query was
 * typed: the pause runs from the key, not from whenever the page got round to asking.
 */
export function searchAfterPause(
  query: string,
  index: () => readonly SearchRecord[],
  signal: AbortSignal,
  match: (query: string, index: readonly SearchRecord[]) => SearchRecord[] = matchRecords,
  typedAt?: number,
): Promise<SearchRecord[] | null> {
  const waited = typedAt === undefined ? 0 : Math.max(0, performance.now() - typedAt);
  return new Promise((resolve) => {
    const timer = setTimeout(
      () => {
        resolve(signal.aborted ? null : match(query, index()));
      },
      Math.max(0, SEARCH_PAUSE_MS - waited),
    );
    signal.addEventListener(
      'abort',
      () => {
        clearTimeout(timer);
        resolve(null);
      },
      { once: true },
    );
  });
}

export interface NavCommand {
  id: string;
  label: string;
  route: string;
  icon: NavItem['icon'];
}

/** "Open {label}" for each sidebar item the user may open, in the sidebar's order. */
export function navCommands(
  items: readonly NavItem[],
  can: (key: string) => boolean,
): NavCommand[] {
  return items
    .filter((item) => can(item.permission))
    .map((item) => ({
      id: `nav:${item.id}`,
      label: `Open ${item.label}`,
      route: item.route,
      icon: item.icon,
    }));
}

/**
 * How well typed text matches an entry: its letters in order, closer together and earlier
 * scoring higher; 0 when they do not all appear. An empty query matches everything equally.
 */
export function fuzzyScore(text: string, query: string): number {
  const needle = query.trim().toLowerCase();
  if (needle === '') return 1;
  const hay = text.toLowerCase();
  const at = hay.indexOf(needle);
  if (at >= 0) return 2 + 1 / (1 + at);
  let score = 0;
  let from = 0;
  let last = -1;
  for (const char of needle) {
    const found = hay.indexOf(char, from);
    if (found < 0) return 0;
    score += last >= 0 && found === last + 1 ? 1 : 1 / (1 + found - from);
    last = found;
    from = found + 1;
  }
  return score / needle.length;
}

/** The entries that match at all, best first; equal scores keep their order. */
export function rankByFuzzy<T>(
  entries: readonly T[],
  text: (entry: T) => string,
  query: string,
): T[] {
  return entries
    .map((entry, order) => ({ entry, order, score: fuzzyScore(text(entry), query) }))
    .filter((each) => each.score > 0)
    .sort((a, b) => b.score - a.score || a.order - b.order)
    .map((each) => each.entry);
}
