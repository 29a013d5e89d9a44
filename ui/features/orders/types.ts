// The order records as the workspace holds them. Money is in minor units (cents), never binary
// floating point; the service's own shapes and the mapping between the two live in mappers.ts.
import type { Minor } from '@/core/money';

export type OrderStatus = 'draft' | 'confirmed' | 'processing' | 'completed' | 'cancelled';

export type PaymentStatus = 'unpaid' | 'pending' | 'paid' | 'failed' | 'refunded';

export type FulfillmentStatus =
  'unfulfilled' | 'preparing' | 'ready' | 'shipped' | 'delivered' | 'cancelled';

export interface OrderItem {
  id: string;
  /** Empty when the line names no product. */
  productId: string;
  productName: string;
  /** Empty when none. */
  sku: string;
  quantity: number;
  unitPriceMinor: Minor;
}

export interface OrderNote {
  id: string;
  /** User id of the writer; empty when unknown. */
  authorId: string;
  body: string;
  createdAt: string;
}

export interface OrderTimelineEntry {
  id: string;
  title: string;
  /** Empty when the entry has none. */
  body: string;
  createdAt: string;
}

export interface Order {
  id: string;
  orderNumber: string;
  customerId: string;
  /** The customer's name as the service knew it; empty when none. */
  customerName: string;
  status: OrderStatus;
  paymentStatus: PaymentStatus;
  fulfillmentStatus: FulfillmentStatus;
  /** In the service's order. List rows carry placeholder lines, one per counted item. */
  items: OrderItem[];
  itemCount: number;
  subtotalMinor: Minor;
  discountMinor: Minor;
  deliveryFeeMinor: Minor;
  totalMinor: Minor;
  currency: string;
  deliveryAddress: string;
  customerNote: string;
  /** Membership id of the responsible team member. */
  assignedAgentId?: string;
  cancellationReason?: string;
  /** The service's version, sent back with an edit; 0 for list rows. */
  version: number;
  /** Newest first; empty for list rows. */
  notes: OrderNote[];
  /** Newest first; empty for list rows. */
  timeline: OrderTimelineEntry[];
  createdAt: string;
  updatedAt: string;
}

/** The date ranges of the list's Date filter. */
export type OrderDateRange = 'today' | 'week' | 'month';

export interface OrderFilters {
  search: string;
  /** A customer id, or `all`. */
  customerId: string;
  /** An order status, or `all`. */
  status: string;
  /** A payment status, or `all`. */
  paymentStatus: string;
  /** A fulfillment status, or `all`. */
  fulfillmentStatus: string;
  /** An `OrderDateRange`, or `all`. */
  date: string;
  /** `newest`, `oldest`, `total-desc`, `total-asc`, or anything else for last updated. */
  sort: string;
  /** Counts from 1. */
  page: number;
  pageSize: number;
}

/** One page of the order list, as the store and the offline cache keep it. */
export interface OrderPage {
  items: Order[];
  total: number;
}

/** A line of the order form. */
export interface OrderFormLine {
  /** The service's line id, or "line-draft-{productId}" for a line added here. */
  id: string;
  productId: string;
  productName: string;
  sku: string;
  quantity: number;
  unitPriceMinor: Minor;
}

/** What the order form edits and hands to `createOrder` and `updateOrder`. */
export interface OrderFormValues {
  customerId: string;
  items: OrderFormLine[];
  discountMinor: Minor;
  deliveryFeeMinor: Minor;
  status: OrderStatus;
  paymentStatus: PaymentStatus;
  fulfillmentStatus: FulfillmentStatus;
  deliveryAddress: string;
  /** Empty when unassigned. */
  assignedAgentId: string;
  /** The internal note; never the customer-facing one. */
  note: string;
}

/** Which of the form's controls the person may change; only those reach the service. */
export interface OrderFormGrants {
  assign: boolean;
  payment: boolean;
  fulfillment: boolean;
}

/** A product the order form's picker offers. */
export interface ProductChoice {
  id: string;
  name: string;
  /** Empty when none. */
  sku: string;
  unitPriceMinor: Minor;
}
