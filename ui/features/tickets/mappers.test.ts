import {
  activityKind,
  allowedTransitions,
  customerLabel,
  isOverdue,
  isPastDue,
  NEXT_STATUSES,
  ticketCreateBody,
  ticketFromWire,
  ticketListItemFromWire,
  ticketListQuery,
  ticketPageFromWire,
} from '@/features/tickets/mappers';
import type {
  Ticket,
  TicketCreateValues,
  TicketFilters,
  TicketStatus,
} from '@/features/tickets/types';
import { ticketRowWire, ticketWire } from '@/test/wire/tickets';

describe('ticket mapping', () => {
  it('maps a full answer, nulls to the stated fallbacks', () => {
    const wire = ticketWire('t1', {
      description: 'The sofa arrived with a torn cushion.',
      customer_id: null,
      customer_name: null,
      conversation_id: 'conv-1',
      order_id: 'ord-1',
      source: 'inbox',
      status: 'waiting_on_customer',
      priority: 'urgent',
      category: 'delivery_issue',
      assigned_membership_id: 'm-kiprono',
      created_by_user_id: null,
      resolved_at: null,
      due_at: '2026-01-02T09:00:00Z',
      tags: ['ignored'],
      notes: [
        { id: 'n2', body: 'Called back', author_user_id: null, created_at: '2026-01-01T10:00:00Z' },
        {
          id: 'n1',
          body: 'Photo asked',
          author_user_id: 'u-1',
          created_at: '2026-01-01T09:00:00Z',
        },
      ],
      timeline: [
        {
          id: 'e1',
          event: 'status_changed',
          detail: 'Open → Waiting on customer',
          actor_user_id: 'u-1',
          created_at: '2026-01-01T09:30:00Z',
        },
        { id: 'e0', event: 'created', detail: null, actor_user_id: null, created_at: 'x' },
      ],
    });
    expect(ticketFromWire(wire)).toEqual({
      id: 't1',
      ticketNumber: 'TKT-000001',
      title: 'Ticket t1',
      description: 'The sofa arrived with a torn cushion.',
      customerId: '',
      customerName: '',
      conversationId: 'conv-1',
      orderId: 'ord-1',
      source: 'inbox',
      status: 'waiting_on_customer',
      priority: 'urgent',
      category: 'delivery_issue',
      assignedAgentId: 'm-kiprono',
      createdBy: '',
      createdAt: '2026-01-01T08:00:00Z',
      updatedAt: '2026-01-01T08:00:00Z',
      dueAt: '2026-01-02T09:00:00Z',
      tags: [],
      internalNotes: [
        { id: 'n2', body: 'Called back', authorId: '', createdAt: '2026-01-01T10:00:00Z' },
        { id: 'n1', body: 'Photo asked', authorId: 'u-1', createdAt: '2026-01-01T09:00:00Z' },
      ],
      timeline: [
        {
          id: 'e1',
          event: 'status_changed',
          detail: 'Open → Waiting on customer',
          agentId: 'u-1',
          createdAt: '2026-01-01T09:30:00Z',
        },
        { id: 'e0', event: 'created', createdAt: 'x' },
      ],
    } satisfies Ticket);
  });

  it.each<[string, Partial<ReturnType<typeof ticketWire>>, Partial<Ticket>]>([
    ['absent notes and timeline', { notes: undefined, timeline: undefined }, { timeline: [] }],
    ['an absent description', { description: undefined }, { description: '' }],
    [
      'values outside the vocabularies',
      { status: 'escalated', priority: 'p0', category: 'misc', source: 'email' },
      { status: 'open', priority: 'normal', category: 'general', source: 'manual' },
    ],
  ])('falls back for %s', (_, change, expected) => {
    expect(ticketFromWire({ ...ticketWire('t1'), ...change })).toMatchObject({
      internalNotes: [],
      ...expected,
    });
  });

  it('maps list rows with the due time and customer name, and no body', () => {
    const row = ticketListItemFromWire({
      ...ticketRowWire('t7', { due_at: '2026-01-03T00:00:00Z', closed_at: '2026-01-04T00:00:00Z' }),
      // A row that carried more would still not stand in for the full record.
      ...({ description: 'leaked', notes: [{ id: 'n' }] } as object),
    });
    expect(row).toMatchObject({
      description: '',
      customerId: 'c-amina',
      customerName: 'Amina Wanjiku',
      dueAt: '2026-01-03T00:00:00Z',
      closedAt: '2026-01-04T00:00:00Z',
      internalNotes: [],
      timeline: [],
    });
    expect(row).not.toHaveProperty('conversationId');
    expect(row).not.toHaveProperty('assignedAgentId');
  });

  it('keeps the service total and page of the list answer', () => {
    const page = ticketPageFromWire({ items: [ticketRowWire('t1')], total: 57, page: 2 }, 20);
    expect(page).toMatchObject({ total: 57, page: 2, pageSize: 20, pages: 3 });
  });
});

describe('ticket list query', () => {
  const none: TicketFilters = {
    search: '',
    status: 'all',
    priority: 'all',
    category: 'all',
    assignedAgentId: 'all',
    customerId: 'all',
    page: 1,
    pageSize: 20,
  };

  it.each<[Partial<TicketFilters>, string]>([
    [{}, ''],
    [{ status: 'resolved' }, 'status=resolved'],
    [{ search: 'TKT-0042' }, 'search=TKT-0042'],
    [{ page: 2 }, 'page=2'],
    [{ pageSize: 50 }, 'page_size=50'],
    [
      {
        search: 'torn sofa',
        page: 3,
        pageSize: 50,
        customerId: 'c-1',
        assignedAgentId: 'm-1',
        category: 'complaint',
        priority: 'urgent',
        status: 'open',
      },
      'status=open&priority=urgent&category=complaint&assigned_membership_id=m-1&customer_id=c-1&search=torn+sofa&page=3&page_size=50',
    ],
  ])('%o → "%s"', (filters, expected) => {
    expect(ticketListQuery({ ...none, ...filters }).toString()).toBe(expected);
  });
});

describe('ticket create body', () => {
  const values = (extra: Partial<TicketCreateValues> = {}): TicketCreateValues => ({
    title: 'Torn cushion',
    description: '',
    customerId: '',
    source: 'manual',
    status: 'open',
    priority: 'normal',
    category: 'general',
    tags: ['not sent'],
    ...extra,
  });

  it.each<[string, Partial<TicketCreateValues>, object]>([
    [
      'an empty description is still sent; an empty customer and the status are not',
      {},
      {
        title: 'Torn cushion',
        description: '',
        source: 'manual',
        priority: 'normal',
        category: 'general',
      },
    ],
    [
      'what the inbox raises carries its links',
      {
        customerId: 'c-1',
        conversationId: 'conv-1',
        source: 'inbox',
        priority: 'high',
        assignedAgentId: 'm-1',
        dueAt: '2026-01-05T07:00:00.000Z',
        orderId: '',
      },
      {
        title: 'Torn cushion',
        description: '',
        customer_id: 'c-1',
        conversation_id: 'conv-1',
        source: 'inbox',
        priority: 'high',
        category: 'general',
        assigned_membership_id: 'm-1',
        due_at: '2026-01-05T07:00:00.000Z',
      },
    ],
  ])('%s', (_, extra, expected) => {
    expect(ticketCreateBody(values(extra))).toStrictEqual(expected);
  });
});

describe('status transitions', () => {
  const everyKey = () => true;
  const agent = (key: string) => ['tickets.edit', 'tickets.resolve'].includes(key);
  const viewer = () => false;

  it.each<[TicketStatus, TicketStatus[], TicketStatus[]]>([
    ['open', ['in_progress', 'resolved'], ['in_progress', 'resolved']],
    ['reopened', ['in_progress', 'resolved'], ['in_progress', 'resolved']],
    ['in_progress', ['waiting_on_customer', 'resolved'], ['waiting_on_customer', 'resolved']],
    ['waiting_on_customer', ['in_progress', 'resolved'], ['in_progress', 'resolved']],
    ['resolved', ['closed', 'reopened'], []],
    ['closed', ['reopened'], []],
  ])('from %s: %o for an owner, %o for an agent', (from, forOwner, forAgent) => {
    expect(NEXT_STATUSES[from]).toEqual(forOwner);
    expect(allowedTransitions(from, everyKey)).toEqual(forOwner);
    expect(allowedTransitions(from, agent)).toEqual(forAgent);
    expect(allowedTransitions(from, viewer)).toEqual([]);
  });

  it('gates each target by its own key', () => {
    const only = (key: string) => (k: string) => k === key;
    expect(allowedTransitions('resolved', only('tickets.close'))).toEqual(['closed']);
    expect(allowedTransitions('resolved', only('tickets.reopen'))).toEqual(['reopened']);
    expect(allowedTransitions('open', only('tickets.edit'))).toEqual(['in_progress']);
  });
});

describe('overdue', () => {
  const now = new Date('2026-01-10T12:00:00Z');
  it.each<[string | undefined, TicketStatus, boolean, boolean]>([
    // due, status, overdue on the detail, marked in the list
    ['2026-01-10T11:59:59Z', 'open', true, true],
    ['2026-01-10T11:59:59Z', 'waiting_on_customer', true, true],
    ['2026-01-10T11:59:59Z', 'resolved', false, true],
    ['2026-01-10T11:59:59Z', 'closed', false, true],
    ['2026-01-10T12:00:01Z', 'open', false, false],
    [undefined, 'open', false, false],
    ['not a time', 'open', false, false],
  ])('due %s, %s: detail %s, list %s', (dueAt, status, onDetail, inList) => {
    const ticket = dueAt === undefined ? { status } : { dueAt, status };
    expect(isOverdue(ticket, now)).toBe(onDetail);
    expect(isPastDue(ticket, now)).toBe(inList);
  });
});

describe('display values', () => {
  it.each([
    ['ticket_resolved', 'resolved'],
    ['ticket.closed', 'resolved'],
    ['reopened', 'reopened'],
    ['assigned', 'assigned'],
    ['note_added', 'note'],
    ['Comment', 'note'],
    ['send_failed', 'failed'],
    ['status_changed', 'status'],
    ['transition', 'status'],
    ['created', 'other'],
  ])('activity %s shows the %s icon', (event, kind) => {
    expect(activityKind(event)).toBe(kind);
  });

  it.each([
    [{ customerId: 'c-1', customerName: 'Old name' }, 'Amina Wanjiku'],
    [{ customerId: 'c-2', customerName: 'Baraka Otieno' }, 'Baraka Otieno'],
    [{ customerId: '', customerName: '' }, '—'],
  ])('the customer column of %o reads %s', (ticket, expected) => {
    const held = (id: string) => (id === 'c-1' ? 'Amina Wanjiku' : undefined);
    expect(customerLabel(ticket, held)).toBe(expected);
  });
});
