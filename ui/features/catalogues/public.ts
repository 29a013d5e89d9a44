// What other features may use of the catalogue domain: the held catalogues (a product's
// membership by name), the reload after a product change, and the record's type.
export type { Catalogue } from '@/features/catalogues/types';
export type { CataloguesActions } from '@/features/catalogues/slice';
export { useHeldCatalogues } from '@/features/catalogues/held-catalogues';
