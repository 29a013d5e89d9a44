import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAppStore } from '@/app/store';
import { orderFromWire } from '@/features/orders/mappers';
import { renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { orderItemWire, orderWire } from '@/test/wire/orders';
import {
  movementPageWire,
  movementWire,
  productPageWire,
  productWire,
  variantWire,
} from '@/test/wire/products';
import '@/features/products/product-list-screen';
import '@/features/products/product-detail-screen';

const OWNER = [
  'products.view',
  'products.edit',
  'products.update_stock',
  'products.archive',
  'products.delete',
];

const STALE = 'This record was modified by another user. Reload the page and try again.';

const sofa = productWire('p1', {
  name: 'Linen sofa',
  sku: 'SOFA-LIN',
  category: 'living room',
  description: 'Three seats, washable covers.',
  stock_quantity: 9,
  version: 4,
  catalogue_ids: ['c1'],
  variants: [
    variantWire('v1', { name: 'Grey', sku: 'SOFA-GR', stock_quantity: 4, version: 2 }),
    variantWire('v2', { name: 'Blue', sku: null, stock_quantity: 5, unit_price: '1650.50' }),
  ],
});

function service(product = sofa, extra: Record<string, RouteAnswer> = {}) {
  return fakeFetch(
    routes({
      'GET /api/v1/products/p1': () => json(product),
      'GET /api/v1/products': () => json(productPageWire([product])),
      'GET /api/v1/products/p1/stock-movements': () =>
        json(
          movementPageWire([
            movementWire('m2', {
              quantity_delta: -2,
              stock_before: 6,
              stock_after: 4,
              variant_id: 'v1',
              variant_name: 'Grey',
              reason: 'damaged in transit',
            }),
            movementWire('m1'),
          ]),
        ),
      'GET /api/v1/catalogues': () =>
        json({
          items: [
            { id: 'c1', name: 'Living Room Essentials', description: 'Sofas', status: 'active' },
            { id: 'c2', name: 'Bedroom Calm', description: '', status: 'draft' },
          ],
          total: 2,
        }),
      ...extra,
    }),
  );
}

const render = (permissions = OWNER, path = '/app/products/p1') => {
  signInAs(permissions);
  return { router: renderAt(path), user: userEvent.setup() };
};

describe('product detail', () => {
  it('shows the product, its membership, variants and stock history', async () => {
    service();
    render();
    expect(await screen.findByRole('heading', { name: 'Linen sofa', level: 1 })).toBeVisible();
    expect(screen.getByText('SOFA-LIN · living room')).toBeVisible();
    const summary = screen.getByRole('complementary', { name: 'Product summary' });
    expect(summary).toHaveTextContent('9 low');
    expect(summary).toHaveTextContent('Living room');
    expect(await screen.findByRole('link', { name: /Living Room Essentials/ })).toHaveAttribute(
      'href',
      '/app/catalogues/c1',
    );
    expect(screen.queryByText('Bedroom Calm')).toBeNull();

    expect(screen.getByRole('heading', { name: 'Variants (2)' })).toBeVisible();
    const variants = screen.getByRole('table', { name: 'Variants' });
    expect(within(variants).getByText('SOFA-GR')).toBeVisible();
    expect(within(variants).getByText(/1,650\.50/)).toBeVisible();
    expect(screen.getByRole('button', { name: 'Bulk edit prices' })).toBeVisible();

    const history = await screen.findByRole('table', { name: 'Stock history' });
    const [, newest, oldest] = within(history).getAllByRole('row');
    expect(newest).toHaveTextContent('−2');
    expect(newest).toHaveTextContent('6 → 4');
    expect(newest).toHaveTextContent('Grey');
    expect(newest).toHaveTextContent('damaged in transit');
    expect(newest).toHaveTextContent('Wanjiru Kamau');
    expect(oldest).toHaveTextContent('+3');
    expect(oldest).toHaveTextContent('22 → 25');
  });

  it.each([
    ['one variant', { variants: [variantWire('v1')] }, OWNER],
    ['no edit key', {}, ['products.view']],
  ])('with %s there is no "Bulk edit prices"', async (_, changes, permissions) => {
    service({ ...sofa, ...changes });
    render(permissions);
    await screen.findByRole('heading', { name: 'Linen sofa', level: 1 });
    expect(screen.queryByRole('button', { name: 'Bulk edit prices' })).toBeNull();
  });

  it.each([
    [3, 3, ''],
    [8, 8, ''],
    [11, 8, '+3 more orders'],
  ])('with %i related orders held shows %i, then "%s"', async (count, shown, more) => {
    service();
    useAppStore.setState({
      orders: [
        ...Array.from({ length: count }, (_, index) =>
          orderFromWire(
            orderWire(`o${index + 1}`, {
              items: [orderItemWire(`l${index}`, { product_id: 'p1' })],
            }),
          ),
        ),
        orderFromWire(orderWire('o99', { items: [orderItemWire('x', { product_id: 'p2' })] })),
      ],
    });
    render();
    const list = await screen.findByRole('list', { name: 'Related orders' });
    expect(within(list).getAllByRole('link')).toHaveLength(shown);
    expect(within(list).getAllByRole('link')[0]).toHaveAttribute('href', '/app/orders/o1');
    if (more) expect(within(list).getByText(more)).toBeVisible();
    else expect(within(list).queryByText(/more orders/)).toBeNull();
  });

  it('a stale stock save keeps the dialog open with the reason and shows the stored stock', async () => {
    let stored = sofa;
    const { sent } = service(sofa, {
      'GET /api/v1/products/p1': () => json(stored),
      'POST /api/v1/products/p1/stock': () => json({ detail: STALE }, 409, 'Conflict'),
    });
    const { user } = render();
    await screen.findByRole('heading', { name: 'Linen sofa', level: 1 });
    await user.click(screen.getByRole('button', { name: 'Update stock' }));
    const dialog = await screen.findByRole('dialog', { name: 'Update stock — Linen sofa' });
    await user.selectOptions(within(dialog).getByLabelText(/Variant/), 'Grey');
    const entry = within(dialog).getByLabelText(/Stock quantity/);
    await user.clear(entry);
    await user.type(entry, '10');
    // Meanwhile somebody else sold two of the grey ones.
    stored = {
      ...sofa,
      stock_quantity: 7,
      variants: [
        variantWire('v1', { name: 'Grey', stock_quantity: 2, version: 3 }),
        sofa.variants![1]!,
      ],
    };
    await user.click(within(dialog).getByRole('button', { name: 'Save stock' }));

    expect(await within(dialog).findByText(STALE)).toBeVisible();
    expect(screen.getByRole('dialog', { name: 'Update stock — Linen sofa' })).toBeVisible();
    expect(bodyOf(sent.find((request) => request.method === 'POST'))).toMatchObject({
      quantity_delta: 6,
      variant_id: 'v1',
      expected_stock_quantity: 4,
    });
    await waitFor(() => expect(dialog).toHaveTextContent('Current stock: 2 units.'));
    expect(entry).toHaveValue(10);
  });

  it('edits with everything the form shows: variants with their ids, membership, version', async () => {
    const { sent } = service(sofa, {
      'PATCH /api/v1/products/p1': () => json({ ...sofa, version: 5 }),
    });
    const { user } = render();
    await screen.findByRole('heading', { name: 'Linen sofa', level: 1 });
    await user.click(screen.getByRole('button', { name: 'Edit' }));
    const form = await screen.findByRole('dialog', { name: 'Edit Linen sofa' });
    expect(within(form).getByLabelText('Stock')).toHaveValue(9);
    expect(within(form).getByLabelText('Stock')).toHaveAttribute('readonly');
    await user.click(await within(form).findByRole('checkbox', { name: 'Bedroom Calm' }));
    await user.click(within(form).getByRole('checkbox', { name: 'Living Room Essentials' }));
    await user.click(within(form).getByRole('button', { name: 'Remove variant Blue' }));
    await user.type(within(form).getByLabelText('Variant entry'), 'Sand|SOFA-SD|1700|2{Enter}');
    await user.click(within(form).getByRole('button', { name: 'Save product' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    expect(bodyOf(sent.find((request) => request.method === 'PATCH'))).toEqual({
      name: 'Linen sofa',
      sku: 'SOFA-LIN',
      description: 'Three seats, washable covers.',
      category: 'living room',
      unit_price: '1500.00',
      availability: 'active',
      variants: [
        { id: 'v1', name: 'Grey', sku: 'SOFA-GR', unit_price: '1500.00', stock_quantity: 4 },
        { name: 'Sand', sku: 'SOFA-SD', unit_price: '1700.00', stock_quantity: 2 },
      ],
      catalogue_ids: ['c2'],
      expected_version: 4,
    });
  });

  it.each([
    { status: 403, leaves: false },
    { status: 204, leaves: true },
  ])('a delete answered $status leaves the screen: $leaves', async ({ status, leaves }) => {
    const { sent } = service(sofa, {
      'DELETE /api/v1/products/p1': () =>
        status === 204 ? new Response(null, { status }) : json({ detail: 'Forbidden' }, status),
    });
    const { router, user } = render();
    await screen.findByRole('heading', { name: 'Linen sofa', level: 1 });
    await user.click(screen.getByRole('button', { name: 'Delete' }));
    const confirm = await screen.findByRole('dialog', { name: 'Delete product' });
    expect(confirm).toHaveTextContent(
      'Delete Linen sofa? Historical order references are preserved, but the product will be removed from active catalogues.',
    );
    await user.click(within(confirm).getByRole('button', { name: 'Delete product' }));
    await waitFor(() => expect(calls(sent)).toContain('DELETE /api/v1/products/p1'));
    await waitFor(() =>
      expect(screen.queryByRole('dialog', { name: 'Delete product' })).toBeNull(),
    );
    expect(router.state.location.pathname).toBe(leaves ? '/app/products' : '/app/products/p1');
  });

  it('a product the service does not have is not found', async () => {
    service(sofa, { 'GET /api/v1/products/p1': () => json({ detail: 'Not Found' }, 404) });
    render();
    expect(await screen.findByText('Product not found')).toBeVisible();
    expect(screen.getByRole('link', { name: 'Back to products' })).toHaveAttribute(
      'href',
      '/app/products',
    );
  });
});
