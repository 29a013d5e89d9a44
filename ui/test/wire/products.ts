// Products as the service sends them, for tests: a whole valid record, changed by what the
// test is about.
import type {
  ProductVariantWire,
  ProductWire,
  StockMovementWire,
} from '@/features/products/mappers';

export const variantWire = (
  id: string,
  extra: Partial<ProductVariantWire> = {},
): ProductVariantWire => ({
  id,
  name: `Variant ${id}`,
  sku: `SKU-${id}`,
  unit_price: '1500.00',
  stock_quantity: 5,
  version: 1,
  created_at: '2026-01-05T08:00:00Z',
  updated_at: '2026-01-05T08:00:00Z',
  ...extra,
});

export const productWire = (id: string, extra: Partial<ProductWire> = {}): ProductWire => ({
  id,
  name: `Product ${id}`,
  sku: `SKU-${id}`,
  description: '',
  category: 'living room',
  unit_price: '1500.00',
  currency: 'KES',
  stock_quantity: 25,
  availability: 'active',
  image_placeholder: '',
  track_inventory: true,
  version: 1,
  created_at: '2026-01-05T08:00:00Z',
  updated_at: '2026-01-05T08:00:00Z',
  variants: [],
  catalogue_ids: [],
  ...extra,
});

/** The list answer for these rows; `total` may say there are more pages. */
export const productPageWire = (items: ProductWire[], total = items.length, page = 1) => ({
  items,
  total,
  page,
  page_size: 8,
  pages: Math.max(1, Math.ceil(total / 8)),
});

export const movementWire = (
  id: string,
  extra: Partial<StockMovementWire> = {},
): StockMovementWire => ({
  id,
  product_id: 'p1',
  variant_id: null,
  variant_name: null,
  quantity_delta: 3,
  stock_before: 22,
  stock_after: 25,
  reason: 'manual adjustment',
  actor_user_id: 'u-wanjiru',
  actor_name: 'Wanjiru Kamau',
  created_at: '2026-01-06T09:30:00Z',
  ...extra,
});

export const movementPageWire = (items: StockMovementWire[], total = items.length) => ({
  items,
  total,
  page: 1,
  page_size: 20,
  pages: Math.max(1, Math.ceil(total / 20)),
});
