// Pure functions between the service's order JSON and the workspace's records: the two
// mappings (list row and whole order), the list query with its date range, the order form's
// lines, totals and request bodies, and the display values the screens share. Money stays in
// integer minor units throughout.
import { minorToDecimal, parseMinor, type Minor } from '@/core/money';
import type {
  FulfillmentStatus,
  Order,
  OrderDateRange,
  OrderFilters,
  OrderFormGrants,
  OrderFormLine,
  OrderFormValues,
  OrderItem,
  OrderNote,
  OrderPage,
  OrderStatus,
  OrderTimelineEntry,
  PaymentStatus,
  ProductChoice,
} from '@/features/orders/types';

// ---- Vocabularies ------------------------------------------------------------------------

interface Choice<T extends string> {
  value: T;
  label: string;
}

export const ORDER_STATUSES: readonly Choice<OrderStatus>[] = [
  { value: 'draft', label: 'Draft' },
  { value: 'confirmed', label: 'Confirmed' },
  { value: 'processing', label: 'Processing' },
  { value: 'completed', label: 'Completed' },
  { value: 'cancelled', label: 'Cancelled' },
];

export const PAYMENT_STATUSES: readonly Choice<PaymentStatus>[] = [
  { value: 'unpaid', label: 'Unpaid' },
  { value: 'pending', label: 'Pending' },
  { value: 'paid', label: 'Paid' },
  { value: 'failed', label: 'Failed' },
  { value: 'refunded', label: 'Refunded' },
];

export const FULFILLMENT_STATUSES: readonly Choice<FulfillmentStatus>[] = [
  { value: 'unfulfilled', label: 'Unfulfilled' },
  { value: 'preparing', label: 'Preparing' },
  { value: 'ready', label: 'Ready' },
  { value: 'shipped', label: 'Shipped' },
  { value: 'delivered', label: 'Delivered' },
  { value: 'cancelled', label: 'Cancelled' },
];

export const DATE_RANGES: readonly Choice<OrderDateRange>[] = [
  { value: 'today', label: 'Today' },
  { value: 'week', label: 'This week' },
  { value: 'month', label: 'This month' },
];

function oneOf<T extends string>(choices: readonly Choice<T>[], value: unknown, fallback: T): T {
  return choices.some((choice) => choice.value === value) ? (value as T) : fallback;
}

/** The order statuses a person may choose: `cancelled` only with the right to cancel. */
export function orderStatusChoices(
  canCancel: boolean,
  current?: OrderStatus,
): readonly Choice<OrderStatus>[] {
  return ORDER_STATUSES.filter(
    (choice) => choice.value !== 'cancelled' || canCancel || current === 'cancelled',
  );
}

// ---- Wire shapes -------------------------------------------------------------------------

export interface OrderItemWire {
  id: string;
  product_id?: string | null;
  product_name: string;
  sku?: string | null;
  quantity: number;
  unit_price: string;
  line_total?: string;
}

export interface OrderNoteWire {
  id: string;
  body: string;
  author_user_id?: string | null;
  created_at: string;
}

export interface OrderTimelineWire {
  id: string;
  title: string;
  body?: string | null;
  actor_user_id?: string | null;
  created_at: string;
}

/** A row of the list answer. */
export interface OrderRowWire {
  id: string;
  order_number: string;
  customer_id: string;
  customer_name?: string | null;
  status: string;
  payment_status: string;
  fulfillment_status: string;
  item_count?: number | null;
  grand_total: string;
  currency?: string;
  assigned_membership_id?: string | null;
  created_at: string;
  updated_at: string;
}

/** Every single-order answer. */
export interface OrderWire extends OrderRowWire {
  items?: OrderItemWire[] | null;
  subtotal: string;
  discount_total: string;
  shipping_total: string;
  delivery_address?: string | null;
  customer_note?: string | null;
  created_by_user_id?: string | null;
  cancellation_reason?: string | null;
  version?: number;
  notes?: OrderNoteWire[] | null;
  timeline?: OrderTimelineWire[] | null;
}

export interface OrderPageWire {
  items: OrderRowWire[];
  total: number;
}

export interface OrderLineWire {
  product_id?: string;
  product_name: string;
  sku?: string;
  quantity: number;
  unit_price: string;
}

export interface OrderCreateWire {
  customer_id: string;
  status: OrderStatus;
  payment_status?: PaymentStatus;
  fulfillment_status?: FulfillmentStatus;
  currency: 'KES';
  delivery_address: string;
  internal_note?: string;
  assigned_membership_id?: string;
  discount_total: string;
  shipping_total: string;
  items: OrderLineWire[];
}

export interface OrderChangesWire {
  customer_id: string;
  status: OrderStatus;
  payment_status?: PaymentStatus;
  fulfillment_status?: FulfillmentStatus;
  delivery_address: string;
  internal_note?: string;
  assigned_membership_id?: string | null;
  discount_total: string;
  shipping_total: string;
  items: OrderLineWire[];
  expected_version: number;
}

export interface ProductWire {
  id: string;
  name: string;
  sku?: string | null;
  unit_price: string;
}

// ---- From the wire -----------------------------------------------------------------------

/** Money text the service sent; anything unreadable counts as nothing rather than a guess. */
const money = (text: string | null | undefined): Minor => parseMinor(text) ?? 0;

function itemFromWire(wire: OrderItemWire): OrderItem {
  return {
    id: wire.id,
    productId: wire.product_id ?? '',
    productName: wire.product_name,
    sku: wire.sku ?? '',
    quantity: wire.quantity,
    unitPriceMinor: money(wire.unit_price),
  };
}

export function orderNoteFromWire(wire: OrderNoteWire): OrderNote {
  return {
    id: wire.id,
    authorId: wire.author_user_id ?? '',
    body: wire.body,
    createdAt: wire.created_at,
  };
}

function timelineFromWire(wire: OrderTimelineWire): OrderTimelineEntry {
  return { id: wire.id, title: wire.title, body: wire.body ?? '', createdAt: wire.created_at };
}

/**
 * A list row: its lines are placeholders, one per counted item, so the count shows without the
 * lines; its subtotal, discount and delivery fee are unknown and read 0.
 */
export function orderRowFromWire(wire: OrderRowWire): Order {
  const itemCount = Math.max(0, wire.item_count ?? 0);
  const order: Order = {
    id: wire.id,
    orderNumber: wire.order_number,
    customerId: wire.customer_id,
    customerName: wire.customer_name ?? '',
    status: oneOf(ORDER_STATUSES, wire.status, 'draft'),
    paymentStatus: oneOf(PAYMENT_STATUSES, wire.payment_status, 'unpaid'),
    fulfillmentStatus: oneOf(FULFILLMENT_STATUSES, wire.fulfillment_status, 'unfulfilled'),
    items: Array.from({ length: itemCount }, (_, index) => ({
      id: `${wire.id}-item-${index}`,
      productId: '',
      productName: '',
      sku: '',
      quantity: 0,
      unitPriceMinor: 0,
    })),
    itemCount,
    subtotalMinor: 0,
    discountMinor: 0,
    deliveryFeeMinor: 0,
    totalMinor: money(wire.grand_total),
    currency: 'KES',
    deliveryAddress: '',
    customerNote: '',
    version: 0,
    notes: [],
    timeline: [],
    createdAt: wire.created_at,
    updatedAt: wire.updated_at,
  };
  if (wire.assigned_membership_id) order.assignedAgentId = wire.assigned_membership_id;
  return order;
}

/** A whole order: the answer of a single read and of every change. */
export function orderFromWire(wire: OrderWire): Order {
  const items = (wire.items ?? []).map(itemFromWire);
  const order: Order = {
    ...orderRowFromWire(wire),
    items,
    itemCount: wire.item_count ?? items.length,
    subtotalMinor: money(wire.subtotal),
    discountMinor: money(wire.discount_total),
    deliveryFeeMinor: money(wire.shipping_total),
    deliveryAddress: wire.delivery_address ?? '',
    customerNote: wire.customer_note ?? '',
    version: wire.version ?? 0,
    notes: (wire.notes ?? []).map(orderNoteFromWire),
    timeline: (wire.timeline ?? []).map(timelineFromWire),
  };
  if (wire.cancellation_reason) order.cancellationReason = wire.cancellation_reason;
  return order;
}

export function orderPageFromWire(wire: OrderPageWire): OrderPage {
  return { items: wire.items.map(orderRowFromWire), total: wire.total };
}

export function productChoiceFromWire(wire: ProductWire): ProductChoice {
  return {
    id: wire.id,
    name: wire.name,
    sku: wire.sku ?? '',
    unitPriceMinor: money(wire.unit_price),
  };
}

// ---- The list query ----------------------------------------------------------------------

export const ORDER_PAGE_SIZE = 8;

const SORTS: Record<string, string> = {
  newest: 'created_desc',
  oldest: 'created_asc',
  'total-desc': 'total_desc',
  'total-asc': 'total_asc',
};

/**
 * The instants a date range covers, from local midnight: today, this week (from Monday), this
 * month. `to` is exclusive: the next day, the next Monday, the first of next month.
 */
export function dateRangeOf(range: string, now: Date): { from: Date; to: Date } | null {
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  switch (range) {
    case 'today':
      return { from: day, to: new Date(day.getFullYear(), day.getMonth(), day.getDate() + 1) };
    case 'week': {
      // getDay() counts from Sunday; the week here starts on Monday.
      const sinceMonday = (day.getDay() + 6) % 7;
      const monday = new Date(day.getFullYear(), day.getMonth(), day.getDate() - sinceMonday);
      return {
        from: monday,
        to: new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + 7),
      };
    }
    case 'month':
      return {
        from: new Date(day.getFullYear(), day.getMonth(), 1),
        to: new Date(day.getFullYear(), day.getMonth() + 1, 1),
      };
    default:
      return null;
  }
}

/**
 * The query of `GET /orders`: search, customer, the three statuses, page, size and sort, then
 * the date range as instants. `now` fixes what "today" means.
 */
export function orderListQuery(filters: OrderFilters, now: Date): URLSearchParams {
  const query = new URLSearchParams();
  if (filters.search !== '') query.set('search', filters.search);
  const restrict = (key: string, value: string) => {
    if (value !== 'all' && value !== '') query.set(key, value);
  };
  restrict('customer_id', filters.customerId);
  restrict('status', filters.status);
  restrict('payment_status', filters.paymentStatus);
  restrict('fulfillment_status', filters.fulfillmentStatus);
  query.set('page', String(filters.page));
  query.set('page_size', String(filters.pageSize));
  query.set('sort', SORTS[filters.sort] ?? 'updated_desc');
  const range = dateRangeOf(filters.date, now);
  if (range) {
    query.set('created_from', range.from.toISOString());
    query.set('created_to', range.to.toISOString());
  }
  return query;
}

// ---- The order form ----------------------------------------------------------------------

export function newOrderFormValues(): OrderFormValues {
  return {
    customerId: '',
    items: [],
    discountMinor: 0,
    deliveryFeeMinor: 0,
    status: 'draft',
    paymentStatus: 'unpaid',
    fulfillmentStatus: 'unfulfilled',
    deliveryAddress: '',
    assignedAgentId: '',
    note: '',
  };
}

/** The form over an existing order: its own values, with an empty note. */
export function orderFormValuesOf(order: Order): OrderFormValues {
  return {
    customerId: order.customerId,
    items: order.items.map((item) => ({ ...item })),
    discountMinor: order.discountMinor,
    deliveryFeeMinor: order.deliveryFeeMinor,
    status: order.status,
    paymentStatus: order.paymentStatus,
    fulfillmentStatus: order.fulfillmentStatus,
    deliveryAddress: order.deliveryAddress,
    assignedAgentId: order.assignedAgentId ?? '',
    note: '',
  };
}

/** Adds a product: one more of it when a line already has it, else a new line of one. */
export function addProductLine(lines: OrderFormLine[], product: ProductChoice): OrderFormLine[] {
  if (lines.some((line) => line.productId === product.id)) {
    return lines.map((line) =>
      line.productId === product.id ? { ...line, quantity: line.quantity + 1 } : line,
    );
  }
  return [
    ...lines,
    {
      id: `line-draft-${product.id}`,
      productId: product.id,
      productName: product.name,
      sku: product.sku,
      quantity: 1,
      unitPriceMinor: product.unitPriceMinor,
    },
  ];
}

export const lineTotalMinor = (line: Pick<OrderItem, 'quantity' | 'unitPriceMinor'>): Minor =>
  line.quantity * line.unitPriceMinor;

export interface OrderTotals {
  subtotalMinor: Minor;
  discountMinor: Minor;
  deliveryFeeMinor: Minor;
  totalMinor: Minor;
}

/** The form's totals, as the service computes them; a discount above the rest leaves 0. */
export function formTotals(
  values: Pick<OrderFormValues, 'items' | 'discountMinor' | 'deliveryFeeMinor'>,
): OrderTotals {
  const subtotalMinor = values.items.reduce((sum, line) => sum + lineTotalMinor(line), 0);
  const discountMinor = Math.max(0, values.discountMinor);
  const deliveryFeeMinor = Math.max(0, values.deliveryFeeMinor);
  return {
    subtotalMinor,
    discountMinor,
    deliveryFeeMinor,
    totalMinor: Math.max(0, subtotalMinor - discountMinor + deliveryFeeMinor),
  };
}

function lineToWire(line: OrderFormLine): OrderLineWire {
  return {
    ...(line.productId ? { product_id: line.productId } : {}),
    product_name: line.productName,
    ...(line.sku ? { sku: line.sku } : {}),
    quantity: line.quantity,
    unit_price: minorToDecimal(line.unitPriceMinor),
  };
}

/** What every save sends: each value the form shows the person and lets them change. */
function formBody(values: OrderFormValues, grants: OrderFormGrants) {
  const note = values.note.trim();
  return {
    customer_id: values.customerId,
    status: values.status,
    ...(grants.payment ? { payment_status: values.paymentStatus } : {}),
    ...(grants.fulfillment ? { fulfillment_status: values.fulfillmentStatus } : {}),
    delivery_address: values.deliveryAddress.trim(),
    ...(note ? { internal_note: note } : {}),
    discount_total: minorToDecimal(Math.max(0, values.discountMinor)),
    shipping_total: minorToDecimal(Math.max(0, values.deliveryFeeMinor)),
    items: values.items.map(lineToWire),
  };
}

export function orderCreateBody(values: OrderFormValues, grants: OrderFormGrants): OrderCreateWire {
  const { items, ...rest } = formBody(values, grants);
  return {
    ...rest,
    currency: 'KES',
    ...(grants.assign && values.assignedAgentId
      ? { assigned_membership_id: values.assignedAgentId }
      : {}),
    items,
  };
}

/** The edit: the whole form, the lines as the new line set, against the version shown. */
export function orderChangesBody(
  order: Pick<Order, 'version'>,
  values: OrderFormValues,
  grants: OrderFormGrants,
): OrderChangesWire {
  return {
    ...formBody(values, grants),
    ...(grants.assign ? { assigned_membership_id: values.assignedAgentId || null } : {}),
    expected_version: order.version,
  };
}

// ---- Display values ----------------------------------------------------------------------

/** The status badge key of a payment status in the list. */
export function listPaymentKey(status: PaymentStatus): string {
  const keys: Record<PaymentStatus, string> = {
    paid: 'success',
    unpaid: 'pending',
    pending: 'waiting',
    failed: 'failed',
    refunded: 'neutral',
  };
  return keys[status];
}

/** The status badge key of a fulfillment status in the list. */
export function listFulfillmentKey(status: FulfillmentStatus): string {
  const keys: Record<FulfillmentStatus, string> = {
    delivered: 'delivered',
    shipped: 'in_progress',
    preparing: 'pending',
    ready: 'scheduled',
    unfulfilled: 'draft',
    cancelled: 'cancelled',
  };
  return keys[status];
}

const timelineFormat = new Intl.DateTimeFormat('en-KE', {
  month: 'short',
  day: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
});

/** A timeline entry's time: "Jan 5, 09:30" in the en-KE manner. */
export function timelineTime(iso: string): string {
  const time = Date.parse(iso);
  return Number.isNaN(time) ? '' : timelineFormat.format(time);
}
