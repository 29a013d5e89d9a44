import {
  catalogueChangesBody,
  catalogueCreateBody,
  catalogueEmptyReason,
  catalogueFormValuesOf,
  catalogueFromWire,
  catalogueListQuery,
  catalogueRowFromWire,
  heldProductFromWire,
  memberRows,
  moveProduct,
  productCountText,
  statusBadgeKey,
  toggleProduct,
} from '@/features/catalogues/mappers';
import type { HeldProduct } from '@/features/catalogues/types';
import { catalogueProductWire, catalogueRowWire, catalogueWire } from '@/test/wire/catalogues';

describe('catalogue mapping', () => {
  it('a list row carries its members in order, its version and its own creation time', () => {
    expect(
      catalogueRowFromWire(
        catalogueRowWire('k1', { description: null, product_ids: ['p3', 'p1'], version: 4 }),
      ),
    ).toEqual({
      id: 'k1',
      name: 'Catalogue k1',
      description: '',
      productIds: ['p3', 'p1'],
      status: 'active',
      version: 4,
      createdAt: '2026-01-02T08:00:00Z',
      updatedAt: '2026-01-05T08:00:00Z',
    });
    // A row without ids or creation time: none, and the update time.
    expect(
      catalogueRowFromWire(catalogueRowWire('k2', { product_ids: null, created_at: null })),
    ).toMatchObject({ productIds: [], createdAt: '2026-01-05T08:00:00Z' });
  });

  it.each([
    ['product_ids', ['p2', 'p1'], ['p2', 'p1']],
    ['the members when product_ids is absent', undefined, ['p1', 'p2']],
  ])('a whole catalogue orders its members by %s', (_, productIds, expected) => {
    const wire = catalogueWire('k1', [
      catalogueProductWire('p1', 'Sofa'),
      catalogueProductWire('p2', 'Rug'),
    ]);
    if (productIds) wire.product_ids = productIds;
    else delete wire.product_ids;
    expect(catalogueFromWire(wire).productIds).toEqual(expected);
  });

  it.each([
    [{}, { sku: 'SKU-p1', price: 1500, stock: 12, imagePlaceholder: '🛋️', currency: 'KES' }],
    [{ unit_price: '1499.99' }, { price: 1499.99 }],
    [
      { sku: null, unit_price: null, stock_quantity: null, image_placeholder: null, currency: '' },
      { sku: '', price: Number.NaN, stock: 0, imagePlaceholder: '', currency: 'KES' },
    ],
  ])('a member %j reads as %j', (change, expected) => {
    expect(heldProductFromWire(catalogueProductWire('p1', 'Sofa', change))).toMatchObject(expected);
  });

  it.each([
    ['active', 'active'],
    ['draft', 'draft'],
    ['archived', 'archived'],
    ['published', 'neutral'],
  ])('status %s shows as the %s badge', (status, key) => {
    expect(statusBadgeKey(status)).toBe(key);
  });
});

describe('catalogue list', () => {
  it.each([
    [{ search: '', status: 'all' }, ''],
    [{ search: '', status: 'draft' }, 'status=draft'],
    [{ search: '  living room ', status: 'all' }, 'search=living+room'],
    [{ search: 'rugs', status: 'archived' }, 'search=rugs&status=archived'],
  ])('filters %j ask for "%s"', (filters, query) => {
    expect(catalogueListQuery(filters).toString()).toBe(query);
  });

  it.each([
    [false, 'sofa', 'draft', 'permission_denied'],
    [true, 'sofa', 'draft', 'no_search_match'],
    [true, ' ', 'draft', 'no_filter_match'],
    [true, '', 'all', 'no_records'],
  ] as const)(
    'may view %s, search "%s", status %s: empty because %s',
    (view, search, status, reason) => {
      expect(catalogueEmptyReason(view, { search, status })).toBe(reason);
    },
  );

  it.each([
    [[], '—'],
    [['p1'], '1 product'],
    [['p1', 'p2'], '2 products'],
  ])('products %j read "%s"', (ids, text) => {
    expect(productCountText(ids)).toBe(text);
  });
});

describe('catalogue order', () => {
  const ids = ['p1', 'p2', 'p3'];
  it.each([
    ['the second up', 'p2', -1, ['p2', 'p1', 'p3']],
    ['the second down', 'p2', 1, ['p1', 'p3', 'p2']],
    ['the first up', 'p1', -1, null],
    ['the last down', 'p3', 1, null],
    ['a product that is not a member', 'p9', 1, null],
  ] as const)('moving %s gives %j', (_, id, step, expected) => {
    expect(moveProduct(ids, id, step)).toEqual(expected);
  });

  it('moves count every member id, also one without a held product', () => {
    const held = (id: string): HeldProduct => ({
      id,
      name: id,
      sku: '',
      price: 0,
      currency: 'KES',
      stock: 0,
      imagePlaceholder: '',
    });
    const order = ['p1', 'gone', 'p3'];
    // One row fewer than ids; moving p3 up passes the unshown id, not p1.
    expect(memberRows(order, [held('p3'), held('p1')]).map((row) => row.id)).toEqual(['p1', 'p3']);
    expect(moveProduct(order, 'p3', -1)).toEqual(['p1', 'p3', 'gone']);
  });
});

describe('catalogue form', () => {
  it('checking appends, unchecking keeps the others in order', () => {
    let chosen = toggleProduct(['p2', 'p1'], 'p3', true);
    expect(chosen).toEqual(['p2', 'p1', 'p3']);
    chosen = toggleProduct(chosen, 'p2', false);
    expect(chosen).toEqual(['p1', 'p3']);
    expect(toggleProduct(chosen, 'p1', true)).toEqual(['p3', 'p1']);
  });

  it('sends everything it shows: the chosen products on create, the whole membership on edit', () => {
    const values = {
      name: ' Living Room Essentials ',
      description: ' Sofas and rugs\nfor the season ',
      status: 'draft' as const,
      productIds: ['p2', 'p1'],
    };
    expect(catalogueCreateBody(values)).toEqual({
      name: 'Living Room Essentials',
      description: 'Sofas and rugs\nfor the season',
      status: 'draft',
      product_ids: ['p2', 'p1'],
    });
    const held = catalogueRowFromWire(catalogueRowWire('k1', { version: 7, status: 'archived' }));
    expect(catalogueFormValuesOf(held)).toMatchObject({ status: 'archived', productIds: [] });
    expect(catalogueChangesBody(held, { ...values, productIds: [] })).toEqual({
      name: 'Living Room Essentials',
      description: 'Sofas and rugs\nfor the season',
      status: 'draft',
      product_ids: [],
      expected_version: 7,
    });
  });
});
