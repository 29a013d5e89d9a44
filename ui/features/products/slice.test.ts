import { sessionFromMe } from '@/core/session';
import { resetToSignedOut } from '@/core/store-kit';
import { useAppStore } from '@/app/store';
import { wanjiru } from '@/test/auth-fixtures';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes, unreachable, type RouteAnswer } from '@/test/routes-fake';
import { productPageWire, productWire, variantWire } from '@/test/wire/products';

const store = () => useAppStore.getState();
const ids = (products: readonly { id: string }[]) => products.map((product) => product.id);

const STALE = 'This record was modified by another user. Reload the page and try again.';

const withVariants = productWire('p1', {
  stock_quantity: 9,
  variants: [
    variantWire('v1', { stock_quantity: 4, version: 2 }),
    variantWire('v2', { stock_quantity: 5, version: 6 }),
  ],
});

/**
 * Signed in with the list (p1, p2) held; the audit log is open, so changes read it again. The
 * list answers with `rows`, which a test changes as the service would.
 */
async function held(extra: Record<string, RouteAnswer> = {}) {
  const rows = [withVariants, productWire('p2', { stock_quantity: 12 })];
  const fake = fakeFetch(
    routes({
      'GET /api/v1/products': () => json(productPageWire(rows)),
      'GET /api/v1/audit': () => json([]),
      'GET /api/v1/catalogues': () => json({ items: [], total: 0 }),
      ...extra,
    }),
  );
  useAppStore.setState({ session: sessionFromMe(wanjiru), auditState: 'success' });
  await store().loadProducts();
  fake.sent.length = 0;
  return { ...fake, rows };
}

describe('the product list', () => {
  it('keeps the selected product held when a load brings another page', async () => {
    await held({ 'GET /api/v1/products/p9': () => json(productWire('p9')) });
    await store().selectProduct('p9');
    expect(ids(store().products)).toEqual(['p1', 'p2', 'p9']);
    await store().setProductPage(2);
    expect(ids(store().products)).toEqual(['p1', 'p2', 'p9']);
    expect(ids(store().visibleProducts)).toEqual(['p1', 'p2']);
  });

  it('sign-out forgets the products and keeps the filters with their page', async () => {
    await held();
    await store().applyProductFilters({ availability: 'inactive', page: 3 });
    resetToSignedOut();
    expect(store()).toMatchObject({ products: [], visibleProducts: [], productTotal: 0 });
    expect(store().productFilters).toMatchObject({ availability: 'inactive', page: 3 });
  });

  it.each([
    ['gone', ['p1', 'p2'], () => json({ detail: 'Not Found' }, 404)],
    ['unreachable', ['p1', 'p2', 'p3'], unreachable],
  ])('a read of one that is %s leaves %j held', async (_, kept, answer) => {
    await held({ 'GET /api/v1/products/p3': () => json(productWire('p3')) });
    await store().selectProduct('p3');
    fakeFetch(routes({ 'GET /api/v1/products/p3': answer }));
    await store().selectProduct('p3');
    expect(ids(store().products)).toEqual(kept);
  });
});

describe('setting the stock', () => {
  it('sends the difference against the stock shown, holds the answer and reads the rest again', async () => {
    const { sent, rows } = await held({
      'POST /api/v1/products/p2/stock': () => {
        rows[1] = productWire('p2', { stock_quantity: 5 });
        return json(rows[1]);
      },
    });
    const outcome = await store().updateProductStock('p2', { stock: 5, shown: 12 });
    expect(outcome).toEqual({ ok: true });
    expect(bodyOf(sent[0])).toEqual({
      quantity_delta: -7,
      reason: 'manual adjustment',
      expected_stock_quantity: 12,
    });
    expect(store().products.find((product) => product.id === 'p2')?.stock).toBe(5);
    expect(store().toast?.title).toBe('Stock updated');
    expect(calls(sent)).toEqual(
      expect.arrayContaining(['GET /api/v1/products?page=1&page_size=8', 'GET /api/v1/audit']),
    );
  });

  it('refused as stale, tells why, changes nothing held and reads the product again', async () => {
    const { sent } = await held({
      'POST /api/v1/products/p1/stock': () => json({ detail: STALE }, 409, 'Conflict'),
      'GET /api/v1/products/p1': () =>
        json({
          ...withVariants,
          variants: [variantWire('v1', { stock_quantity: 6, version: 3 }), variantWire('v2')],
        }),
    });
    const outcome = await store().updateProductStock('p1', {
      stock: 10,
      shown: 4,
      variantId: 'v1',
    });
    expect(outcome).toEqual({ ok: false, message: STALE });
    expect(store().toast).toMatchObject({ tone: 'error', title: 'Stock update failed' });
    expect(calls(sent)).toEqual(['POST /api/v1/products/p1/stock', 'GET /api/v1/products/p1']);
    // What the screen now shows is what the service holds, so the next save is made against it.
    expect(store().products[0]?.variants[0]?.stock).toBe(6);
  });
});

describe('changing a product', () => {
  it.each([
    [[{ variantId: 'v1', price: 1600 }], '1 variant updated'],
    [
      [
        { variantId: 'v1', price: 1600 },
        { variantId: 'v2', stock: 8 },
      ],
      '2 variants updated',
    ],
  ])('a bulk update of %j sends held versions and toasts "%s"', async (changes, toast) => {
    const { sent } = await held({
      'POST /api/v1/products/p1/variants/bulk-update': () =>
        json({ ...withVariants, name: 'Answered' }),
    });
    await store().bulkUpdateVariantPrices('p1', changes);
    expect(bodyOf(sent[0])).toEqual({
      items: changes.map((change) => ({
        variant_id: change.variantId,
        ...('price' in change ? { unit_price: '1600.00' } : {}),
        ...('stock' in change ? { stock_quantity: 8 } : {}),
        expected_version: change.variantId === 'v1' ? 2 : 6,
      })),
    });
    expect(store().toast?.title).toBe(toast);
    expect(store().products[0]?.name).toBe('Answered');
    // The answer is held as it is; the list is not read again.
    expect(calls(sent)).not.toContain('GET /api/v1/products?page=1&page_size=8');
  });

  it('a bulk update with no changes sends nothing; a refused one is shown and passed on', async () => {
    const { sent } = await held({
      'POST /api/v1/products/p1/variants/bulk-update': () =>
        json({ detail: STALE }, 409, 'Conflict'),
    });
    await store().bulkUpdateVariantPrices('p1', []);
    expect(sent).toEqual([]);
    await expect(
      store().bulkUpdateVariantPrices('p1', [{ variantId: 'v1', price: 1 }]),
    ).rejects.toMatchObject({ status: 409 });
    expect(store().toast).toMatchObject({ title: 'Bulk variant update failed', body: STALE });
  });

  it.each([
    { status: 204, done: true, title: 'Product deleted', kept: ['p2'] },
    { status: 403, done: false, title: 'Delete failed', kept: ['p1', 'p2'] },
  ])('a delete answered $status resolves $done', async ({ status, done, title, kept }) => {
    const { rows } = await held({
      'DELETE /api/v1/products/p1': () => {
        if (status !== 204) return json({ detail: 'Forbidden' }, status);
        rows.shift();
        return new Response(null, { status });
      },
    });
    await expect(store().deleteProduct('p1')).resolves.toBe(done);
    expect(store().toast?.title).toBe(title);
    expect(ids(store().products)).toEqual(kept);
  });

  it('a create holds the answer, selects it and reads the catalogues again', async () => {
    const { sent } = await held({
      'POST /api/v1/products': () => json(productWire('p7'), 201),
    });
    const product = await store().createProduct({
      name: 'Rug',
      sku: 'RUG',
      description: '',
      category: 'General',
      price: 100,
      stock: 1,
      availability: 'active',
      variants: [],
      catalogueIds: ['c1'],
    });
    expect(product.id).toBe('p7');
    expect(store().selectedProductId).toBe('p7');
    expect(store().toast?.title).toBe('Product created');
    expect(calls(sent)).toContain('GET /api/v1/catalogues');
  });
});
