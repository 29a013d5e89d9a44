// Every product the catalogue screens read goes through here: the member rows, the detail's
// "Add product" select and the form's check boxes. The members of the open catalogue come with
// its answer (name, SKU, price, stock, in order); the rest of the organization's products come
// from one lookup of the product list, reloaded by `loadCatalogueProductChoices` on opening and after each membership change.
import { useMemo } from 'react';
import { apiClient } from '@/core/api-client';
import { parseMinor } from '@/core/money';
import { defineSlice, storeView } from '@/core/store-kit';
import type { CataloguesData } from '@/features/catalogues/slice';
import type { HeldProduct } from '@/features/catalogues/types';

/** The products the select and the check boxes offer; typing a name is not needed below this. */
const LOOKUP_SIZE = 100;

interface ProductRowWire {
  id: string;
  name: string;
  sku?: string | null;
  unit_price?: string | null;
  currency?: string | null;
  stock_quantity?: number | null;
  image_placeholder?: string | null;
}

export function heldProductOfRow(wire: ProductRowWire): HeldProduct {
  const minor = parseMinor(wire.unit_price);
  return {
    id: wire.id,
    name: wire.name,
    sku: wire.sku ?? '',
    price: minor === null ? Number.NaN : minor / 100,
    currency: wire.currency || 'KES',
    stock: wire.stock_quantity ?? 0,
    imagePlaceholder: wire.image_placeholder ?? '',
  };
}

export interface ProductLookupSlice {
  /** The organization's products by name, as the last lookup found them. */
  catalogueProductChoices: HeldProduct[];
  loadCatalogueProductChoices(): Promise<void>;
}

/** Holds the lookup's answer; a failed lookup keeps what was held. */
export const productLookupSlice = defineSlice<ProductLookupSlice>({
  name: 'catalogue-products',
  signedOut: () => ({ catalogueProductChoices: [] }),
  create: (set) => ({
    catalogueProductChoices: [],
    loadCatalogueProductChoices: async () => {
      try {
        const answer = await apiClient.get<{ items: ProductRowWire[] }>(
          `/api/v1/products?page_size=${LOOKUP_SIZE}`,
        );
        set({ catalogueProductChoices: answer.items.map(heldProductOfRow) });
      } catch {
        // The screens show what they hold; the next change or visit reads again.
      }
    },
  }),
});

const byName = (a: HeldProduct, b: HeldProduct) =>
  a.name.localeCompare(b.name, undefined, { sensitivity: 'base' }) || a.id.localeCompare(b.id);

const useHeldProductsStore = storeView<
  ProductLookupSlice & Pick<CataloguesData, 'catalogueDetailProducts'>
>();

/** The held products by name: the lookup's, with the open catalogue's members as last read. */
export function useHeldProducts(): HeldProduct[] {
  const found = useHeldProductsStore((state) => state.catalogueProductChoices);
  const members = useHeldProductsStore((state) => state.catalogueDetailProducts);
  return useMemo(() => {
    const merged = new Map(found.map((product) => [product.id, product]));
    for (const member of members) merged.set(member.id, member);
    return [...merged.values()].sort(byName);
  }, [found, members]);
}
