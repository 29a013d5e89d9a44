import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { TicketWire } from '@/features/tickets/mappers';
import { renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { customerWire } from '@/test/wire/customers';
import { memberWire } from '@/test/wire/team';
import { orderWire } from '@/test/wire/orders';
import { ticketPageWire, ticketWire } from '@/test/wire/tickets';
// Loaded up front, so the routes' lazy screens resolve at once in every test.
import '@/features/tickets/ticket-detail-screen';
import '@/features/tickets/ticket-list-screen';

const OWNER = [
  'tickets.view',
  'tickets.edit',
  'tickets.assign',
  'tickets.resolve',
  'tickets.close',
  'tickets.reopen',
];
const AGENT = ['tickets.view', 'tickets.edit', 'tickets.assign', 'tickets.resolve'];
const VIEWER = ['tickets.view'];

/** The service holds one ticket, t1, that each change rewrites. */
function service(start: Partial<TicketWire> = {}, extra: Record<string, RouteAnswer> = {}) {
  let record = ticketWire('t1', {
    title: 'Torn cushion',
    description: 'The sofa arrived with a torn cushion.',
    ...start,
  });
  const answer = (change: Partial<TicketWire>) => {
    record = { ...record, ...change };
    return json(record);
  };
  return fakeFetch(
    routes({
      'GET /api/v1/tickets/t1': () => json(record),
      'GET /api/v1/tickets': () => json(ticketPageWire([record])),
      'GET /api/v1/team': () =>
        json([memberWire('m-wanjiru', 'Wanjiru Kamau'), memberWire('m-kiprono', 'Kiprono Kibet')]),
      'GET /api/v1/conversations': () => json({ items: [], total: 0 }),
      'GET /api/v1/customers/c-amina': () =>
        json(
          customerWire('c-amina', {
            display_name: 'Amina Wanjiku',
            primary_phone: '+254712345678',
            primary_email: 'amina@example.co.ke',
          }),
        ),
      'POST /api/v1/tickets/t1/assign': (request) =>
        answer({
          assigned_membership_id: (bodyOf(request) as { membership_id: string | null })
            .membership_id,
        }),
      'POST /api/v1/tickets/t1/status': (request) =>
        answer({ status: (bodyOf(request) as { status: string }).status }),
      'POST /api/v1/tickets/t1/notes': (request) => {
        const note = {
          id: 'n1',
          body: (bodyOf(request) as { body: string }).body,
          author_user_id: 'u-wanjiru',
          created_at: '2026-01-02T09:00:00Z',
        };
        record = { ...record, notes: [note], timeline: [] };
        return json(note, 201);
      },
      ...extra,
    }),
  );
}

function renderWith(permissions: string[], path = '/app/tickets/t1') {
  signInAs(permissions);
  return { router: renderAt(path), user: userEvent.setup() };
}

const heading = () => screen.findByRole('heading', { level: 1, name: 'TKT-000001' });

describe('ticket detail', () => {
  it('reads the whole ticket by id on entry and shows its sections', async () => {
    const { sent } = service({
      due_at: '2020-01-01T00:00:00Z',
      notes: [
        { id: 'n2', body: 'Sent a courier', author_user_id: 'u-kiprono', created_at: 'x' },
        { id: 'n1', body: 'Asked for a photo', author_user_id: 'u-gone', created_at: 'x' },
      ],
      timeline: [
        {
          id: 'e1',
          event: 'status_changed',
          detail: 'Open → In progress',
          actor_user_id: null,
          created_at: '2026-01-01T09:00:00Z',
        },
      ],
    });
    renderWith(OWNER);
    await heading();
    expect(await screen.findByText('The sofa arrived with a torn cushion.')).toBeVisible();
    expect(calls(sent)).toContain('GET /api/v1/tickets/t1');
    expect(screen.getByRole('img', { name: 'This ticket is past its due date' })).toBeVisible();
    expect(await screen.findByText('+254712345678 · amina@example.co.ke')).toBeVisible();
    expect(screen.getByRole('link', { name: 'Open customer' })).toHaveAttribute(
      'href',
      '/app/customers/c-amina',
    );
    expect(screen.getByText('No linked conversation')).toBeVisible();
    expect(screen.getByText('No linked order')).toBeVisible();
    // Notes name their writer by user id; one the team list does not hold reads as "Agent".
    const note = async (body: string) =>
      within((await screen.findByText(body)).closest('li') as HTMLElement);
    expect(await (await note('Sent a courier')).findByText('Kiprono Kibet')).toBeVisible();
    expect((await note('Asked for a photo')).getByText('Agent')).toBeVisible();
    expect(screen.getByText('SLA tracking is not configured')).toBeVisible();
    expect(screen.getByText('Status changed')).toBeVisible();
    expect(screen.getByText('Open → In progress')).toBeVisible();
  });

  const ROLES: Record<string, string[]> = { owner: OWNER, agent: AGENT, viewer: VIEWER };

  it.each<[string, string, string[], string[]]>([
    // role, status, next statuses offered, header buttons
    ['owner', 'open', ['In progress', 'Resolved'], ['Assign to me', 'Resolve']],
    ['owner', 'reopened', ['In progress', 'Resolved'], ['Assign to me', 'Resolve']],
    ['owner', 'resolved', ['Closed', 'Reopened'], ['Assign to me', 'Close', 'Reopen']],
    ['owner', 'closed', ['Reopened'], ['Assign to me', 'Reopen']],
    ['agent', 'in_progress', ['Waiting on customer', 'Resolved'], ['Assign to me', 'Resolve']],
    ['agent', 'resolved', [], ['Assign to me']],
    ['viewer', 'open', [], []],
  ])('the %s, on a ticket that is %s, may move it to %j', async (role, status, moves, buttons) => {
    const permissions = ROLES[role] ?? [];
    service({ status });
    renderWith(permissions);
    await heading();
    const transition = screen.queryByRole('combobox', { name: 'Status transition' });
    if (permissions === VIEWER) {
      expect(transition).toBeNull();
    } else {
      const options = within(transition as HTMLElement).getAllByRole('option');
      expect(options.map((option) => option.textContent)).toEqual(['Choose next status', ...moves]);
    }
    const shown = ['Assign to me', 'Resolve', 'Close', 'Reopen'].filter((name) =>
      screen.queryByRole('button', { name }),
    );
    expect(shown).toEqual(buttons);
  });

  it('moves, assigns to the signed-in membership, and keeps the answer on screen', async () => {
    const { sent } = service();
    const { user } = renderWith(OWNER);
    await heading();

    await user.click(screen.getByRole('button', { name: 'Assign to me' }));
    await waitFor(() =>
      expect(screen.getByRole('combobox', { name: 'Assigned agent' })).toHaveValue('m-wanjiru'),
    );
    const assign = sent.find((request) => request.url.endsWith('/t1/assign'));
    expect(bodyOf(assign)).toEqual({ membership_id: 'm-wanjiru' });

    await user.selectOptions(
      screen.getByRole('combobox', { name: 'Status transition' }),
      'in_progress',
    );
    await screen.findByRole('option', { name: 'Waiting on customer' });
    expect(screen.getByRole('combobox', { name: 'Status transition' })).toHaveValue('');
    // The description stays: the answer is the whole ticket, not the list row.
    expect(screen.getByText('The sofa arrived with a torn cushion.')).toBeVisible();
  });

  it('a refused move leaves the ticket as it was', async () => {
    service(
      { status: 'resolved' },
      {
        'POST /api/v1/tickets/t1/status': () =>
          json({ detail: 'A ticket that is Resolved cannot be moved to Closed.' }, 409),
      },
    );
    const { user } = renderWith(OWNER);
    await heading();
    const close = screen.getByRole('button', { name: 'Close' });
    await user.click(close);
    await waitFor(() => expect(close).toBeEnabled());
    expect(screen.getByRole('button', { name: 'Reopen' })).toBeVisible();
  });

  it('adds a trimmed note, names its writer and empties the field', async () => {
    const { sent } = service();
    const { user } = renderWith(OWNER);
    await heading();
    const field = screen.getByRole('textbox', { name: 'Internal ticket note' });
    const add = screen.getByRole('button', { name: 'Add note' });
    expect(add).toBeDisabled();
    await user.type(field, '  Called her back ');
    await user.click(add);
    const note = await screen.findByText('Called her back', { selector: 'p' });
    expect(field).toHaveValue('');
    expect(within(note.closest('li') as HTMLElement).getByText('Wanjiru Kamau')).toBeVisible();
    const posted = sent.find((request) => request.url.endsWith('/t1/notes'));
    expect(bodyOf(posted)).toEqual({ body: 'Called her back' });
  });

  it('a viewer sees the ticket without controls that change it', async () => {
    service();
    renderWith(VIEWER);
    await heading();
    expect(screen.queryByRole('textbox', { name: 'Internal ticket note' })).toBeNull();
    expect(screen.queryByRole('combobox', { name: 'Priority' })).toBeNull();
    expect(screen.queryByRole('combobox', { name: 'Assigned agent' })).toBeNull();
  });

  it('reads the related order by id and shows its number, status and exact total', async () => {
    const { sent } = service(
      { order_id: 'o1' },
      {
        'GET /api/v1/orders/o1': () =>
          json(orderWire('o1', { status: 'completed', grand_total: '12500.30' })),
      },
    );
    renderWith([...OWNER, 'orders.view']);
    await heading();
    const section = (await screen.findByRole('heading', { name: 'Related order' })).closest(
      'section',
    ) as HTMLElement;
    expect(await within(section).findByText('ORD-2026-000001')).toBeVisible();
    expect(within(section).getByText('Completed')).toBeVisible();
    expect(within(section).getByText(/12,500\.30$/)).toBeVisible();
    expect(within(section).getByRole('link', { name: 'Open order' })).toHaveAttribute(
      'href',
      '/app/orders/o1',
    );
    expect(calls(sent)).toContain('GET /api/v1/orders/o1');
  });

  it('an unknown ticket is not found, with a way back', async () => {
    service();
    const { router, user } = renderWith(OWNER, '/app/tickets/nobody');
    expect(await screen.findByText('Ticket not found')).toBeVisible();
    expect(
      screen.getByText('This ticket does not exist or is not available to your organization.'),
    ).toBeVisible();
    await user.click(screen.getByRole('link', { name: 'Back to tickets' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/tickets'));
  });
});
