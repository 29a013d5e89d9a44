// Catalogues and the products they hold, as the service sends them, for tests: a whole valid
// record, changed by what the test is about.
import type {
  CatalogueProductWire,
  CatalogueRowWire,
  CatalogueWire,
} from '@/features/catalogues/mappers';

/** A member as a catalogue answer carries it. */
export const catalogueProductWire = (
  id: string,
  name: string,
  extra: Partial<CatalogueProductWire> = {},
): CatalogueProductWire => ({
  product_id: id,
  position: 0,
  name,
  sku: `SKU-${id}`,
  unit_price: '1500.00',
  currency: 'KES',
  stock_quantity: 12,
  availability: 'active',
  image_placeholder: '🛋️',
  ...extra,
});

export const catalogueRowWire = (
  id: string,
  extra: Partial<CatalogueRowWire> = {},
): CatalogueRowWire => ({
  id,
  name: `Catalogue ${id}`,
  description: '',
  status: 'active',
  version: 1,
  created_at: '2026-01-02T08:00:00Z',
  updated_at: '2026-01-05T08:00:00Z',
  product_ids: [],
  ...extra,
});

/** A whole catalogue; its `product_ids` follow its members unless given. */
export const catalogueWire = (
  id: string,
  products: CatalogueProductWire[] = [],
  extra: Partial<CatalogueWire> = {},
): CatalogueWire => ({
  ...catalogueRowWire(id),
  product_ids: products.map((product) => product.product_id),
  products: products.map((product, position) => ({ ...product, position })),
  ...extra,
});

/** The list answer: every match on one page. */
export const cataloguePageWire = (items: CatalogueRowWire[]) => ({
  items,
  total: items.length,
  page: 1,
  page_size: items.length,
  pages: 1,
});

/** A row of the product list, as the add select and the form's check boxes read it. */
export const productRowWire = (id: string, name: string, extra: Record<string, unknown> = {}) => ({
  id,
  name,
  sku: `SKU-${id}`,
  description: '',
  category: 'Living room',
  unit_price: '1500.00',
  currency: 'KES',
  stock_quantity: 12,
  availability: 'active',
  image_placeholder: '📦',
  track_inventory: true,
  version: 1,
  created_at: '2026-01-02T08:00:00Z',
  updated_at: '2026-01-02T08:00:00Z',
  variants: [],
  catalogue_ids: [],
  ...extra,
});

export const productPageWire = (items: ReturnType<typeof productRowWire>[]) => ({
  items,
  total: items.length,
  page: 1,
  page_size: 100,
  pages: 1,
});
