// Tickets as the service sends them, for tests: a whole valid record, changed by what the test
// is about.
import type { TicketListItemWire, TicketWire } from '@/features/tickets/mappers';

export const ticketRowWire = (
  id: string,
  extra: Partial<TicketListItemWire> = {},
): TicketListItemWire => ({
  id,
  ticket_number: `TKT-${id.replace(/\D/g, '').padStart(6, '0')}`,
  title: `Ticket ${id}`,
  customer_id: 'c-amina',
  customer_name: 'Amina Wanjiku',
  conversation_id: null,
  order_id: null,
  source: 'manual',
  status: 'open',
  priority: 'normal',
  category: 'general',
  assigned_membership_id: null,
  created_by_user_id: 'u-wanjiru',
  created_at: '2026-01-01T08:00:00Z',
  updated_at: '2026-01-01T08:00:00Z',
  resolved_at: null,
  closed_at: null,
  due_at: null,
  tags: [],
  ...extra,
});

export const ticketWire = (id: string, extra: Partial<TicketWire> = {}): TicketWire => ({
  ...ticketRowWire(id),
  description: '',
  notes: [],
  timeline: [],
  ...extra,
});

/** The list answer for these rows; `total` may say there are more pages. */
export const ticketPageWire = (items: TicketListItemWire[], total = items.length, page = 1) => ({
  items,
  total,
  page,
  page_size: 20,
  pages: Math.max(1, Math.ceil(total / 20)),
});
