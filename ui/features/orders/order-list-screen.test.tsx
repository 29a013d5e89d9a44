import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { OrderRowWire } from '@/features/orders/mappers';
import { renderAt, signInAs } from '@/test/render-app';
import { inTimeZone } from '@/test/clock';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { memberWire } from '@/test/wire/team';
import { orderPageWire, orderRowWire } from '@/test/wire/orders';
// Loaded up front, so the routes' lazy screens resolve at once in every test.
import '@/features/orders/order-list-screen';
import '@/features/orders/order-detail-screen';

inTimeZone('Africa/Nairobi');

const OWNER = ['orders.view', 'orders.create', 'orders.edit', 'orders.update_fulfillment'];
const VIEWER = ['orders.view'];

const rows: OrderRowWire[] = [
  orderRowWire('o1', {
    fulfillment_status: 'ready',
    payment_status: 'paid',
    grand_total: '45000.00',
    assigned_membership_id: 'm-kiprono',
  }),
  orderRowWire('o2', { fulfillment_status: 'preparing', customer_name: null }),
  orderRowWire('o3', { fulfillment_status: 'ready', customer_name: 'Baraka Otieno' }),
];

/** Answers the list by its query: a search or filter for "nothing" finds no rows. */
function service(total = 45, extra: Record<string, RouteAnswer> = {}) {
  return fakeFetch(
    routes({
      'GET /api/v1/orders': (_, query) =>
        query.get('search') === 'nothing' || query.get('status') === 'cancelled'
          ? json(orderPageWire([], 0))
          : json(orderPageWire(rows, total)),
      'GET /api/v1/team': () => json([memberWire('m-kiprono', 'Kiprono Kibet')]),
      'POST /api/v1/orders/o1/fulfillment-status': () =>
        json({ ...rows[0], fulfillment_status: 'shipped' }),
      ...extra,
    }),
  );
}

const orderRequests = (sent: Parameters<typeof calls>[0]) =>
  calls(sent).filter((call) => call.startsWith('GET /api/v1/orders'));

const render = (permissions: string[], path = '/app/orders') => {
  signInAs(permissions);
  return { router: renderAt(path), user: userEvent.setup() };
};

describe('order list', () => {
  it('shows the page the service sends, with names, badges and exact totals', async () => {
    const { sent } = service();
    render(OWNER);
    const table = await screen.findByRole('table', { name: 'Orders table' });
    const row = (number: string) =>
      within(within(table).getByText(number).closest('tr') as HTMLElement);
    await within(table).findByText('ORD-2026-000001');
    expect(orderRequests(sent)).toEqual([
      'GET /api/v1/orders?page=1&page_size=8&sort=created_desc',
    ]);
    expect(screen.getByText('45 orders')).toBeVisible();
    expect(row('ORD-2026-000001').getByText('Amina Wanjiku')).toBeVisible();
    expect(await row('ORD-2026-000001').findByText('Kiprono Kibet')).toBeVisible();
    expect(row('ORD-2026-000001').getByText('Paid').closest('[data-tone]')).toHaveAttribute(
      'data-tone',
      'success',
    );
    expect(row('ORD-2026-000001').getByText(/45,000\.00/)).toBeVisible();
    // No customer name and nobody assigned.
    expect(row('ORD-2026-000002').getAllByText('—')).toHaveLength(2);
  });

  it.each([
    [1, '1 order'],
    [1234, '1,234 orders'],
  ])('counts %i as "%s"', async (total, text) => {
    service(total);
    render(VIEWER);
    expect(await screen.findByText(text)).toBeVisible();
  });

  it('reads its filters from the address, sends the date range, and keeps them while searching', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    // A Wednesday afternoon in Nairobi.
    vi.setSystemTime(new Date('2026-01-07T12:00:00Z'));
    const { sent } = service();
    const { router, user } = render(OWNER, '/app/orders?payment=paid&date=week');
    await screen.findByText('ORD-2026-000001');
    expect(screen.getByLabelText('Payment')).toHaveDisplayValue('Paid');
    expect(screen.getByLabelText('Date')).toHaveDisplayValue('This week');
    const week =
      'created_from=2026-01-04T21%3A00%3A00.000Z&created_to=2026-01-11T21%3A00%3A00.000Z';
    expect(orderRequests(sent)).toEqual([
      `GET /api/v1/orders?payment_status=paid&page=1&page_size=8&sort=created_desc&${week}`,
    ]);

    await user.type(screen.getByLabelText('Search orders'), 'amina');
    await waitFor(() =>
      expect(orderRequests(sent).at(-1)).toBe(
        `GET /api/v1/orders?search=amina&payment_status=paid&page=1&page_size=8&sort=created_desc&${week}`,
      ),
    );
    expect(router.state.location.search).toBe('?payment=paid&date=week&q=amina');

    // Clearing is one change of the address, so one reload.
    const before = orderRequests(sent).length;
    await user.click(
      screen.getAllByRole('button', { name: 'Clear all filters' })[0] as HTMLElement,
    );
    await waitFor(() => expect(router.state.location.search).toBe(''));
    await waitFor(() =>
      expect(orderRequests(sent).at(-1)).toBe(
        'GET /api/v1/orders?page=1&page_size=8&sort=created_desc',
      ),
    );
    expect(orderRequests(sent)).toHaveLength(before + 1);
  });

  it('pages through the address', async () => {
    const { sent } = service();
    const { router, user } = render(VIEWER);
    await screen.findByText('ORD-2026-000001');
    await user.click(screen.getByRole('button', { name: 'Next page' }));
    await waitFor(() => expect(router.state.location.search).toBe('?page=1'));
    await waitFor(() =>
      expect(orderRequests(sent).at(-1)).toBe(
        'GET /api/v1/orders?page=2&page_size=8&sort=created_desc',
      ),
    );
  });

  it('"Mark as shipped" ships only the selected orders that are ready', async () => {
    const { sent } = service();
    const { user } = render(OWNER);
    await screen.findByText('ORD-2026-000001');
    const rowOf = (number: string) => screen.getByText(number).closest('tr') as HTMLElement;
    await user.click(
      within(rowOf('ORD-2026-000001')).getByRole('checkbox', { name: 'Select row' }),
    );
    await user.click(
      within(rowOf('ORD-2026-000002')).getByRole('checkbox', { name: 'Select row' }),
    );
    await user.click(screen.getByRole('button', { name: /Mark as shipped/ }));
    await waitFor(() =>
      expect(calls(sent).filter((call) => call.startsWith('POST'))).toEqual([
        'POST /api/v1/orders/o1/fulfillment-status',
      ]),
    );
    expect(bodyOf(sent.find((request) => request.method === 'POST'))).toEqual({
      fulfillment_status: 'shipped',
    });
  });

  it('without the fulfillment key the rows cannot be selected', async () => {
    service();
    render(VIEWER);
    await screen.findByText('ORD-2026-000001');
    expect(screen.queryByRole('checkbox')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Create order' })).toBeNull();
  });

  it.each([
    [
      '/app/orders?q=nothing',
      'No search results',
      'No orders matched your search. Try a different term.',
    ],
    [
      '/app/orders?status=cancelled',
      'No matches',
      'No orders match the active filters. Clear filters to see all.',
    ],
  ])('%s is empty with a way back to every order', async (path, title, description) => {
    service();
    const { router, user } = render(OWNER, path);
    expect(await screen.findByText(title)).toBeVisible();
    expect(screen.getByText(description)).toBeVisible();
    await user.click(
      screen.getAllByRole('button', { name: 'Clear all filters' })[0] as HTMLElement,
    );
    await waitFor(() => expect(router.state.location.search).toBe(''));
    expect(await screen.findByText('ORD-2026-000001')).toBeVisible();
  });

  it.each([
    [OWNER, 2],
    [VIEWER, 0],
  ])('with no orders at all, %o sees %i "Create order" buttons', async (permissions, count) => {
    service(0, { 'GET /api/v1/orders': () => json(orderPageWire([], 0)) });
    render(permissions);
    expect(await screen.findByText('No orders yet')).toBeVisible();
    expect(screen.getByText('Create an order after adding your first customer.')).toBeVisible();
    expect(screen.queryAllByRole('button', { name: 'Create order' })).toHaveLength(count);
  });

  it('a failed load offers to try again', async () => {
    let fail = true;
    service(3, {
      'GET /api/v1/orders': () =>
        fail ? json({ detail: 'down' }, 503) : json(orderPageWire(rows, 3)),
    });
    const { user } = render(VIEWER);
    expect(await screen.findByText('Failed to load orders')).toBeVisible();
    fail = false;
    await user.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('ORD-2026-000001')).toBeVisible();
    expect(screen.getByText('3 orders')).toBeVisible();
  });
});
