import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '@/app/store';
import type { OrderWire } from '@/features/orders/mappers';
import { renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { customerWire } from '@/test/wire/customers';
import { memberWire } from '@/test/wire/team';
import { orderItemWire, orderPageWire, orderWire } from '@/test/wire/orders';
import { ticketWire } from '@/test/wire/tickets';
// Loaded up front, so the routes' lazy screens resolve at once in every test.
import '@/features/orders/order-detail-screen';
import '@/features/orders/order-list-screen';
import '@/features/tickets/ticket-detail-screen';

const OWNER = [
  'orders.view',
  'orders.edit',
  'orders.cancel',
  'orders.update_payment',
  'orders.update_fulfillment',
  'orders.assign',
  'inbox.create_ticket',
  'tickets.view',
];
const AGENT = ['orders.view', 'orders.edit', 'orders.update_payment', 'orders.update_fulfillment'];
const VIEWER = ['orders.view'];

/** The service holds one order, o1, that each change rewrites. */
function service(start: Partial<OrderWire> = {}, extra: Record<string, RouteAnswer> = {}) {
  let record = orderWire('o1', {
    items: [
      orderItemWire('l1', {
        product_name: 'Kikoi throw',
        sku: 'KIK-01',
        quantity: 2,
        unit_price: '0.10',
      }),
      orderItemWire('l2', { product_name: 'Sisal basket', unit_price: '0.20' }),
    ],
    subtotal: '0.40',
    discount_total: '0.00',
    shipping_total: '350.00',
    grand_total: '350.40',
    delivery_address: 'Kilimani, Nairobi',
    assigned_membership_id: 'm-kiprono',
    ...start,
  });
  const answer = (change: Partial<OrderWire>) => {
    record = { ...record, ...change, version: (record.version ?? 0) + 1 };
    return json(record);
  };
  return fakeFetch(
    routes({
      'GET /api/v1/orders/o1': () => json(record),
      'GET /api/v1/orders': () => json(orderPageWire([record])),
      'GET /api/v1/team': () => json([memberWire('m-kiprono', 'Kiprono Kibet')]),
      'GET /api/v1/customers/c-amina': () =>
        json(
          customerWire('c-amina', {
            display_name: 'Amina Wanjiku',
            primary_phone: '+254712345678',
          }),
        ),
      'POST /api/v1/orders/o1/status': (request) =>
        answer({ status: (bodyOf(request) as { status: string }).status }),
      'POST /api/v1/orders/o1/payment-status': (request) =>
        answer({ payment_status: (bodyOf(request) as { payment_status: string }).payment_status }),
      'POST /api/v1/orders/o1/notes': (request) => {
        const body = (bodyOf(request) as { body: string }).body;
        const note = {
          id: 'n1',
          body,
          author_user_id: 'u-wanjiru',
          created_at: '2026-01-06T09:00:00Z',
        };
        record = {
          ...record,
          notes: [note],
          timeline: [
            { id: 'e2', title: 'Internal note added', body, created_at: '2026-01-06T09:00:00Z' },
            ...(record.timeline ?? []),
          ],
        };
        return json(note, 201);
      },
      ...extra,
    }),
  );
}

function renderWith(permissions: string[], path = '/app/orders/o1') {
  signInAs(permissions);
  return { router: renderAt(path), user: userEvent.setup() };
}

const heading = () => screen.findByRole('heading', { level: 1, name: 'ORD-2026-000001' });

describe('order detail', () => {
  it('reads the whole order by id and shows its summary, lines and exact totals', async () => {
    const { sent } = service({
      timeline: [
        { id: 'e1', title: 'Order created', body: null, created_at: '2026-01-05T08:00:00Z' },
      ],
    });
    renderWith(OWNER);
    await heading();
    expect(calls(sent)).toContain('GET /api/v1/orders/o1');
    expect(await screen.findByText('Amina Wanjiku · Order detail')).toBeVisible();
    const summary = within(screen.getByRole('complementary', { name: 'Order summary' }));
    expect(await summary.findByRole('link', { name: 'Amina Wanjiku' })).toHaveAttribute(
      'href',
      '/app/customers/c-amina',
    );
    expect(summary.getByText('+254712345678')).toBeVisible();
    expect(summary.getByText('Kilimani, Nairobi')).toBeVisible();
    expect(await summary.findByText('Kiprono Kibet')).toBeVisible();

    expect(screen.getByRole('heading', { name: 'Line items (2)' })).toBeVisible();
    const lines = within(screen.getByRole('table', { name: 'Line items' }));
    const line = within(lines.getByText('Kikoi throw').closest('tr') as HTMLElement);
    expect(line.getByText('KIK-01')).toBeVisible();
    expect(line.getByText(/0\.20$/)).toBeVisible();
    // 0.10 × 2 + 0.20 is exactly 0.40.
    const totals = within(screen.getByLabelText('Totals'));
    const value = (label: string) => totals.getByText(label).nextElementSibling?.textContent;
    expect(value('Subtotal')).toMatch(/\D0\.40$/);
    expect(value('Delivery')).toMatch(/\D350\.00$/);
    expect(totals.queryByText('Discount')).toBeNull();
    expect(value('Total')).toMatch(/\D350\.40$/);
    expect(screen.getByText('No internal notes yet.')).toBeVisible();
    expect(screen.getByText('Order created')).toBeVisible();
  });

  it('shows a discount with its sign, and an order without lines says so', async () => {
    service({ items: [], subtotal: '0.00', discount_total: '150.00', grand_total: '200.00' });
    renderWith(VIEWER);
    await heading();
    expect(screen.getByRole('heading', { name: 'Line items (0)' })).toBeVisible();
    expect(screen.getByText('No line items recorded.')).toBeVisible();
    expect(screen.getByText('Discount')).toBeVisible();
    expect(screen.getByText(/150\.00/).parentElement).toHaveTextContent(/^−/);
  });

  it('adds a note the service keeps, shows it first and empties the field', async () => {
    const { sent } = service();
    const { user } = renderWith(OWNER);
    await heading();
    const field = screen.getByRole('textbox', { name: 'Add an internal order note' });
    const add = screen.getByRole('button', { name: 'Add note' });
    expect(add).toBeDisabled();
    await user.type(field, '   ');
    expect(add).toBeDisabled();
    await user.type(field, ' Paid via M-Pesa QJK3X1 ');
    await user.click(add);
    const notes = await screen.findByRole('list', { name: 'Order notes' });
    expect(within(notes).getByText('Paid via M-Pesa QJK3X1')).toBeVisible();
    expect(field).toHaveValue('');
    expect(bodyOf(sent.find((request) => request.url.endsWith('/o1/notes')))).toEqual({
      body: 'Paid via M-Pesa QJK3X1',
    });
    // The order is read again, so its timeline carries the note too.
    expect(screen.getByText('Internal note added')).toBeVisible();
    expect(useAppStore.getState().toast?.title).toBe('Order note added');
  });

  it('cancels only after confirmation, and then offers no cancel', async () => {
    const { sent } = service();
    const { user } = renderWith(OWNER);
    await heading();
    await user.click(screen.getByRole('button', { name: 'Cancel order' }));
    let dialog = await screen.findByRole('dialog', { name: 'Cancel ORD-2026-000001?' });
    expect(
      within(dialog).getByText(
        'This will cancel the order. The order record will be preserved for history. This action cannot be undone.',
      ),
    ).toBeVisible();
    await user.click(within(dialog).getByRole('button', { name: 'Keep order' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(calls(sent).filter((call) => call.startsWith('POST'))).toEqual([]);

    await user.click(screen.getByRole('button', { name: 'Cancel order' }));
    dialog = await screen.findByRole('dialog', { name: 'Cancel ORD-2026-000001?' });
    await user.click(within(dialog).getByRole('button', { name: 'Cancel order' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(bodyOf(sent.find((request) => request.url.endsWith('/o1/status')))).toEqual({
      status: 'cancelled',
    });
    expect(screen.queryByRole('button', { name: 'Cancel order' })).toBeNull();
    expect(useAppStore.getState().toast?.title).toBe('Order cancelled');
  });

  const ROLES: Record<string, string[]> = { owner: OWNER, agent: AGENT, viewer: VIEWER };

  it.each<[string, string[], string[], string[]]>([
    // role, header buttons, status controls, order statuses offered
    [
      'owner',
      ['Edit order', 'Cancel order', 'Create ticket'],
      ['Order status', 'Payment status', 'Fulfillment status'],
      ['draft', 'confirmed', 'processing', 'completed', 'cancelled'],
    ],
    [
      'agent',
      ['Edit order'],
      ['Order status', 'Payment status', 'Fulfillment status'],
      ['draft', 'confirmed', 'processing', 'completed'],
    ],
    ['viewer', [], [], []],
  ])('the %s sees %j', async (role, buttons, controls, statuses) => {
    service();
    renderWith(ROLES[role] ?? []);
    await heading();
    const shown = ['Edit order', 'Cancel order', 'Create ticket'].filter((name) =>
      screen.queryByRole('button', { name }),
    );
    expect(shown).toEqual(buttons);
    const selects = ['Order status', 'Payment status', 'Fulfillment status'].filter((name) =>
      screen.queryByRole('combobox', { name }),
    );
    expect(selects).toEqual(controls);
    if (statuses.length > 0) {
      const options = within(screen.getByRole('combobox', { name: 'Order status' })).getAllByRole(
        'option',
      );
      expect(options.map((option) => option.textContent)).toEqual(statuses);
    }
    expect(screen.queryByRole('textbox', { name: 'Add an internal order note' }) !== null).toBe(
      role !== 'viewer',
    );
  });

  it('a refused change shows why and the control keeps the held value', async () => {
    service(
      {},
      {
        'POST /api/v1/orders/o1/payment-status': () =>
          json({ detail: 'Payments are locked for this order.' }, 409),
      },
    );
    const { user } = renderWith(OWNER);
    await heading();
    const payment = screen.getByRole('combobox', { name: 'Payment status' });
    await user.selectOptions(payment, 'paid');
    await waitFor(() =>
      expect(useAppStore.getState().toast).toMatchObject({
        title: 'Payment status change failed',
        body: 'Payments are locked for this order.',
      }),
    );
    expect(payment).toHaveValue('unpaid');

    const status = screen.getByRole('combobox', { name: 'Order status' });
    await user.selectOptions(status, 'processing');
    await waitFor(() => expect(useAppStore.getState().toast?.title).toBe('Order processing'));
    expect(status).toHaveValue('processing');
  });

  it('raises a ticket about the order and opens it', async () => {
    const { sent } = service(
      {},
      {
        'POST /api/v1/tickets': () =>
          json(ticketWire('t9', { title: 'Order issue: ORD-2026-000001', order_id: 'o1' }), 201),
        'GET /api/v1/tickets/t9': () =>
          json(ticketWire('t9', { title: 'Order issue: ORD-2026-000001', order_id: 'o1' })),
      },
    );
    const { router, user } = renderWith(OWNER);
    await heading();
    await user.click(screen.getByRole('button', { name: 'Create ticket' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/tickets/t9'));
    expect(bodyOf(sent.find((request) => request.url.endsWith('/api/v1/tickets')))).toEqual({
      title: 'Order issue: ORD-2026-000001',
      description: 'Ticket for order ORD-2026-000001',
      customer_id: 'c-amina',
      order_id: 'o1',
      source: 'order',
      priority: 'normal',
      category: 'order_issue',
    });
  });

  it('an unknown order is not found, with a way back', async () => {
    service();
    const { router, user } = renderWith(OWNER, '/app/orders/nobody');
    expect(await screen.findByText('Order not found')).toBeVisible();
    expect(screen.getByText('This order does not exist or has been removed.')).toBeVisible();
    await user.click(screen.getByRole('link', { name: 'Back to orders' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/orders'));
  });
});
