// The customer and tag records as the workspace holds them. The service's own shapes and the
// mapping between the two live in mappers.ts.
import type { Minor } from '@/core/money';

export type CustomerStatus = 'lead' | 'active' | 'vip' | 'inactive' | 'archived';

export const CUSTOMER_STATUSES: readonly CustomerStatus[] = [
  'lead',
  'active',
  'vip',
  'inactive',
  'archived',
];

export interface CustomerNote {
  id: string;
  /** User id of the writer; empty when unknown. */
  authorId: string;
  body: string;
  createdAt: string;
}

export interface CustomerActivity {
  id: string;
  customerId: string;
  type: string;
  title: string;
  body: string;
  createdAt: string;
}

export interface CustomField {
  id: string;
  label: string;
  value: string;
}

export interface CustomerOrderSummary {
  id: string;
  orderNumber: string;
  status: string;
  total: number;
  createdAt: string;
}

export interface Customer {
  id: string;
  /** The display name as the service holds it. */
  firstName: string;
  /** Always empty for records read from the service. */
  lastName: string;
  /** Primary phone; empty when none. */
  phone: string;
  email?: string;
  /** Membership id of the assigned team member. */
  assignedAgentId?: string;
  status: CustomerStatus;
  tagIds: string[];
  createdAt: string;
  lastInteractionAt: string;
  /** Grand totals of the customer's completed orders, in minor units. */
  totalSpentMinor: Minor;
  /** Their orders that are not cancelled. */
  orderCount: number;
  conversationIds: string[];
  openTicketCount: number;
  customFields: CustomField[];
  notes: CustomerNote[];
  activities: CustomerActivity[];
  recentOrders: CustomerOrderSummary[];
}

export interface Tag {
  id: string;
  label: string;
  /** A colour value used as the chip colour. */
  color: string;
}

/** What the customer form collects. */
export interface CustomerFormValues {
  firstName: string;
  lastName: string;
  phone: string;
  email: string;
  status: CustomerStatus;
  /** Empty when unassigned. */
  assignedAgentId: string;
  tagIds: string[];
  /** Opening note; create mode only. */
  note: string;
  customFields: { label: string; value: string }[];
}

export interface CustomerFilters {
  search: string;
  /** A customer status, or `all`. */
  status: string;
  /** A tag id, or `all`. */
  tagId: string;
  /** A membership id, or `all`. */
  assignedAgentId: string;
  includeArchived: boolean;
  /** A sort name of the list (mappers.ts). */
  sort: string;
  /** Counts from 1. */
  page: number;
  pageSize: number;
}

/** One page of the customer list, as the store and the offline cache keep it. */
export interface CustomerPage {
  items: Customer[];
  total: number;
  page: number;
  pageSize: number;
  pages: number;
}
