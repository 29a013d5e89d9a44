// The ticket records as the workspace holds them. The service's own shapes and the mapping
// between the two live in mappers.ts.

export type TicketStatus =
  'open' | 'in_progress' | 'waiting_on_customer' | 'resolved' | 'closed' | 'reopened';

export type TicketPriority = 'low' | 'normal' | 'high' | 'urgent';

export type TicketCategory =
  | 'general'
  | 'order_issue'
  | 'payment_issue'
  | 'delivery_issue'
  | 'product_question'
  | 'complaint'
  | 'technical'
  | 'other';

export type TicketSource = 'manual' | 'inbox' | 'order';

export interface TicketNote {
  id: string;
  body: string;
  /** User id of the writer; empty when unknown. */
  authorId: string;
  createdAt: string;
}

export interface TicketEvent {
  id: string;
  /** A snake-case event name such as `status_changed`. */
  event: string;
  detail?: string;
  /** User id of whoever acted. */
  agentId?: string;
  createdAt: string;
}

export interface Ticket {
  id: string;
  ticketNumber: string;
  title: string;
  /** Empty for list records, which do not carry it. */
  description: string;
  /** Empty when none. */
  customerId: string;
  /** The customer's name as the service knew it; empty when none. */
  customerName: string;
  conversationId?: string;
  orderId?: string;
  source: TicketSource;
  status: TicketStatus;
  priority: TicketPriority;
  category: TicketCategory;
  /** Membership id of the assignee. */
  assignedAgentId?: string;
  /** User id of the creator; empty when unknown. */
  createdBy: string;
  createdAt: string;
  updatedAt: string;
  resolvedAt?: string;
  closedAt?: string;
  dueAt?: string;
  tags: string[];
  /** Newest first; empty for list records. */
  internalNotes: TicketNote[];
  /** Newest first; empty for list records. */
  timeline: TicketEvent[];
}

/** What a new ticket is made of, wherever it is raised (the list, the inbox, an order). */
export interface TicketCreateValues {
  title: string;
  description: string;
  /** Empty when none. */
  customerId: string;
  conversationId?: string;
  orderId?: string;
  source: TicketSource;
  /** Always `open` for a new ticket; not sent. */
  status: TicketStatus;
  priority: TicketPriority;
  category: TicketCategory;
  assignedAgentId?: string;
  /** An ISO-8601 instant with its zone. */
  dueAt?: string;
  /** Not sent. */
  tags: string[];
}

export interface TicketFilters {
  search: string;
  /** A ticket status, or `all`. */
  status: string;
  /** A priority, or `all`. */
  priority: string;
  /** A category, or `all`. */
  category: string;
  /** A membership id, or `all`. */
  assignedAgentId: string;
  /** A customer id, or `all`. */
  customerId: string;
  /** Counts from 1. */
  page: number;
  pageSize: number;
}

/** One page of the ticket list, as the store and the offline cache keep it. */
export interface TicketPage {
  items: Ticket[];
  total: number;
  page: number;
  pageSize: number;
  pages: number;
}
