// Orders and products as the service sends them, for tests: a whole valid record, changed by
// what the test is about.
import type {
  OrderItemWire,
  OrderRowWire,
  OrderWire,
  ProductWire,
} from '@/features/orders/mappers';

export const orderRowWire = (id: string, extra: Partial<OrderRowWire> = {}): OrderRowWire => ({
  id,
  order_number: `ORD-2026-${id.replace(/\D/g, '').padStart(6, '0')}`,
  customer_id: 'c-amina',
  customer_name: 'Amina Wanjiku',
  status: 'confirmed',
  payment_status: 'unpaid',
  fulfillment_status: 'unfulfilled',
  item_count: 1,
  grand_total: '1500.00',
  currency: 'KES',
  assigned_membership_id: null,
  created_at: '2026-01-05T08:00:00Z',
  updated_at: '2026-01-05T08:00:00Z',
  ...extra,
});

export const orderItemWire = (id: string, extra: Partial<OrderItemWire> = {}): OrderItemWire => ({
  id,
  product_id: `p-${id}`,
  product_name: `Product ${id}`,
  sku: null,
  quantity: 1,
  unit_price: '1500.00',
  line_total: '1500.00',
  ...extra,
});

export const orderWire = (id: string, extra: Partial<OrderWire> = {}): OrderWire => ({
  ...orderRowWire(id),
  items: [orderItemWire(`${id}-1`)],
  subtotal: '1500.00',
  discount_total: '0.00',
  shipping_total: '0.00',
  delivery_address: '',
  customer_note: '',
  created_by_user_id: 'u-wanjiru',
  cancellation_reason: null,
  version: 1,
  notes: [],
  timeline: [],
  ...extra,
});

/** The list answer for these rows; `total` may say there are more pages. */
export const orderPageWire = (items: OrderRowWire[], total = items.length, page = 1) => ({
  items,
  total,
  page,
  page_size: 8,
  pages: Math.max(1, Math.ceil(total / 8)),
});

export const productWire = (id: string, name: string, price: string): ProductWire => ({
  id,
  name,
  sku: `SKU-${id}`,
  unit_price: price,
});
