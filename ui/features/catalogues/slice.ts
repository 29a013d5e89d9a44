import type { StateCreator } from 'zustand';
import type { AppStore, LoadState } from '@/core/store';
import type { Catalogue } from '@/features/catalogues/types';

export interface CatalogueFilters {
  search: string;
  status: string;
}

/** Everything of the user's catalogues; sign-out puts it back to these values. */
export interface CataloguesData {
  catalogues: Catalogue[];
  visibleCatalogues: Catalogue[];
  catalogueTotal: number;
  selectedCatalogueId: string | null;
  catalogueState: LoadState;
}

export interface CataloguesSlice extends CataloguesData {
  catalogueFilters: CatalogueFilters;
}

export const initialCatalogueFilters = (): CatalogueFilters => ({ search: '', status: 'all' });

export const initialCataloguesData = (): CataloguesData => ({
  catalogues: [],
  visibleCatalogues: [],
  catalogueTotal: 0,
  selectedCatalogueId: null,
  catalogueState: 'idle',
});

export const createCataloguesSlice: StateCreator<AppStore, [], [], CataloguesSlice> = () => ({
  ...initialCataloguesData(),
  catalogueFilters: initialCatalogueFilters(),
});
