import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { productPageWire, productWire, variantWire } from '@/test/wire/products';
// Loaded up front, so the routes' lazy screens resolve at once in every test.
import '@/features/products/product-list-screen';
import '@/features/products/product-detail-screen';

const OWNER = [
  'products.view',
  'products.create',
  'products.edit',
  'products.update_stock',
  'products.delete',
];
const VIEWER = ['products.view'];

const rows = [
  productWire('p1', { name: 'Linen sofa', stock_quantity: 10, catalogue_ids: ['c1', 'c2'] }),
  productWire('p2', { name: 'Oak bed', stock_quantity: 11, sku: null, category: '' }),
  productWire('p3', { name: 'Jute rug', stock_quantity: 0, availability: 'inactive' }),
  productWire('p4', {
    name: 'Brass lamp',
    stock_quantity: 40,
    availability: 'out_of_stock',
    catalogue_ids: ['c1'],
  }),
  productWire('p5', {
    name: 'Cotton throw',
    stock_quantity: 9,
    variants: [
      variantWire('v1', { name: 'Grey', stock_quantity: 4 }),
      variantWire('v2', { name: 'Blue', stock_quantity: 5 }),
    ],
  }),
];

function service(total = rows.length, extra: Record<string, RouteAnswer> = {}) {
  return fakeFetch(
    routes({
      'GET /api/v1/products': (_, query) =>
        query.get('search') === 'nothing'
          ? json(productPageWire([], 0))
          : json(productPageWire(rows, total)),
      'GET /api/v1/catalogues': () =>
        json({
          items: [
            { id: 'c1', name: 'Living Room Essentials', description: '', status: 'active' },
            { id: 'c2', name: 'Bedroom Calm', description: '', status: 'draft' },
          ],
          total: 2,
        }),
      ...extra,
    }),
  );
}

const productRequests = (sent: Parameters<typeof calls>[0]) =>
  calls(sent).filter((call) => call.startsWith('GET /api/v1/products'));

const render = (permissions: string[], path = '/app/products') => {
  signInAs(permissions);
  return { router: renderAt(path), user: userEvent.setup() };
};

const rowOf = (name: string) => within(screen.getByText(name).closest('tr') as HTMLElement);

describe('product list', () => {
  it('reads its filters from the address and shows each row with its stock reading', async () => {
    const { sent } = service();
    render(VIEWER, '/app/products?availability=inactive&q=sofa');
    await screen.findByText('Linen sofa');
    expect(productRequests(sent)).toEqual([
      'GET /api/v1/products?search=sofa&availability=inactive&page=1&page_size=8',
    ]);
    expect(screen.getByLabelText('Availability')).toHaveDisplayValue('Inactive');
    expect(screen.getByLabelText('Search products')).toHaveValue('sofa');

    expect(rowOf('Linen sofa').getByText('Low stock')).toBeVisible();
    expect(rowOf('Linen sofa').getByText('2 catalogues')).toBeVisible();
    expect(rowOf('Linen sofa').getByText('SKU-p1')).toBeVisible();
    expect(rowOf('Oak bed').getByText('11 units')).toBeVisible();
    expect(rowOf('Oak bed').getAllByText('—')).toHaveLength(2);
    expect(rowOf('Jute rug').getByText('0 units')).toBeVisible();
    expect(rowOf('Jute rug').getByText('Inactive').closest('[data-tone]')).toHaveAttribute(
      'data-tone',
      'neutral',
    );
    // The stock cell's badge and the availability's.
    expect(rowOf('Brass lamp').getAllByText('Out of stock')).toHaveLength(2);
    expect(rowOf('Brass lamp').queryByText(/units/)).toBeNull();
    expect(rowOf('Brass lamp').getByText('1 catalogue')).toBeVisible();
    expect(rowOf('Linen sofa').getByText(/1,500\.00/)).toBeVisible();
  });

  it.each([
    [1, '1 product'],
    [1234, '1,234 products'],
  ])('counts %i as "%s"', async (total, text) => {
    service(total);
    render(VIEWER);
    expect(await screen.findByText(text)).toBeVisible();
  });

  it('clearing the filters is one change of the address and one reload', async () => {
    const { sent } = service();
    const { router, user } = render(VIEWER, '/app/products?q=nothing&availability=active');
    expect(await screen.findByText('No search results')).toBeVisible();
    const before = productRequests(sent).length;
    await user.click(
      screen.getAllByRole('button', { name: 'Clear all filters' })[0] as HTMLElement,
    );
    await waitFor(() => expect(router.state.location.search).toBe(''));
    expect(await screen.findByText('Linen sofa')).toBeVisible();
    expect(productRequests(sent).slice(before)).toEqual([
      'GET /api/v1/products?page=1&page_size=8',
    ]);
  });

  const ALL = ['View product', 'Edit', 'Update stock', 'Enable', 'Disable', 'Delete'];
  it.each([
    { who: 'an owner', permissions: OWNER, name: 'Jute rug', items: ALL, disabled: ['Disable'] },
    { who: 'an owner', permissions: OWNER, name: 'Linen sofa', items: ALL, disabled: ['Enable'] },
    {
      who: 'a stock keeper',
      permissions: ['products.view', 'products.update_stock'],
      name: 'Linen sofa',
      items: ['View product', 'Update stock', 'Enable', 'Disable'],
      disabled: ['Enable'],
    },
    {
      who: 'a viewer',
      permissions: VIEWER,
      name: 'Linen sofa',
      items: ['View product'],
      disabled: [],
    },
  ])('$who sees the row menu of $name by key', async ({ permissions, name, items, disabled }) => {
    service();
    const { user } = render(permissions);
    await screen.findByText(name);
    await user.click(rowOf(name).getByRole('button', { name: 'Row actions' }));
    const menu = await screen.findByRole('menu');
    const entries = within(menu).getAllByRole('menuitem');
    expect(entries.map((item) => item.textContent)).toEqual(items);
    expect(
      entries.filter((item) => item.hasAttribute('data-disabled')).map((item) => item.textContent),
    ).toEqual(disabled);
  });

  it('the stock dialog refuses a negative entry, then sends the change against the stock shown', async () => {
    const { sent } = service(rows.length, {
      'POST /api/v1/products/p2/stock': () => json(productWire('p2', { stock_quantity: 4 })),
    });
    const { user } = render(OWNER);
    await screen.findByText('Oak bed');
    await user.click(rowOf('Oak bed').getByRole('button', { name: 'Row actions' }));
    await user.click(await screen.findByRole('menuitem', { name: 'Update stock' }));
    const dialog = await screen.findByRole('dialog', { name: 'Update stock — Oak bed' });
    const entry = within(dialog).getByLabelText(/Stock quantity/);
    expect(entry).toHaveValue(11);
    await user.clear(entry);
    await user.type(entry, '-3');
    await user.click(within(dialog).getByRole('button', { name: 'Update stock' }));
    expect(within(dialog).getByText('Enter a valid non-negative number.')).toBeVisible();
    expect(calls(sent).filter((call) => call.startsWith('POST'))).toEqual([]);

    await user.click(within(dialog).getByRole('button', { name: 'Dismiss error' }));
    await user.clear(entry);
    await user.type(entry, '4');
    await user.click(within(dialog).getByRole('button', { name: 'Update stock' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    const post = sent.find((request) => request.method === 'POST');
    expect(bodyOf(post)).toEqual({
      quantity_delta: -7,
      reason: 'manual adjustment',
      expected_stock_quantity: 11,
    });
  });

  it('the stock of a product with variants is set on a chosen variant', async () => {
    const { sent } = service(rows.length, {
      'POST /api/v1/products/p5/stock': () => json(rows[4]),
    });
    const { user } = render(OWNER);
    await screen.findByText('Cotton throw');
    await user.click(rowOf('Cotton throw').getByRole('button', { name: 'Row actions' }));
    await user.click(await screen.findByRole('menuitem', { name: 'Update stock' }));
    const dialog = await screen.findByRole('dialog', { name: 'Update stock — Cotton throw' });
    await user.type(within(dialog).getByLabelText(/Stock quantity/), '3');
    await user.click(within(dialog).getByRole('button', { name: 'Update stock' }));
    expect(within(dialog).getByText('Choose a variant.')).toBeVisible();

    await user.selectOptions(within(dialog).getByLabelText(/Variant/), 'Blue');
    expect(within(dialog).getByLabelText(/Stock quantity/)).toHaveValue(5);
    expect(dialog).toHaveTextContent('Current stock: 5 units.');
    const entry = within(dialog).getByLabelText(/Stock quantity/);
    await user.clear(entry);
    await user.type(entry, '8');
    await user.click(within(dialog).getByRole('button', { name: 'Update stock' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(bodyOf(sent.find((request) => request.method === 'POST'))).toEqual({
      quantity_delta: 3,
      reason: 'manual adjustment',
      variant_id: 'v2',
      expected_stock_quantity: 5,
    });
  });

  it('creates with everything the form shows, then opens the new product', async () => {
    const created = productWire('p9', { name: 'Velvet chair' });
    const { sent } = service(rows.length, {
      'POST /api/v1/products': () => json(created, 201),
      'GET /api/v1/products/p9': () => json(created),
    });
    const { router, user } = render(OWNER);
    await screen.findByText('Linen sofa');
    await user.click(screen.getAllByRole('button', { name: 'Create product' })[0] as HTMLElement);
    const form = await screen.findByRole('dialog', { name: 'Create product' });
    await user.click(within(form).getByRole('button', { name: 'Save product' }));
    expect(within(form).getByText('Enter the product name.')).toBeVisible();
    expect(within(form).getByText('Enter the SKU.')).toBeVisible();

    await user.type(within(form).getByLabelText(/^Name/), 'Velvet chair');
    await user.type(within(form).getByLabelText(/^SKU/), 'CHAIR');
    await user.selectOptions(within(form).getByLabelText('Availability'), 'inactive');
    const price = within(form).getByLabelText('Price');
    await user.clear(price);
    await user.type(price, '12999.50');
    await user.click(await within(form).findByRole('checkbox', { name: 'Bedroom Calm' }));
    const entry = within(form).getByLabelText('Variant entry');
    await user.type(entry, 'Green|CH-GR|13500|3');
    await user.click(within(form).getByRole('button', { name: 'Add variant' }));
    await user.type(entry, 'Rust{Enter}');
    expect(within(form).getByText('CHAIR-VAR-2')).toBeVisible();
    expect(within(form).getByLabelText('Stock')).toHaveValue(3);
    expect(within(form).getByLabelText('Stock')).toHaveAttribute('readonly');
    await user.click(within(form).getByRole('button', { name: 'Save product' }));

    await waitFor(() => expect(router.state.location.pathname).toBe('/app/products/p9'));
    expect(bodyOf(sent.find((request) => request.method === 'POST'))).toEqual({
      name: 'Velvet chair',
      unit_price: '12999.50',
      currency: 'KES',
      track_inventory: true,
      stock_quantity: 0,
      sku: 'CHAIR',
      category: 'General',
      availability: 'inactive',
      variants: [
        { name: 'Green', sku: 'CH-GR', unit_price: '13500.00', stock_quantity: 3 },
        { name: 'Rust', sku: 'CHAIR-VAR-2', unit_price: '12999.50', stock_quantity: 0 },
      ],
      catalogue_ids: ['c2'],
    });
  });

  it('a refused create keeps the form open with the reason', async () => {
    service(rows.length, {
      'POST /api/v1/products': () =>
        json({ detail: 'A product or variant with this SKU already exists.' }, 409, 'Conflict'),
    });
    const { user } = render(OWNER);
    await screen.findByText('Linen sofa');
    await user.click(screen.getAllByRole('button', { name: 'Create product' })[0] as HTMLElement);
    const form = await screen.findByRole('dialog', { name: 'Create product' });
    await user.type(within(form).getByLabelText(/^Name/), 'Sofa');
    await user.type(within(form).getByLabelText(/^SKU/), 'SKU-p1');
    await user.click(within(form).getByRole('button', { name: 'Save product' }));
    expect(
      await within(form).findByText('A product or variant with this SKU already exists.'),
    ).toBeVisible();
    expect(within(form).getByRole('button', { name: 'Save product' })).toBeEnabled();
  });
});
