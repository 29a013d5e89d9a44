import {
  parseVariantEntry,
  priceText,
  productChangesBody,
  productCreateBody,
  productFromWire,
  productListQuery,
  readStockEntry,
  stockChangeBody,
  stockLevel,
  variantBulkBody,
} from '@/features/products/mappers';
import { initialProductFilters } from '@/features/products/slice';
import type { Availability, ProductFormValues } from '@/features/products/types';
import { productWire, variantWire } from '@/test/wire/products';

describe('a product from the wire', () => {
  it.each([
    ['1499.00', 1499],
    ['1499.5', 1499.5],
    ['0.10', 0.1],
    [2500, 2500],
  ])('reads the price %j as %d, exactly', (unitPrice, price) => {
    expect(productFromWire(productWire('p1', { unit_price: unitPrice })).price).toBe(price);
  });

  it('gives a product without a price a non-number, and a variant without one 0', () => {
    const product = productFromWire(
      productWire('p1', {
        unit_price: null,
        variants: [variantWire('v1', { unit_price: null, stock_quantity: null, sku: null })],
      }),
    );
    expect(product.price).toBeNaN();
    expect(product.variants).toEqual([
      { id: 'v1', name: 'Variant v1', sku: '', price: 0, stock: 0, version: 1 },
    ]);
  });

  it.each<[string | null | undefined, Availability]>([
    ['active', 'active'],
    ['inactive', 'inactive'],
    ['out_of_stock', 'out_of_stock'],
    ['archived', 'active'],
    [null, 'active'],
    [undefined, 'active'],
  ])('reads the availability %j as %s', (availability, expected) => {
    expect(productFromWire(productWire('p1', { availability })).availability).toBe(expected);
  });

  it('fills what the service left out: empty texts, no variants, no membership', () => {
    const product = productFromWire(
      productWire('p1', {
        sku: null,
        description: null,
        category: null,
        image_placeholder: null,
        variants: null,
        catalogue_ids: undefined,
        version: 4,
      }),
    );
    expect(product).toMatchObject({
      sku: '',
      description: '',
      category: '',
      imagePlaceholder: '',
      variants: [],
      catalogueIds: [],
      version: 4,
      currency: 'KES',
    });
  });
});

describe('the list query', () => {
  it.each([
    [{}, 'page=1&page_size=8'],
    [{ availability: 'inactive' }, 'availability=inactive&page=1&page_size=8'],
    [{ search: 'sofa', availability: 'all', page: 3 }, 'search=sofa&page=3&page_size=8'],
    [
      { search: 'rug & lamp', availability: 'out_of_stock', category: 'beds', stock: 'low' },
      'search=rug+%26+lamp&availability=out_of_stock&page=1&page_size=8',
    ],
  ])('%j → %s', (changes, query) => {
    expect(productListQuery({ ...initialProductFilters(), ...changes }).toString()).toBe(query);
  });
});

describe('the variant entry', () => {
  const form = { sku: 'SHIRT', price: 1200, count: 0 };
  it.each([
    ['Blue|BL-1|250|4', { name: 'Blue', sku: 'BL-1', price: 250, stock: 4 }],
    ['Red', { name: 'Red', sku: 'SHIRT-VAR-1', price: 1200, stock: 0 }],
    [' Green | | 0 | x ', { name: 'Green', sku: 'SHIRT-VAR-1', price: 1200, stock: 0 }],
    ['Grey|GR|99.999|2.5', { name: 'Grey', sku: 'GR', price: 1200, stock: 0 }],
    ['Teal|TL|-5|-1', { name: 'Teal', sku: 'TL', price: 1200, stock: 0 }],
  ])('"%s" adds %j', (entry, variant) => {
    expect(parseVariantEntry(entry, form)).toEqual(variant);
  });

  it('numbers the made-up SKU after the variants already there', () => {
    expect(parseVariantEntry('Red', { ...form, count: 2 })?.sku).toBe('SHIRT-VAR-3');
  });

  it.each(['', '   ', '|BL-1|250|4'])('"%s" adds nothing', (entry) => {
    expect(parseVariantEntry(entry, form)).toBeNull();
  });
});

describe('stock', () => {
  it.each<[number, Availability, 'out' | 'low' | 'ok']>([
    [0, 'active', 'ok'],
    [1, 'active', 'low'],
    [10, 'active', 'low'],
    [11, 'active', 'ok'],
    [5, 'out_of_stock', 'out'],
    [40, 'out_of_stock', 'out'],
    [3, 'inactive', 'low'],
  ])('%i units, %s, reads %s', (stock, availability, level) => {
    expect(stockLevel({ stock, availability })).toBe(level);
  });

  it.each([
    ['12', 12],
    [' 0 ', 0],
    ['-3', 'Enter a valid non-negative number.'],
    ['', 'Enter a valid non-negative number.'],
    ['abc', 'Enter a valid non-negative number.'],
    ['2.5', 'Stock is counted in whole units.'],
  ])('the dialog entry "%s" reads %j', (entry, read) => {
    expect(readStockEntry(entry)).toBe(read);
  });

  it.each([
    [
      { stock: 5, shown: 12 },
      { quantity_delta: -7, expected_stock_quantity: 12 },
    ],
    [
      { stock: 12, shown: 12 },
      { quantity_delta: 0, expected_stock_quantity: 12 },
    ],
    [
      { stock: 9, shown: 4, variantId: 'v2' },
      { quantity_delta: 5, variant_id: 'v2', expected_stock_quantity: 4 },
    ],
  ])('setting %j sends the difference against the stock shown', (request, body) => {
    expect(stockChangeBody(request)).toEqual({ reason: 'manual adjustment', ...body });
  });
});

describe('request bodies', () => {
  const values: ProductFormValues = {
    name: ' Linen sofa ',
    sku: 'SOFA-LIN',
    description: 'Three seats',
    category: 'Living room',
    price: 1000.1,
    stock: 7,
    availability: 'inactive',
    variants: [],
    catalogueIds: ['c1', 'c2'],
  };
  const variants = [
    { id: 'v1', name: 'Grey', sku: 'SOFA-GR', price: 1499.5, stock: 2 },
    { name: 'Blue', sku: '', price: 1500, stock: 0 },
  ];

  it('creates with everything the form shows', () => {
    expect(productCreateBody(values)).toEqual({
      name: 'Linen sofa',
      unit_price: '1000.10',
      currency: 'KES',
      track_inventory: true,
      stock_quantity: 7,
      sku: 'SOFA-LIN',
      description: 'Three seats',
      category: 'Living room',
      availability: 'inactive',
      variants: [],
      catalogue_ids: ['c1', 'c2'],
    });
  });

  it('creates with variants, whose sum is the stock, leaving empty texts out', () => {
    const body = productCreateBody({
      ...values,
      sku: '',
      description: ' ',
      variants: variants.map(({ id: _id, ...rest }) => rest),
    });
    expect(body).not.toHaveProperty('sku');
    expect(body).not.toHaveProperty('description');
    expect(body.stock_quantity).toBe(0);
    expect(body.variants).toEqual([
      { name: 'Grey', sku: 'SOFA-GR', unit_price: '1499.50', stock_quantity: 2 },
      { name: 'Blue', unit_price: '1500.00', stock_quantity: 0 },
    ]);
  });

  it('edits with everything the form shows, against the version shown', () => {
    expect(productChangesBody({ version: 3 }, values)).toEqual({
      name: 'Linen sofa',
      sku: 'SOFA-LIN',
      description: 'Three seats',
      category: 'Living room',
      unit_price: '1000.10',
      availability: 'inactive',
      stock_quantity: 7,
      variants: [],
      catalogue_ids: ['c1', 'c2'],
      expected_version: 3,
    });
  });

  it('edits the variants as the whole list with their ids, and sends no stock of its own', () => {
    const body = productChangesBody({ version: 3 }, { ...values, variants });
    expect(body).not.toHaveProperty('stock_quantity');
    expect(body.variants).toEqual([
      { id: 'v1', name: 'Grey', sku: 'SOFA-GR', unit_price: '1499.50', stock_quantity: 2 },
      { name: 'Blue', unit_price: '1500.00', stock_quantity: 0 },
    ]);
  });

  it('bulk-updates each change with its held version and only what changed', () => {
    expect(
      variantBulkBody(
        [
          { variantId: 'v1', price: 0.3 },
          { variantId: 'v2', stock: 4 },
          { variantId: 'v3', price: 10, stock: 0 },
        ],
        [
          { id: 'v1', version: 2 },
          { id: 'v2', version: 7 },
        ],
      ),
    ).toEqual({
      items: [
        { variant_id: 'v1', unit_price: '0.30', expected_version: 2 },
        { variant_id: 'v2', stock_quantity: 4, expected_version: 7 },
        { variant_id: 'v3', unit_price: '10.00', stock_quantity: 0 },
      ],
    });
  });

  it.each([
    [0.1 + 0.2, '0.30'],
    [1499, '1499.00'],
    [19.99, '19.99'],
    [1e7 + 0.05, '10000000.05'],
  ])('writes the price %d as "%s"', (price, text) => {
    expect(priceText(price)).toBe(text);
  });
});
