import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { CustomerWire } from '@/features/customers/mappers';
import { renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes } from '@/test/routes-fake';
import { customerWire } from '@/test/wire/customers';
import { orderPageWire, orderRowWire } from '@/test/wire/orders';
import { ticketPageWire, ticketRowWire } from '@/test/wire/tickets';
// Loaded up front, so the routes' lazy screens resolve at once in every test.
import '@/features/customers/customer-detail-screen';

const amina: CustomerWire = customerWire('c1', {
  display_name: 'Amina Wanjiku',
  primary_phone: '+254712345678',
  primary_email: 'amina@example.co.ke',
  tag_ids: ['t-1'],
  notes: [],
});

function renderWith(path: string, permissions: string[]) {
  signInAs(permissions);
  return { router: renderAt(path), user: userEvent.setup() };
}

const EDITOR = ['customers.view', 'customers.edit', 'customers.archive'];

function service(extra: Parameters<typeof routes>[0] = {}) {
  let record = { ...amina };
  return fakeFetch(
    routes({
      'GET /api/v1/customers/c1': () => json(record),
      'GET /api/v1/customers': () => json({ items: [], total: 0 }),
      'GET /api/v1/tags': () =>
        json([
          { id: 't-1', name: 'VIP', color_token: '#b7790d' },
          { id: 't-2', name: 'Wholesale', color_token: '#2563eb' },
        ]),
      'GET /api/v1/team': () => json([]),
      'PATCH /api/v1/customers/c1': (request) => {
        record = { ...record, ...(bodyOf(request) as Partial<CustomerWire>) };
        return json(record);
      },
      'POST /api/v1/customers/c1/archive': () => {
        record = { ...record, is_archived: true };
        return json(record);
      },
      ...extra,
    }),
  );
}

describe('customer detail', () => {
  it('reads a customer that is not on the held page, and keeps it after archiving', async () => {
    const { sent } = service();
    const { user } = renderWith('/app/customers/c1', EDITOR);

    expect(await screen.findByRole('heading', { level: 1, name: 'Amina Wanjiku' })).toBeVisible();
    expect(screen.getByText('+254712345678 · amina@example.co.ke')).toBeVisible();
    expect(screen.getByText('No notes yet.')).toBeVisible();
    expect(screen.getByText('No conversations')).toBeVisible();

    await user.click(screen.getByRole('button', { name: 'Archive customer' }));
    const dialog = await screen.findByRole('dialog', { name: 'Archive Amina Wanjiku?' });
    await user.click(within(dialog).getByRole('button', { name: 'Archive' }));

    // The list reload no longer holds an archived customer; the profile stays.
    expect(await screen.findByRole('button', { name: 'Restore customer' })).toBeVisible();
    expect(calls(sent)).toContain('GET /api/v1/customers?page=1&page_size=8');
  });

  it("lists the customer's own tickets from the service, newest first", async () => {
    const { sent } = service({
      'GET /api/v1/tickets': (_, query) =>
        json(
          query.get('customer_id') === 'c1'
            ? ticketPageWire([
                ticketRowWire('t12', { customer_id: 'c1', title: 'Refund for the lamp' }),
                ticketRowWire('t3', { customer_id: 'c1', title: 'Torn cushion' }),
              ])
            : ticketPageWire([]),
        ),
    });
    renderWith('/app/customers/c1', [...EDITOR, 'tickets.view']);
    const card = (await screen.findByRole('heading', { name: 'Support tickets' })).closest(
      'section',
    ) as HTMLElement;
    const links = await within(card).findAllByRole('link', { name: /^TKT-/ });
    expect(links.map((link) => link.textContent)).toEqual([
      'TKT-000012: Refund for the lamp',
      'TKT-000003: Torn cushion',
    ]);
    expect(within(card).getByRole('link', { name: 'View all tickets' })).toHaveAttribute(
      'href',
      '/app/tickets?customer=c1',
    );
    expect(calls(sent)).toContain('GET /api/v1/tickets?customer_id=c1&page_size=50');
  });

  it("shows the customer's order figures and own orders from the service, newest first", async () => {
    const { sent } = service({
      'GET /api/v1/customers/c1': () => json({ ...amina, total_spent: '45000.10', order_count: 2 }),
      'GET /api/v1/orders': (_, query) =>
        json(
          query.get('customer_id') === 'c1'
            ? orderPageWire([
                orderRowWire('o12', { customer_id: 'c1', status: 'completed' }),
                orderRowWire('o3', { customer_id: 'c1', grand_total: '0.30' }),
              ])
            : orderPageWire([]),
        ),
    });
    renderWith('/app/customers/c1', [...EDITOR, 'orders.view']);
    const spent = await screen.findByText('Total spent');
    expect(spent.nextElementSibling?.textContent).toMatch(/\D45,000\.10$/);
    const card = screen.getByRole('heading', { name: 'Orders' }).closest('section') as HTMLElement;
    const links = await within(card).findAllByRole('link', { name: /^ORD-/ });
    expect(links.map((link) => link.getAttribute('href'))).toEqual([
      '/app/orders/o12',
      '/app/orders/o3',
    ]);
    expect(within(links[1]?.closest('li') as HTMLElement).getByText(/0\.30$/)).toBeVisible();
    expect(calls(sent)).toContain(
      'GET /api/v1/orders?customer_id=c1&page=1&page_size=20&sort=created_desc',
    );
  });

  it('toggles tags as pressed buttons', async () => {
    const { sent } = service();
    const { user } = renderWith('/app/customers/c1', EDITOR);
    const wholesale = await screen.findByRole('button', { name: 'Wholesale' });
    expect(wholesale).toHaveAttribute('aria-pressed', 'false');
    expect(screen.getByRole('button', { name: 'VIP' })).toHaveAttribute('aria-pressed', 'true');

    await user.click(wholesale);
    await waitFor(() => expect(wholesale).toHaveAttribute('aria-pressed', 'true'));
    expect(bodyOf(sent.find((request) => request.method === 'PATCH'))).toEqual({
      tag_ids: ['t-1', 't-2'],
    });
  });

  it('keeps a note in the field when it could not be added', async () => {
    let refuse = true;
    service({
      'POST /api/v1/customers/c1/notes': (request) =>
        refuse
          ? json({ detail: 'down' }, 503, 'Service Unavailable')
          : json({
              ...amina,
              notes: [
                {
                  id: 'n1',
                  body: (bodyOf(request) as { body: string }).body,
                  created_at: '2026-02-01T00:00:00Z',
                },
              ],
            }),
    });
    const { user } = renderWith('/app/customers/c1', EDITOR);
    const field = await screen.findByRole('textbox', { name: 'Add a customer note' });
    const add = screen.getByRole('button', { name: 'Add note' });
    expect(add).toBeDisabled();

    await user.type(field, 'Delivers to Karen on Fridays');
    await user.click(add);
    await waitFor(() => expect(add).toBeEnabled());
    expect(field).toHaveValue('Delivers to Karen on Fridays');

    refuse = false;
    await user.click(add);
    expect(
      await screen.findByText('Delivers to Karen on Fridays', { selector: 'p' }),
    ).toBeVisible();
    expect(field).toHaveValue('');
  });

  it('without edit rights shows no controls that change the customer', async () => {
    service();
    renderWith('/app/customers/c1', ['customers.view']);
    await screen.findByRole('heading', { level: 1, name: 'Amina Wanjiku' });
    expect(screen.queryByRole('button', { name: 'Edit customer' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Archive customer' })).toBeNull();
    expect(screen.queryByRole('textbox', { name: 'Add a customer note' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Wholesale' })).toBeNull();
    expect(await screen.findByText('VIP')).toBeVisible();
    expect(screen.getByText('Unassigned')).toBeVisible();
  });

  it('an unknown customer is not found, with a way back', async () => {
    service();
    const { router, user } = renderWith('/app/customers/nobody', EDITOR);
    expect(await screen.findByText('Customer not found')).toBeVisible();
    expect(
      screen.getByText('This customer record does not exist or has been removed.'),
    ).toBeVisible();
    await user.click(screen.getByRole('link', { name: 'Back to customers' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/customers'));
  });
});
