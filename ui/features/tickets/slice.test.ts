import { sessionFromMe } from '@/core/session';
import { useAppStore } from '@/app/store';
import type { TicketWire } from '@/features/tickets/mappers';
import type { Ticket, TicketCreateValues } from '@/features/tickets/types';
import { wanjiru } from '@/test/auth-fixtures';
import { fakeFetch, json } from '@/test/fetch-fake';
import { fakeCacheHost } from '@/test/native-fake';
import { bodyOf, calls, routes, unreachable, type RouteAnswer } from '@/test/routes-fake';
import { customerWire } from '@/test/wire/customers';
import { ticketPageWire, ticketRowWire, ticketWire } from '@/test/wire/tickets';

afterEach(() => {
  delete window.__CORVEL__;
});

const store = () => useAppStore.getState();

/** The list holds t1 and t2 (of 45); the audit log is open, so changes read it again. */
async function loaded(extra: Record<string, RouteAnswer> = {}) {
  const fake = fakeFetch(
    routes({
      'GET /api/v1/tickets': () =>
        json(ticketPageWire([ticketRowWire('t1'), ticketRowWire('t2')], 45)),
      'GET /api/v1/audit': () => json([]),
      ...extra,
    }),
  );
  useAppStore.setState({
    session: sessionFromMe(wanjiru),
    auditState: 'success',
  });
  await store().loadTickets();
  fake.sent.length = 0;
  return fake;
}

const ids = (tickets: readonly Ticket[]) => tickets.map((ticket) => ticket.id);

describe('loading tickets', () => {
  it('asks for the bare list first, then sends filters, search and the page', async () => {
    const { sent } = fakeFetch(
      routes({ 'GET /api/v1/tickets': () => json(ticketPageWire([ticketRowWire('t1')], 45)) }),
    );
    await store().loadTickets();
    expect(store()).toMatchObject({ ticketTotal: 45, ticketState: 'success' });
    expect(store().tickets).toBe(store().visibleTickets);

    await store().setTicketPage(3);
    await store().setTicketStatusFilter('in_progress');
    await store().setTicketPage(2);
    await store().setTicketSearch('cushion');
    await store().applyTicketFilters({ priority: 'urgent', category: 'complaint', pageSize: 50 });
    expect(calls(sent)).toEqual([
      'GET /api/v1/tickets',
      'GET /api/v1/tickets?page=3',
      'GET /api/v1/tickets?status=in_progress',
      'GET /api/v1/tickets?status=in_progress&page=2',
      'GET /api/v1/tickets?status=in_progress&search=cushion',
      'GET /api/v1/tickets?status=in_progress&priority=urgent&category=complaint&search=cushion&page_size=50',
    ]);
  });

  it('offline shows the stored page, marked; a failure with nothing stored is an error', async () => {
    fakeCacheHost();
    let online = true;
    fakeFetch(
      routes({
        'GET /api/v1/tickets': () =>
          online ? json(ticketPageWire([ticketRowWire('t1')], 1)) : unreachable(),
      }),
    );
    await store().loadTickets();
    await new Promise((resolve) => setTimeout(resolve, 0)); // the cache write
    online = false;
    await store().setTicketSearch('anything');
    expect(store()).toMatchObject({ ticketState: 'success', isShowingCachedData: true });
    expect(ids(store().tickets)).toEqual(['t1']);

    delete window.__CORVEL__;
    await store().loadTickets();
    expect(store()).toMatchObject({ ticketState: 'error', ticketError: 'Failed to load tickets' });
    expect(ids(store().tickets)).toEqual(['t1']);
  });
});

describe('the ticket on the detail screen', () => {
  it('shows the held row at once, then the whole ticket and its customer', async () => {
    let answer: (response: Response) => void = () => {};
    await loaded({
      'GET /api/v1/tickets/t1': () =>
        new Promise((resolve) => {
          answer = resolve;
        }),
      'GET /api/v1/customers/c-amina': () =>
        json(
          customerWire('c-amina', {
            display_name: 'Amina Wanjiku',
            primary_phone: '+254700000000',
            primary_email: 'a@x.ke',
          }),
        ),
    });
    const loading = store().loadTicket('t1');
    expect(store()).toMatchObject({ selectedTicketId: 't1', ticketDetailState: 'loading' });
    expect(store().ticketDetail?.description).toBe('');

    answer(json(ticketWire('t1', { description: 'Torn cushion', due_at: '2026-01-02T00:00:00Z' })));
    await loading;
    expect(store().ticketDetail).toMatchObject({
      description: 'Torn cushion',
      dueAt: '2026-01-02T00:00:00Z',
    });
    expect(store().ticketCustomer).toEqual({
      id: 'c-amina',
      name: 'Amina Wanjiku',
      phone: '+254700000000',
      email: 'a@x.ke',
    });
  });

  it.each<[string, RouteAnswer, Partial<ReturnType<typeof store>>, boolean]>([
    [
      'not found',
      () => json({ detail: 'Not Found' }, 404),
      { ticketDetailState: 'success' },
      false,
    ],
    ['unreachable', unreachable, { ticketDetailState: 'error' }, true],
  ])('%s: keeps the held copy only while the ticket may exist', async (_, answer, state, kept) => {
    await loaded({ 'GET /api/v1/tickets/t2': answer });
    await store().loadTicket('t2');
    expect(store()).toMatchObject(state);
    expect(store().ticketDetail?.id).toBe(kept ? 't2' : undefined);
  });
});

describe('changing a ticket', () => {
  const answer = (extra: Partial<TicketWire>) => () => json(ticketWire('t1', extra));

  it.each<[string, () => Promise<unknown>, string, unknown, Partial<Ticket>, [string, string]]>([
    [
      'assign',
      () => store().assignTicket('t1', 'm-kiprono'),
      'POST /api/v1/tickets/t1/assign',
      { membership_id: 'm-kiprono' },
      { assignedAgentId: 'm-kiprono' },
      ['success', 'Ticket assigned'],
    ],
    [
      'unassign',
      () => store().assignTicket('t1', ''),
      'POST /api/v1/tickets/t1/assign',
      { membership_id: null },
      { status: 'open' },
      ['success', 'Ticket assigned'],
    ],
    [
      'assign to me',
      () => store().assignTicketToMe('t1'),
      'POST /api/v1/tickets/t1/assign',
      { membership_id: 'm-wanjiru' },
      { assignedAgentId: 'm-wanjiru' },
      ['success', 'Ticket assigned'],
    ],
    [
      'move on',
      () => store().changeTicketStatus('t1', 'in_progress'),
      'POST /api/v1/tickets/t1/status',
      { status: 'in_progress' },
      { status: 'in_progress' },
      ['success', 'Status updated'],
    ],
    [
      'prioritise',
      () => store().changeTicketPriority('t1', 'urgent'),
      'PATCH /api/v1/tickets/t1',
      { priority: 'urgent' },
      { priority: 'urgent' },
      ['success', 'Priority updated'],
    ],
    [
      'resolve',
      () => store().resolveTicket('t1'),
      'POST /api/v1/tickets/t1/status',
      { status: 'resolved' },
      { status: 'resolved', resolvedAt: '2026-01-05T00:00:00Z' },
      ['success', 'Ticket resolved'],
    ],
    [
      'close',
      () => store().closeTicket('t1'),
      'POST /api/v1/tickets/t1/status',
      { status: 'closed' },
      { status: 'closed' },
      ['info', 'Ticket closed'],
    ],
    [
      'reopen',
      () => store().reopenTicket('t1'),
      'POST /api/v1/tickets/t1/status',
      { status: 'reopened' },
      { status: 'reopened' },
      ['info', 'Ticket reopened'],
    ],
  ])(
    '%s: holds the answer in the list and the detail, reloads, reads the audit log again',
    async (_, act, route, body, held, [tone, title]) => {
      const [method, path] = route.split(' ');
      const reply: RouteAnswer = (request) => {
        const sent = bodyOf(request) as Record<string, unknown>;
        const status = typeof sent.status === 'string' ? sent.status : 'open';
        return answer({
          ...(status === 'resolved' ? { resolved_at: '2026-01-05T00:00:00Z' } : {}),
          status,
          priority: typeof sent.priority === 'string' ? sent.priority : 'normal',
          assigned_membership_id: (sent.membership_id as string | null | undefined) ?? null,
          description: 'Whole record',
        })();
      };
      // The reload answers the old rows; only the detail shows what was held before it.
      const { sent } = await loaded({ [`${method} ${path}`]: reply });
      useAppStore.setState({ ticketDetail: store().tickets[0] ?? null });
      await expect(act()).resolves.toMatchObject(held);
      expect(calls(sent)).toEqual([route, 'GET /api/v1/tickets', 'GET /api/v1/audit']);
      expect(bodyOf(sent[0])).toEqual(body);
      expect(store().ticketDetail).toMatchObject({ ...held, description: 'Whole record' });
      expect(store().toast).toMatchObject({ tone, title });
    },
  );

  it('a refused move is shown with the service reason, changes nothing and rejects', async () => {
    const detail = 'A ticket that is Open cannot be moved to Closed.';
    const { sent } = await loaded({
      'POST /api/v1/tickets/t1/status': () => json({ detail }, 409, 'Conflict'),
    });
    const before = store().tickets;
    useAppStore.setState({ ticketDetail: before[0] ?? null });
    await expect(store().closeTicket('t1')).rejects.toMatchObject({ status: 409 });
    expect(store().toast).toMatchObject({
      tone: 'error',
      title: 'Ticket not closed',
      body: detail,
    });
    expect(store().tickets).toBe(before);
    expect(store().ticketDetail?.status).toBe('open');
    expect(calls(sent)).toEqual(['POST /api/v1/tickets/t1/status']);
  });

  it('assign to me without a known membership sends nothing', async () => {
    const { sent } = await loaded();
    useAppStore.setState({ session: sessionFromMe({ ...wanjiru, membership_id: null }) });
    await expect(store().assignTicketToMe('t1')).rejects.toThrow(/membership/);
    expect(sent).toEqual([]);
    expect(store().toast).toMatchObject({ tone: 'error' });
  });

  it('a note is saved, then the whole ticket read and held, without a list reload', async () => {
    const note = { id: 'n1', body: 'Called back', author_user_id: 'u-wanjiru', created_at: 'x' };
    const { sent } = await loaded({
      'POST /api/v1/tickets/t1/notes': () => json(note, 201),
      'GET /api/v1/tickets/t1': answer({ notes: [note] }),
    });
    useAppStore.setState({ ticketDetail: store().tickets[0] ?? null });
    await expect(store().addTicketNote('t1', '  Called back \n')).resolves.toMatchObject({
      id: 'n1',
    });
    expect(bodyOf(sent[0])).toEqual({ body: 'Called back' });
    expect(calls(sent)).toEqual([
      'POST /api/v1/tickets/t1/notes',
      'GET /api/v1/tickets/t1',
      'GET /api/v1/audit',
    ]);
    expect(store().ticketDetail?.internalNotes.map((n) => n.body)).toEqual(['Called back']);
    expect(store().toast).toMatchObject({ tone: 'success', title: 'Note added' });
  });
});

describe('creating a ticket', () => {
  const values: TicketCreateValues = {
    title: 'Torn cushion',
    description: '',
    customerId: 'c-amina',
    conversationId: 'conv-1',
    source: 'inbox',
    status: 'open',
    priority: 'high',
    category: 'complaint',
    tags: [],
  };

  it('sends the values, holds the new ticket first and returns it', async () => {
    let created = false;
    let reloaded = false;
    const { sent } = await loaded({
      'POST /api/v1/tickets': () => {
        created = true;
        return json(ticketWire('t9', { title: 'Torn cushion' }), 201);
      },
      'GET /api/v1/tickets': () => {
        if (!created) return json(ticketPageWire([ticketRowWire('t1'), ticketRowWire('t2')], 45));
        reloaded = true;
        return json(ticketPageWire([ticketRowWire('t9'), ticketRowWire('t1')], 46));
      },
    });
    const seenBeforeReload: string[][] = [];
    const unsubscribe = useAppStore.subscribe((state) => {
      if (!reloaded) seenBeforeReload.push(ids(state.tickets));
    });
    const ticket = await store().createTicket(values);
    unsubscribe();

    expect(ticket).toMatchObject({ id: 't9', ticketNumber: 'TKT-000009' });
    expect(bodyOf(sent[0])).toEqual({
      title: 'Torn cushion',
      description: '',
      customer_id: 'c-amina',
      conversation_id: 'conv-1',
      source: 'inbox',
      priority: 'high',
      category: 'complaint',
    });
    expect(seenBeforeReload).toContainEqual(['t9', 't1', 't2']);
    expect(store()).toMatchObject({ ticketTotal: 46, selectedTicketId: 't9' });
    expect(store().toast).toMatchObject({ tone: 'success', title: 'Ticket TKT-000009 created' });
  });

  it('a refusal names the field, holds nothing and rejects', async () => {
    const detail = 'customer_id: no such customer in this organization';
    await loaded({ 'POST /api/v1/tickets': () => json({ detail }, 422) });
    await expect(store().createTicket(values)).rejects.toMatchObject({ status: 422 });
    expect(ids(store().tickets)).toEqual(['t1', 't2']);
    expect(store().toast).toMatchObject({ tone: 'error', body: detail });
  });
});

describe("a customer's tickets", () => {
  it("reads that customer's tickets from the service, whatever page the list holds", async () => {
    const { sent } = await loaded({
      'GET /api/v1/tickets': (_, query) =>
        json(
          query.get('customer_id') === 'c-baraka'
            ? ticketPageWire([ticketRowWire('t7', { customer_id: 'c-baraka' })], 1)
            : ticketPageWire([ticketRowWire('t1'), ticketRowWire('t2')], 45),
        ),
    });
    await store().loadCustomerTickets('c-baraka');
    expect(calls(sent)).toEqual(['GET /api/v1/tickets?customer_id=c-baraka&page_size=50']);
    expect(store().customerTickets).toMatchObject({ customerId: 'c-baraka', state: 'success' });
    expect(ids(store().customerTickets?.items ?? [])).toEqual(['t7']);
    // The ticket list itself is left as it was.
    expect(ids(store().tickets)).toEqual(['t1', 't2']);
  });
});
