import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { TicketListItemWire } from '@/features/tickets/mappers';
import { renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { customerWire } from '@/test/wire/customers';
import { memberWire } from '@/test/wire/team';
import { ticketPageWire, ticketRowWire, ticketWire } from '@/test/wire/tickets';
// Loaded up front, so the routes' lazy screens resolve at once in every test.
import '@/features/tickets/ticket-list-screen';
import '@/features/tickets/ticket-detail-screen';

const AGENT = ['tickets.view', 'tickets.create', 'tickets.edit', 'customers.view'];

const rows: TicketListItemWire[] = [
  ticketRowWire('t1', {
    title: 'Torn cushion',
    due_at: '2020-01-01T00:00:00Z',
    priority: 'urgent',
    assigned_membership_id: 'm-kiprono',
  }),
  ticketRowWire('t2', {
    title: 'Refund for the lamp',
    customer_id: 'c-baraka',
    customer_name: 'Baraka Otieno',
    due_at: '2999-01-01T00:00:00Z',
  }),
  ticketRowWire('t3', { title: 'Walk-in question', customer_id: null, customer_name: null }),
];

/** Answers the list by its query: a search or filter for "nothing" finds no rows. */
function service(extra: Record<string, RouteAnswer> = {}) {
  return fakeFetch(
    routes({
      'GET /api/v1/tickets': (_, query) =>
        query.get('search') === 'nothing' || query.get('status') === 'closed'
          ? json(ticketPageWire([], 0))
          : json(ticketPageWire(rows, 45, Number(query.get('page') ?? 1))),
      'GET /api/v1/team': () => json([memberWire('m-kiprono', 'Kiprono Kibet')]),
      'GET /api/v1/customers': (_, query) =>
        json({
          items: query.get('search')
            ? [
                customerWire('c-zawadi', {
                  display_name: 'Zawadi Achieng',
                  primary_phone: '+254711000222',
                }),
              ]
            : [
                customerWire('c-amina', {
                  display_name: 'Amina Wanjiku',
                  primary_phone: '+254700000001',
                }),
              ],
          total: 1,
        }),
      ...extra,
    }),
  );
}

const ticketRequests = (sent: Parameters<typeof calls>[0]) =>
  calls(sent).filter((call) => call.startsWith('GET /api/v1/tickets'));

describe('ticket list', () => {
  it('shows the page with the service total, names, and the overdue mark', async () => {
    signInAs(AGENT);
    const { sent } = service();
    renderAt('/app/tickets');
    const table = await screen.findByRole('table', { name: 'Tickets' });
    await within(table).findByText('Torn cushion');
    expect(ticketRequests(sent)).toEqual(['GET /api/v1/tickets']);
    expect(screen.getByText('45 tickets')).toBeVisible();

    const row = (title: string) => within(table).getByText(title).closest('tr') as HTMLElement;
    expect(within(row('Torn cushion')).getByText('Amina Wanjiku')).toBeVisible();
    expect(within(row('Torn cushion')).getByRole('img', { name: 'Overdue' })).toBeVisible();
    expect(await within(row('Torn cushion')).findByText('Kiprono Kibet')).toBeVisible();
    expect(within(row('Refund for the lamp')).getByText('Baraka Otieno')).toBeVisible();
    expect(within(row('Refund for the lamp')).queryByRole('img', { name: 'Overdue' })).toBeNull();
    // No customer, nobody assigned, no due time.
    expect(within(row('Walk-in question')).getAllByText('—')).toHaveLength(3);
  });

  it('sends filters, search and page to the service through the address', async () => {
    signInAs(AGENT);
    const { sent } = service();
    const router = renderAt('/app/tickets');
    const user = userEvent.setup();
    await screen.findByText('Torn cushion');

    await user.click(screen.getByRole('button', { name: 'Next page' }));
    await waitFor(() => expect(router.state.location.search).toBe('?page=1'));
    await user.selectOptions(screen.getByLabelText('Priority'), 'urgent');
    await user.selectOptions(screen.getByLabelText('Category'), 'order_issue');
    await user.type(screen.getByLabelText('Search tickets'), 'cushion');
    await waitFor(() =>
      expect(ticketRequests(sent)).toContain(
        'GET /api/v1/tickets?priority=urgent&category=order_issue&search=cushion',
      ),
    );
    expect(ticketRequests(sent).slice(0, 3)).toEqual([
      'GET /api/v1/tickets',
      'GET /api/v1/tickets?page=2',
      'GET /api/v1/tickets?priority=urgent',
    ]);
  });

  it("reached from a customer's profile, lists only that customer's tickets and says so", async () => {
    signInAs(AGENT);
    const { sent } = service();
    renderAt('/app/tickets?customer=c-amina');
    expect(await screen.findByText('Customer: Amina Wanjiku')).toBeVisible();
    expect(ticketRequests(sent)).toEqual(['GET /api/v1/tickets?customer_id=c-amina']);
  });

  it.each([
    [
      '/app/tickets?q=nothing',
      'No search results',
      'No tickets matched your search. Try a different term.',
    ],
    [
      '/app/tickets?status=closed',
      'No matches',
      'No tickets match the active filters. Clear filters to see all.',
    ],
  ])('%s is empty with a way back to every ticket', async (path, title, description) => {
    signInAs(AGENT);
    service();
    const router = renderAt(path);
    const user = userEvent.setup();
    expect(await screen.findByText(title)).toBeVisible();
    expect(screen.getByText(description)).toBeVisible();
    await user.click(
      screen.getAllByRole('button', { name: 'Clear all filters' })[0] as HTMLElement,
    );
    await waitFor(() => expect(router.state.location.search).toBe(''));
    expect(await screen.findByText('Torn cushion')).toBeVisible();
  });

  it.each([
    [AGENT, 2],
    [['tickets.view'], 0],
  ])('with no tickets at all, %o sees %i "New ticket" buttons', async (permissions, count) => {
    signInAs(permissions);
    service({ 'GET /api/v1/tickets': () => json(ticketPageWire([], 0)) });
    renderAt('/app/tickets');
    expect(await screen.findByText('No tickets yet')).toBeVisible();
    expect(
      screen.getByText('Tickets created from customer support issues will appear here.'),
    ).toBeVisible();
    expect(screen.queryAllByRole('button', { name: 'New ticket' })).toHaveLength(count);
  });

  it('a failed load offers to try again', async () => {
    signInAs(AGENT);
    let fail = true;
    service({
      'GET /api/v1/tickets': () =>
        fail ? json({ detail: 'down' }, 503) : json(ticketPageWire(rows, 3)),
    });
    renderAt('/app/tickets');
    const user = userEvent.setup();
    expect(await screen.findByText('Failed to load tickets')).toBeVisible();
    fail = false;
    await user.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('Torn cushion')).toBeVisible();
  });
});

describe('new ticket form', () => {
  it('finds any customer by typing, creates the ticket and opens it', async () => {
    signInAs(AGENT);
    let refuse = true;
    const { sent } = service({
      'POST /api/v1/tickets': () =>
        refuse
          ? json({ detail: 'down' }, 503)
          : json(ticketWire('t9', { title: 'Broken leg', customer_id: 'c-zawadi' }), 201),
      'GET /api/v1/tickets/t9': () =>
        json(ticketWire('t9', { title: 'Broken leg', description: 'The chair leg snapped.' })),
      'GET /api/v1/customers/c-zawadi': () =>
        json(customerWire('c-zawadi', { display_name: 'Zawadi Achieng' })),
    });
    const router = renderAt('/app/tickets');
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: 'New ticket' }));

    const form = screen.getByRole('form', { name: 'New ticket' });
    const title = within(form).getByRole('textbox', { name: /^Title/ });
    const create = within(form).getByRole('button', { name: 'Create ticket' });
    expect(title).toHaveFocus();
    expect(create).toBeDisabled();
    const customer = within(form).getByRole('combobox', { name: /^Customer/ });
    expect(
      within(customer)
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['Select a customer', 'Amina Wanjiku — +254700000001']);

    await user.type(title, '  Broken leg ');
    expect(create).toBeDisabled();
    await user.type(within(form).getByLabelText('Find a customer'), 'zawadi');
    await within(customer).findByRole('option', { name: 'Zawadi Achieng — +254711000222' });
    await user.selectOptions(customer, 'c-zawadi');
    await user.selectOptions(within(form).getByLabelText('Priority'), 'high');
    expect(create).toBeEnabled();

    await user.click(create);
    expect(
      await within(form).findByText('Failed to create ticket. Please try again.'),
    ).toBeVisible();
    expect(title).toHaveValue('  Broken leg ');

    refuse = false;
    await user.click(create);
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/tickets/t9'));
    expect(await screen.findByText('The chair leg snapped.')).toBeVisible();
    const posted = sent.filter((request) => request.method === 'POST');
    expect(bodyOf(posted.at(-1))).toEqual({
      title: 'Broken leg',
      description: '',
      customer_id: 'c-zawadi',
      source: 'manual',
      priority: 'high',
      category: 'general',
    });
    expect(calls(sent)).toContain(
      'GET /api/v1/customers?search=zawadi&sort=display_name&page=1&page_size=50',
    );
  });
});
