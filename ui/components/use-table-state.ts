import { useCallback, useMemo } from 'react';
import { useSearchParams } from 'react-router-dom';

export const PAGE_SIZES = [10, 20, 50, 100] as const;
export const DEFAULT_PAGE_SIZE = 20;

export interface SortEntry {
  id: string;
  desc: boolean;
}

export type Sorting = SortEntry[];

/** Address parameters the table owns; everything else is a filter. */
const RESERVED = ['page', 'size', 'sort', 'q'] as const;

export function normalizePageSize(size: number): number {
  return (PAGE_SIZES as readonly number[]).includes(size) ? size : DEFAULT_PAGE_SIZE;
}

export interface TableState {
  pageIndex: number;
  pageSize: number;
  sorting: Sorting;
  search: string;
  filters: Record<string, string>;
}

export function parseTableState(params: URLSearchParams, defaultSort?: SortEntry): TableState {
  const pageText = params.get('page');
  const page = pageText !== null && /^\d+$/.test(pageText) ? Number(pageText) : 0;
  const sizeText = params.get('size');
  const size = sizeText !== null && /^\d+$/.test(sizeText) ? Number(sizeText) : DEFAULT_PAGE_SIZE;
  const sortText = params.get('sort');
  let sorting: Sorting = defaultSort ? [defaultSort] : [];
  if (sortText) {
    const desc = sortText.startsWith('-');
    const id = desc ? sortText.slice(1) : sortText;
    if (id) sorting = [{ id, desc }];
  }
  const filters: Record<string, string> = {};
  params.forEach((value, key) => {
    if (!(RESERVED as readonly string[]).includes(key)) filters[key] = value;
  });
  return {
    pageIndex: Number.isSafeInteger(page) ? page : 0,
    pageSize: normalizePageSize(size),
    sorting,
    search: params.get('q') ?? '',
    filters,
  };
}

export interface TableStateActions {
  setPage: (pageIndex: number) => void;
  setPageSize: (size: number) => void;
  setSorting: (sorting: Sorting) => void;
  setSearch: (text: string) => void;
  setFilter: (key: string, value: string) => void;
  setFilters: (filters: Record<string, string>) => void;
  clearFilters: () => void;
  clearAll: () => void;
}

export interface UseTableStateOptions {
  /** The owner's sort while the address names none. */
  defaultSort?: SortEntry;
}

/**
 * List state kept in the route's address parameters, so that back and forward restore it and
 * a link reproduces the view. Every change is a navigation that adds a history entry.
 */
export function useTableState({ defaultSort }: UseTableStateOptions = {}): TableState &
  TableStateActions {
  const [params, setParams] = useSearchParams();
  const defaultId = defaultSort?.id;
  const defaultDesc = defaultSort?.desc;

  const state = useMemo(
    () =>
      parseTableState(
        params,
        defaultId === undefined ? undefined : { id: defaultId, desc: Boolean(defaultDesc) },
      ),
    [params, defaultId, defaultDesc],
  );

  // Each setter edits a copy of the current parameters and navigates once.
  const update = useCallback(
    (edit: (next: URLSearchParams) => void, options?: { flushSync: boolean }) => {
      setParams((current) => {
        const next = new URLSearchParams(current);
        edit(next);
        return next;
      }, options);
    },
    [setParams],
  );

  const actions = useMemo<TableStateActions>(
    () => ({
      setPage: (pageIndex) =>
        update((next) => {
          const page = Math.max(0, Math.trunc(pageIndex));
          if (page === 0 || !Number.isFinite(page)) next.delete('page');
          else next.set('page', String(page));
        }),
      setPageSize: (size) =>
        update((next) => {
          next.set('size', String(normalizePageSize(size)));
          next.delete('page');
        }),
      setSorting: (sorting) =>
        update((next) => {
          const first = sorting[0];
          if (!first) next.delete('sort');
          else next.set('sort', `${first.desc ? '-' : ''}${first.id}`);
        }),
      // Drawn at once rather than as a transition: a search field keeps its own text and
      // follows the address only when the address changes. A Back pressed while the search's
      // transition was still drawing replaced it unseen, and left the field holding a search
      // the list no longer applied.
      setSearch: (text) =>
        update(
          (next) => {
            next.delete('page');
            const trimmed = text.trim();
            if (trimmed) next.set('q', trimmed);
            else next.delete('q');
          },
          { flushSync: true },
        ),
      setFilter: (key, value) =>
        update((next) => {
          next.delete('page');
          if (value) next.set(key, value);
          else next.delete(key);
        }),
      setFilters: (filters) =>
        update((next) => {
          for (const key of [...next.keys()]) {
            if (key !== 'size' && key !== 'sort' && key !== 'q') next.delete(key);
          }
          for (const [key, value] of Object.entries(filters)) {
            if (value) next.set(key, value);
          }
        }),
      clearFilters: () =>
        update((next) => {
          for (const key of [...next.keys()]) {
            if (key !== 'size' && key !== 'sort') next.delete(key);
          }
        }),
      clearAll: () => update((next) => [...next.keys()].forEach((key) => next.delete(key))),
    }),
    [update],
  );

  return { ...state, ...actions };
}
