// Pure functions between the service's ticket JSON and the workspace's records: the mapping
// with its fallbacks, the list query, request bodies, the status workflow as the controls
// offer it, and the display values the screens share.
import type {
  Ticket,
  TicketCategory,
  TicketCreateValues,
  TicketEvent,
  TicketFilters,
  TicketNote,
  TicketPage,
  TicketPriority,
  TicketSource,
  TicketStatus,
} from '@/features/tickets/types';

// ---- Vocabularies ------------------------------------------------------------------------

interface Choice<T extends string> {
  value: T;
  label: string;
}

export const TICKET_STATUSES: readonly Choice<TicketStatus>[] = [
  { value: 'open', label: 'Open' },
  { value: 'in_progress', label: 'In progress' },
  { value: 'waiting_on_customer', label: 'Waiting on customer' },
  { value: 'resolved', label: 'Resolved' },
  { value: 'closed', label: 'Closed' },
  { value: 'reopened', label: 'Reopened' },
];

export const TICKET_PRIORITIES: readonly Choice<TicketPriority>[] = [
  { value: 'low', label: 'Low' },
  { value: 'normal', label: 'Normal' },
  { value: 'high', label: 'High' },
  { value: 'urgent', label: 'Urgent' },
];

export const TICKET_CATEGORIES: readonly Choice<TicketCategory>[] = [
  { value: 'general', label: 'General' },
  { value: 'order_issue', label: 'Order issue' },
  { value: 'payment_issue', label: 'Payment issue' },
  { value: 'delivery_issue', label: 'Delivery issue' },
  { value: 'product_question', label: 'Product question' },
  { value: 'complaint', label: 'Complaint' },
  { value: 'technical', label: 'Technical' },
  { value: 'other', label: 'Other' },
];

const SOURCES: readonly TicketSource[] = ['manual', 'inbox', 'order'];

function oneOf<T extends string>(
  choices: readonly (Choice<T> | T)[],
  value: unknown,
  fallback: T,
): T {
  const known = choices.map((choice) => (typeof choice === 'string' ? choice : choice.value));
  return typeof value === 'string' && (known as string[]).includes(value) ? (value as T) : fallback;
}

export function statusLabelOf(status: string): string {
  return TICKET_STATUSES.find((choice) => choice.value === status)?.label ?? status;
}

export function priorityLabelOf(priority: string): string {
  return TICKET_PRIORITIES.find((choice) => choice.value === priority)?.label ?? priority;
}

// ---- Wire shapes -------------------------------------------------------------------------

export interface TicketNoteWire {
  id: string;
  body: string;
  author_user_id?: string | null;
  created_at: string;
}

export interface TicketEventWire {
  id: string;
  event: string;
  detail?: string | null;
  actor_user_id?: string | null;
  created_at: string;
}

/** A row of the list answer: the full record less the description, notes and timeline. */
export interface TicketListItemWire {
  id: string;
  ticket_number: string;
  title: string;
  customer_id?: string | null;
  customer_name?: string | null;
  conversation_id?: string | null;
  order_id?: string | null;
  source?: string | null;
  status: string;
  priority: string;
  category: string;
  assigned_membership_id?: string | null;
  created_by_user_id?: string | null;
  created_at: string;
  updated_at: string;
  resolved_at?: string | null;
  closed_at?: string | null;
  due_at?: string | null;
  tags?: string[] | null;
}

/** Every single-ticket answer. */
export interface TicketWire extends TicketListItemWire {
  description?: string | null;
  notes?: TicketNoteWire[] | null;
  timeline?: TicketEventWire[] | null;
}

export interface TicketPageWire {
  items: TicketListItemWire[];
  total: number;
  page?: number;
  page_size?: number;
  pages?: number;
}

export interface TicketCreateWire {
  title: string;
  description: string;
  customer_id?: string;
  conversation_id?: string;
  order_id?: string;
  source?: string;
  priority?: string;
  category?: string;
  assigned_membership_id?: string;
  due_at?: string;
}

/** The fields `PATCH /tickets/{id}` takes. */
export interface TicketChangesWire {
  title?: string;
  description?: string;
  priority?: TicketPriority;
  category?: TicketCategory;
  assigned_membership_id?: string | null;
  due_at?: string | null;
}

// ---- From the wire -----------------------------------------------------------------------

const present = (value: string | null | undefined): string | undefined =>
  value === null || value === undefined ? undefined : value;

/** Leaves out the optional fields that are absent, so records compare by what they hold. */
function withOptional(ticket: Ticket, optional: Partial<Ticket>): Ticket {
  for (const [key, value] of Object.entries(optional)) {
    if (value !== undefined) (ticket as unknown as Record<string, unknown>)[key] = value;
  }
  return ticket;
}

export function ticketNoteFromWire(wire: TicketNoteWire): TicketNote {
  return {
    id: wire.id,
    body: wire.body,
    authorId: wire.author_user_id ?? '',
    createdAt: wire.created_at,
  };
}

function ticketEventFromWire(wire: TicketEventWire): TicketEvent {
  const event: TicketEvent = { id: wire.id, event: wire.event, createdAt: wire.created_at };
  if (wire.detail !== null && wire.detail !== undefined) event.detail = wire.detail;
  if (wire.actor_user_id !== null && wire.actor_user_id !== undefined) {
    event.agentId = wire.actor_user_id;
  }
  return event;
}

/**
 * A list row. Rows carry no description, notes or timeline; everything else they carry is
 * kept (the due time makes the overdue mark possible, the customer's name the Customer column).
 */
export function ticketListItemFromWire(wire: TicketListItemWire): Ticket {
  return withOptional(
    {
      id: wire.id,
      ticketNumber: wire.ticket_number,
      title: wire.title,
      description: '',
      customerId: wire.customer_id ?? '',
      customerName: wire.customer_name ?? '',
      source: oneOf(SOURCES, wire.source, 'manual'),
      status: oneOf(TICKET_STATUSES, wire.status, 'open'),
      priority: oneOf(TICKET_PRIORITIES, wire.priority, 'normal'),
      category: oneOf(TICKET_CATEGORIES, wire.category, 'general'),
      createdBy: wire.created_by_user_id ?? '',
      createdAt: wire.created_at,
      updatedAt: wire.updated_at,
      tags: [],
      internalNotes: [],
      timeline: [],
    },
    {
      conversationId: present(wire.conversation_id),
      orderId: present(wire.order_id),
      assignedAgentId: present(wire.assigned_membership_id),
      resolvedAt: present(wire.resolved_at),
      closedAt: present(wire.closed_at),
      dueAt: present(wire.due_at),
    },
  );
}

/** A single-ticket answer: the row's fields plus the description, notes and timeline. */
export function ticketFromWire(wire: TicketWire): Ticket {
  return {
    ...ticketListItemFromWire(wire),
    description: wire.description ?? '',
    internalNotes: (wire.notes ?? []).map(ticketNoteFromWire),
    timeline: (wire.timeline ?? []).map(ticketEventFromWire),
  };
}

export function ticketPageFromWire(wire: TicketPageWire, requested: number): TicketPage {
  const pageSize = wire.page_size ?? requested;
  return {
    items: wire.items.map(ticketListItemFromWire),
    total: wire.total,
    page: wire.page ?? 1,
    pageSize,
    pages: wire.pages ?? Math.max(1, Math.ceil(wire.total / Math.max(1, pageSize))),
  };
}

// ---- To the wire -------------------------------------------------------------------------

export const TICKET_PAGE_SIZE = 20;

/**
 * The query of `GET /tickets`: each filter that restricts anything, the search, then the page
 * and its size unless they are the service's own defaults, so the unfiltered first page is the
 * bare address.
 */
export function ticketListQuery(filters: TicketFilters): URLSearchParams {
  const query = new URLSearchParams();
  const restrict = (key: string, value: string) => {
    if (value !== 'all' && value !== '') query.set(key, value);
  };
  restrict('status', filters.status);
  restrict('priority', filters.priority);
  restrict('category', filters.category);
  restrict('assigned_membership_id', filters.assignedAgentId);
  restrict('customer_id', filters.customerId);
  if (filters.search !== '') query.set('search', filters.search);
  if (filters.page !== 1) query.set('page', String(filters.page));
  if (filters.pageSize !== TICKET_PAGE_SIZE) query.set('page_size', String(filters.pageSize));
  return query;
}

/**
 * The create request: the title always and the description whenever given, even empty; every
 * other value only when it says something. The status is the service's to set.
 */
export function ticketCreateBody(values: TicketCreateValues): TicketCreateWire {
  const body: TicketCreateWire = { title: values.title, description: values.description };
  const optional: [keyof TicketCreateWire, string | undefined][] = [
    ['customer_id', values.customerId],
    ['conversation_id', values.conversationId],
    ['order_id', values.orderId],
    ['source', values.source],
    ['priority', values.priority],
    ['category', values.category],
    ['assigned_membership_id', values.assignedAgentId],
    ['due_at', values.dueAt],
  ];
  for (const [key, value] of optional) {
    if (value) body[key] = value;
  }
  return body;
}

// ---- The status workflow -----------------------------------------------------------------

/** The statuses a ticket may move to next; the service refuses every other move. */
export const NEXT_STATUSES: Readonly<Record<TicketStatus, readonly TicketStatus[]>> = {
  open: ['in_progress', 'resolved'],
  reopened: ['in_progress', 'resolved'],
  in_progress: ['waiting_on_customer', 'resolved'],
  waiting_on_customer: ['in_progress', 'resolved'],
  resolved: ['closed', 'reopened'],
  closed: ['reopened'],
};

/** The permission a move to `target` needs. */
export function transitionKey(target: TicketStatus): string {
  switch (target) {
    case 'resolved':
      return 'tickets.resolve';
    case 'closed':
      return 'tickets.close';
    case 'reopened':
      return 'tickets.reopen';
    default:
      return 'tickets.edit';
  }
}

/** The next statuses the person may perform, in the table's order. */
export function allowedTransitions(
  status: TicketStatus,
  can: (key: string) => boolean,
): TicketStatus[] {
  return NEXT_STATUSES[status].filter((target) => can(transitionKey(target)));
}

// ---- Display values ----------------------------------------------------------------------

const isPast = (iso: string | undefined, now: Date) => {
  if (!iso) return false;
  const due = Date.parse(iso);
  return !Number.isNaN(due) && due < now.getTime();
};

/** On the detail screen a ticket is overdue only while it is still being worked on. */
export function isOverdue(ticket: Pick<Ticket, 'dueAt' | 'status'>, now: Date): boolean {
  return isPast(ticket.dueAt, now) && ticket.status !== 'resolved' && ticket.status !== 'closed';
}

/** The list's due column marks any due time that has passed. */
export function isPastDue(ticket: Pick<Ticket, 'dueAt'>, now: Date): boolean {
  return isPast(ticket.dueAt, now);
}

/** The status badge key (its tone) of a ticket status in the list. */
export function listStatusTone(status: TicketStatus): string {
  const tones: Record<TicketStatus, string> = {
    open: 'open',
    in_progress: 'in_progress',
    waiting_on_customer: 'waiting',
    resolved: 'resolved',
    closed: 'closed',
    reopened: 'pending',
  };
  return tones[status];
}

/** The status badge key of a ticket status on the detail screen. */
export function detailStatusTone(status: TicketStatus): string {
  switch (status) {
    case 'resolved':
    case 'closed':
    case 'in_progress':
      return status;
    case 'waiting_on_customer':
      return 'waiting';
    default:
      return 'open';
  }
}

/** "order_issue" → "Order issue". */
export function humanise(value: string): string {
  const spaced = value.replace(/_/g, ' ');
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

export type ActivityKind =
  'resolved' | 'reopened' | 'assigned' | 'note' | 'failed' | 'status' | 'other';

/** Which icon an activity entry shows, by the words in its event name. */
export function activityKind(event: string): ActivityKind {
  const name = event.toLowerCase();
  if (name.includes('resolv') || name.includes('close')) return 'resolved';
  if (name.includes('reopen')) return 'reopened';
  if (name.includes('assign')) return 'assigned';
  if (name.includes('note') || name.includes('comment')) return 'note';
  if (name.includes('cancel') || name.includes('fail')) return 'failed';
  if (name.includes('status') || name.includes('transit')) return 'status';
  return 'other';
}

/**
 * The customer's name in the list: the held customer's, else the one the service sent with
 * the row, else a dash.
 */
export function customerLabel(
  ticket: Pick<Ticket, 'customerId' | 'customerName'>,
  heldName: (customerId: string) => string | undefined,
): string {
  return (ticket.customerId && heldName(ticket.customerId)) || ticket.customerName || '—';
}
