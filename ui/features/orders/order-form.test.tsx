import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { customerWire } from '@/test/wire/customers';
import { memberWire } from '@/test/wire/team';
import { orderItemWire, orderPageWire, orderWire, productWire } from '@/test/wire/orders';
// Loaded up front, so the routes' lazy screens resolve at once in every test.
import '@/features/orders/order-detail-screen';
import '@/features/orders/order-list-screen';

const OWNER = [
  'orders.view',
  'orders.create',
  'orders.edit',
  'orders.cancel',
  'orders.assign',
  'orders.update_payment',
  'orders.update_fulfillment',
];
const AGENT = ['orders.view', 'orders.create', 'orders.edit', 'orders.update_fulfillment'];

const existing = orderWire('o1', {
  items: [
    orderItemWire('l1', {
      product_id: 'p-kikoi',
      product_name: 'Kikoi throw',
      sku: 'KIK-01',
      quantity: 1,
      unit_price: '2500.00',
    }),
    orderItemWire('l2', { product_id: null, product_name: 'Gift wrap', unit_price: '150.00' }),
  ],
  version: 3,
  delivery_address: 'Kilimani, Nairobi',
});

function service(extra: Record<string, RouteAnswer> = {}) {
  return fakeFetch(
    routes({
      'GET /api/v1/orders': () => json(orderPageWire([existing])),
      'GET /api/v1/orders/o1': () => json(existing),
      'GET /api/v1/team': () => json([memberWire('m-kiprono', 'Kiprono Kibet')]),
      'GET /api/v1/customers': (_, query) =>
        json({
          items: query.get('search')
            ? [customerWire('c-zawadi', { display_name: 'Zawadi Achieng' })]
            : [customerWire('c-amina', { display_name: 'Amina Wanjiku' })],
          total: 1,
        }),
      'GET /api/v1/customers/c-amina': () =>
        json(customerWire('c-amina', { display_name: 'Amina Wanjiku' })),
      'GET /api/v1/products': (_, query) =>
        json({
          items:
            query.get('search') === 'lamp'
              ? [productWire('p-lamp', 'Brass lamp', '3500.50')]
              : [
                  productWire('p-sofa', 'Three-seat sofa', '45000.00'),
                  productWire('p-lamp', 'Brass lamp', '3500.50'),
                ],
          total: 2,
        }),
      ...extra,
    }),
  );
}

function renderWith(permissions: string[], path: string) {
  signInAs(permissions);
  return { router: renderAt(path), user: userEvent.setup() };
}

const totalsOf = (form: HTMLElement) =>
  ['Subtotal', 'Discount', 'Delivery', 'Total'].map(
    (label) =>
      within(within(form).getByLabelText('Order totals')).getByText(label).nextElementSibling
        ?.textContent,
  );

describe('order form', () => {
  it('creates an order with every field it shows and opens it', async () => {
    const created = orderWire('o9', { order_number: 'ORD-2026-000009' });
    const { sent } = service({
      'POST /api/v1/orders': () => json(created, 201),
      'GET /api/v1/orders/o9': () => json(created),
    });
    const { router, user } = renderWith(OWNER, '/app/orders');
    await user.click(await screen.findByRole('button', { name: 'Create order' }));
    const form = await screen.findByRole('form', { name: 'Create order' });
    const inForm = within(form);

    await user.type(inForm.getByLabelText('Find a customer'), 'zawadi');
    const customer = inForm.getByRole('combobox', { name: /^Customer/ });
    await within(customer).findByRole('option', { name: 'Zawadi Achieng' });
    await user.selectOptions(customer, 'c-zawadi');

    // The first product found is picked; adding it twice makes one line of two.
    const product = inForm.getByRole('combobox', { name: 'Product' });
    await within(product).findByRole('option', { name: 'Three-seat sofa - KES 45,000' });
    await user.click(inForm.getByRole('button', { name: 'Add product' }));
    await user.click(inForm.getByRole('button', { name: 'Add product' }));
    expect(inForm.getByRole('spinbutton', { name: 'Three-seat sofa quantity' })).toHaveValue(2);
    await user.type(inForm.getByLabelText('Find a product'), 'lamp');
    await waitFor(() => expect(product).toHaveDisplayValue('Brass lamp - KES 3,501'));
    await user.click(inForm.getByRole('button', { name: 'Add product' }));

    await user.type(inForm.getByLabelText('Discount'), '{Backspace}1000.5');
    await user.type(inForm.getByLabelText('Delivery fee'), '{Backspace}500');
    expect(totalsOf(form)).toEqual(['KES 93,501', 'KES 1,001', 'KES 500', 'KES 93,000']);
    // A discount above everything else leaves nothing to pay.
    await user.clear(inForm.getByLabelText('Discount'));
    await user.type(inForm.getByLabelText('Discount'), '100000');
    expect(totalsOf(form).at(-1)).toBe('KES 0');
    await user.clear(inForm.getByLabelText('Discount'));
    await user.type(inForm.getByLabelText('Discount'), '1000.5');

    await user.selectOptions(inForm.getByLabelText('Assigned agent'), 'm-kiprono');
    await user.selectOptions(inForm.getByLabelText('Order status'), 'confirmed');
    await user.selectOptions(inForm.getByLabelText('Payment'), 'paid');
    await user.type(inForm.getByLabelText('Delivery address'), 'Westlands, Nairobi');
    await user.type(inForm.getByLabelText('Internal note'), 'M-Pesa QJK3X1 received');
    await user.click(inForm.getByRole('button', { name: 'Save order' }));

    await waitFor(() => expect(router.state.location.pathname).toBe('/app/orders/o9'));
    expect(bodyOf(sent.find((request) => request.method === 'POST'))).toEqual({
      customer_id: 'c-zawadi',
      status: 'confirmed',
      payment_status: 'paid',
      fulfillment_status: 'unfulfilled',
      currency: 'KES',
      delivery_address: 'Westlands, Nairobi',
      internal_note: 'M-Pesa QJK3X1 received',
      assigned_membership_id: 'm-kiprono',
      discount_total: '1000.50',
      shipping_total: '500.00',
      items: [
        {
          product_id: 'p-sofa',
          product_name: 'Three-seat sofa',
          sku: 'SKU-p-sofa',
          quantity: 2,
          unit_price: '45000.00',
        },
        {
          product_id: 'p-lamp',
          product_name: 'Brass lamp',
          sku: 'SKU-p-lamp',
          quantity: 1,
          unit_price: '3500.50',
        },
      ],
    });
    expect(calls(sent)).toContain('GET /api/v1/products?search=lamp&page_size=50');
    expect(await screen.findByRole('heading', { level: 1, name: 'ORD-2026-000009' })).toBeVisible();
  });

  it('saves an edit whole against the version shown, and shows a refusal under the fields', async () => {
    let attempts = 0;
    const { sent } = service({
      'PATCH /api/v1/orders/o1': () => {
        attempts += 1;
        return attempts === 1
          ? json(
              {
                detail: 'This record was modified by another user. Reload the page and try again.',
              },
              409,
            )
          : json({
              ...existing,
              items: [{ ...existing.items![0]!, quantity: 3 }],
              version: 4,
            });
      },
    });
    const { user } = renderWith(OWNER, '/app/orders/o1');
    await user.click(await screen.findByRole('button', { name: 'Edit order' }));
    const form = await screen.findByRole('form', { name: 'Edit ORD-2026-000001' });
    const inForm = within(form);
    expect(inForm.getByRole('combobox', { name: /^Customer/ })).toHaveDisplayValue('Amina Wanjiku');
    expect(inForm.getByLabelText('Delivery address')).toHaveValue('Kilimani, Nairobi');

    const quantity = inForm.getByRole('spinbutton', { name: 'Kikoi throw quantity' });
    await user.clear(quantity);
    await user.type(quantity, '3');
    await user.click(inForm.getByRole('button', { name: 'Remove Gift wrap' }));
    await user.type(inForm.getByLabelText('Internal note'), 'Customer asked for evening delivery');
    await user.click(inForm.getByRole('button', { name: 'Save order' }));
    expect(
      await inForm.findByText(
        'This record was modified by another user. Reload the page and try again.',
      ),
    ).toBeVisible();

    await user.click(inForm.getByRole('button', { name: 'Save order' }));
    await waitFor(() => expect(screen.queryByRole('form')).toBeNull());
    const patches = sent.filter((request) => request.method === 'PATCH');
    expect(patches).toHaveLength(2);
    expect(bodyOf(patches[1])).toEqual({
      customer_id: 'c-amina',
      status: 'confirmed',
      payment_status: 'unpaid',
      fulfillment_status: 'unfulfilled',
      delivery_address: 'Kilimani, Nairobi',
      internal_note: 'Customer asked for evening delivery',
      assigned_membership_id: null,
      discount_total: '0.00',
      shipping_total: '0.00',
      items: [
        {
          product_id: 'p-kikoi',
          product_name: 'Kikoi throw',
          sku: 'KIK-01',
          quantity: 3,
          unit_price: '2500.00',
        },
      ],
      expected_version: 3,
    });
    // The screen shows the service's answer.
    expect(await screen.findByRole('heading', { name: 'Line items (1)' })).toBeVisible();
  });

  it.each<[string, string[], string[], string[]]>([
    // who, fields shown, fields absent, order statuses offered
    [
      'the owner',
      OWNER,
      ['Assigned agent', 'Payment', 'Fulfillment'],
      ['draft', 'confirmed', 'processing', 'completed', 'cancelled'],
    ],
    ['an agent', AGENT, ['Fulfillment'], ['draft', 'confirmed', 'processing', 'completed']],
  ])('%s gets the controls their keys allow', async (_, permissions, shown, statuses) => {
    const { sent } = service();
    const { user } = renderWith(permissions, '/app/orders');
    await user.click(await screen.findByRole('button', { name: 'Create order' }));
    const inForm = within(await screen.findByRole('form', { name: 'Create order' }));
    expect(
      ['Assigned agent', 'Payment', 'Fulfillment'].filter(
        (label) => inForm.queryByLabelText(label) !== null,
      ),
    ).toEqual(shown);
    expect(
      within(inForm.getByLabelText('Order status'))
        .getAllByRole('option')
        .map((option) => option.textContent),
    ).toEqual(statuses);
    // Nothing is sent without a customer; Escape closes the form.
    await user.click(inForm.getByRole('button', { name: 'Save order' }));
    expect(inForm.getByText('Select a customer.')).toBeVisible();
    await user.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByRole('form')).toBeNull());
    expect(sent.filter((request) => request.method === 'POST')).toEqual([]);
  });
});
