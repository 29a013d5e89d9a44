// The whole application, as `ui/app/main.tsx` starts it, plus one handle the benchmark drives
// it through: filling the store's held collections and reading what the palette should show.
// Built only for the benchmark (bench/palette/vite.config.ts); the product's build has none.
import '@/app/main';
import { heldSearchIndex } from '@/app/search-sources';
import { useAppStore } from '@/app/store';
import { RECORDS_DRAWN } from '@/shell/palette/command-palette';
import { EMPTY_QUERY_RECORDS } from '@/shell/palette/search';
import { heldRecords } from './records';

export interface PaletteBench {
  /** Holds records until the palette searches `total`; answers how many it searches, by type. */
  fill(total: number): Record<string, number>;
  /** The ids the palette should draw for a query, and how many records match it. */
  expected(query: string): { ids: string[]; total: number };
  store: typeof useAppStore;
}

// Matched here independently of the palette's own matcher, so a wrong answer is caught.
function expected(query: string) {
  const needle = query.trim().toLowerCase();
  if (needle === '') {
    const first = heldSearchIndex().slice(0, EMPTY_QUERY_RECORDS);
    return { ids: first.map((record) => record.id), total: first.length };
  }
  const matches = heldSearchIndex().filter((record) =>
    [record.type, record.label, record.supportingText, ...record.keywords]
      .join(' ')
      .toLowerCase()
      .includes(needle),
  );
  return { ids: matches.slice(0, RECORDS_DRAWN).map((record) => record.id), total: matches.length };
}

declare global {
  interface Window {
    __paletteBench?: PaletteBench;
  }
}

window.__paletteBench = {
  fill(total) {
    useAppStore.setState(heldRecords(total - heldSearchIndex().length));
    const held: Record<string, number> = { all: heldSearchIndex().length };
    for (const record of heldSearchIndex()) held[record.type] = (held[record.type] ?? 0) + 1;
    return held;
  },
  expected,
  store: useAppStore,
};
