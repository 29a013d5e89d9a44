// The catalogues the product screens show (membership on the detail, check boxes in the form),
// kept behind this one file so the product screens read them in one place. Until the catalogue
// domain's own slice joins the store, a small reader of GET /api/v1/catalogues stands in for
// it here; when it does, this file re-exports that domain's `useHeldCatalogues` and the
// stand-in slice leaves the store.
import { apiClient } from '@/core/api-client';
import { defineSlice, storeView } from '@/core/store-kit';

/** What the product screens read of a catalogue. */
export interface HeldCatalogue {
  id: string;
  name: string;
  description: string;
  status: string;
}

interface CatalogueRowWire {
  id: string;
  name: string;
  description?: string | null;
  status?: string | null;
}

export interface HeldCataloguesSlice {
  catalogues: HeldCatalogue[];
  loadCatalogues(): Promise<void>;
}

export const heldCataloguesSlice = defineSlice<HeldCataloguesSlice>({
  name: 'held-catalogues',
  signedOut: () => ({ catalogues: [] }),
  create: (set) => ({
    catalogues: [],
    loadCatalogues: async () => {
      try {
        const answer = await apiClient.get<{ items: CatalogueRowWire[] }>('/api/v1/catalogues');
        set({
          catalogues: answer.items.map((row) => ({
            id: row.id,
            name: row.name,
            description: row.description ?? '',
            status: row.status ?? 'active',
          })),
        });
      } catch {
        // The product screens then show no membership; the product itself is unaffected.
      }
    },
  }),
});

const useHeldCataloguesStore = storeView<HeldCataloguesSlice>();

/** The catalogues held in the workspace, by name as the service lists them. */
export function useHeldCatalogues(): HeldCatalogue[] {
  return useHeldCataloguesStore((state) => state.catalogues);
}
