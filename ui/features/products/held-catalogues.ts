// The catalogues the product screens show (membership on the detail, check boxes in the form),
// read in one place from the catalogue domain.
import type { Catalogue } from '@/features/catalogues/public';

export { useHeldCatalogues } from '@/features/catalogues/public';

/** What the product screens read of a catalogue. */
export type HeldCatalogue = Pick<Catalogue, 'id' | 'name' | 'description' | 'status'>;
