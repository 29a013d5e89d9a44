import {
  addProductLine,
  dateRangeOf,
  formTotals,
  listFulfillmentKey,
  listPaymentKey,
  newOrderFormValues,
  orderChangesBody,
  orderCreateBody,
  orderFromWire,
  orderListQuery,
  orderRowFromWire,
  orderStatusChoices,
} from '@/features/orders/mappers';
import { initialOrderFilters } from '@/features/orders/slice';
import type { OrderFilters, OrderFormLine, ProductChoice } from '@/features/orders/types';
import { inTimeZone } from '@/test/clock';
import { orderItemWire, orderRowWire, orderWire } from '@/test/wire/orders';

inTimeZone('Africa/Nairobi');

describe('order mapping', () => {
  it('a list row counts its lines with placeholders and knows only the grand total', () => {
    const order = orderRowFromWire(
      orderRowWire('o1', { item_count: 3, grand_total: '12500.50', assigned_membership_id: null }),
    );
    expect(order.items).toEqual(
      [0, 1, 2].map((index) => ({
        id: `o1-item-${index}`,
        productId: '',
        productName: '',
        sku: '',
        quantity: 0,
        unitPriceMinor: 0,
      })),
    );
    expect(order).toMatchObject({
      itemCount: 3,
      subtotalMinor: 0,
      discountMinor: 0,
      deliveryFeeMinor: 0,
      totalMinor: 1250050,
      deliveryAddress: '',
      notes: [],
      timeline: [],
    });
    expect(order).not.toHaveProperty('assignedAgentId');
  });

  it('a whole order keeps its lines, exact money, notes and timeline', () => {
    const order = orderFromWire(
      orderWire('o1', {
        items: [
          orderItemWire('l1', { product_id: null, sku: null, quantity: 3, unit_price: '0.10' }),
          orderItemWire('l2', { sku: 'RUG-01', unit_price: '0.2' }),
        ],
        subtotal: '0.50',
        discount_total: '0.30',
        shipping_total: '250',
        grand_total: '250.20',
        delivery_address: 'Kilimani, Nairobi',
        assigned_membership_id: 'm-kiprono',
        version: 4,
        notes: [{ id: 'n1', body: 'Paid via M-Pesa', author_user_id: null, created_at: 'T1' }],
        timeline: [{ id: 'e1', title: 'Order created', body: null, created_at: 'T0' }],
      }),
    );
    expect(order.items).toEqual([
      {
        id: 'l1',
        productId: '',
        productName: 'Product l1',
        sku: '',
        quantity: 3,
        unitPriceMinor: 10,
      },
      {
        id: 'l2',
        productId: 'p-l2',
        productName: 'Product l2',
        sku: 'RUG-01',
        quantity: 1,
        unitPriceMinor: 20,
      },
    ]);
    expect(order).toMatchObject({
      subtotalMinor: 50,
      discountMinor: 30,
      deliveryFeeMinor: 25000,
      totalMinor: 25020,
      deliveryAddress: 'Kilimani, Nairobi',
      assignedAgentId: 'm-kiprono',
      version: 4,
      notes: [{ id: 'n1', body: 'Paid via M-Pesa', authorId: '', createdAt: 'T1' }],
      timeline: [{ id: 'e1', title: 'Order created', body: '', createdAt: 'T0' }],
    });
  });

  it('an answer without lines has none', () => {
    const { items, ...wire } = orderWire('o1');
    void items;
    expect(orderFromWire(wire).items).toEqual([]);
  });
});

describe('the list query', () => {
  // A Wednesday afternoon in Nairobi (UTC+3).
  const wednesday = new Date('2026-01-07T12:00:00Z');
  const query = (changes: Partial<OrderFilters>, now = wednesday) =>
    orderListQuery({ ...initialOrderFilters(), ...changes }, now).toString();

  it.each<[string, Partial<OrderFilters>, string]>([
    ['the initial filters', {}, 'page=1&page_size=8&sort=created_desc'],
    [
      'a search and a payment status',
      { search: 'acme', paymentStatus: 'paid' },
      'search=acme&payment_status=paid&page=1&page_size=8&sort=created_desc',
    ],
    [
      'every filter and another sort',
      {
        customerId: 'c-1',
        status: 'completed',
        paymentStatus: 'refunded',
        fulfillmentStatus: 'ready',
        sort: 'total-desc',
        page: 3,
      },
      'customer_id=c-1&status=completed&payment_status=refunded&fulfillment_status=ready&page=3&page_size=8&sort=total_desc',
    ],
    ['the oldest first', { sort: 'oldest' }, 'page=1&page_size=8&sort=created_asc'],
    ['the smallest total first', { sort: 'total-asc' }, 'page=1&page_size=8&sort=total_asc'],
    ['an unknown sort', { sort: 'whatever' }, 'page=1&page_size=8&sort=updated_desc'],
    [
      'today, from local midnight',
      { date: 'today' },
      'page=1&page_size=8&sort=created_desc&created_from=2026-01-06T21%3A00%3A00.000Z&created_to=2026-01-07T21%3A00%3A00.000Z',
    ],
    [
      'this week, from Monday',
      { date: 'week', status: 'draft' },
      'status=draft&page=1&page_size=8&sort=created_desc&created_from=2026-01-04T21%3A00%3A00.000Z&created_to=2026-01-11T21%3A00%3A00.000Z',
    ],
    [
      'this month',
      { date: 'month' },
      'page=1&page_size=8&sort=created_desc&created_from=2025-12-31T21%3A00%3A00.000Z&created_to=2026-01-31T21%3A00%3A00.000Z',
    ],
  ])('%s', (_, changes, expected) => {
    expect(query(changes)).toBe(expected);
  });

  it.each([
    // Sunday still belongs to the week that began on Monday.
    ['2026-01-11T20:59:00Z', '2026-01-04T21:00:00.000Z'],
    // Monday just after local midnight starts the next week.
    ['2026-01-11T21:01:00Z', '2026-01-11T21:00:00.000Z'],
  ])('at %s the week starts at %s', (now, monday) => {
    expect(dateRangeOf('week', new Date(now))?.from.toISOString()).toBe(monday);
  });
});

describe('the order form', () => {
  const line = (id: string, quantity: number, unitPriceMinor: number): OrderFormLine => ({
    id,
    productId: id,
    productName: id,
    sku: '',
    quantity,
    unitPriceMinor,
  });

  it.each([
    ['no lines', [], 0, 0, [0, 0, 0, 0]],
    [
      'two lines',
      [line('a', 2, 150000), line('b', 1, 45050)],
      0,
      30000,
      [345050, 0, 30000, 375050],
    ],
    ['cents that floats would lose', [line('a', 1, 10), line('b', 1, 20)], 0, 0, [30, 0, 0, 30]],
    ['a discount', [line('a', 3, 100000)], 50000, 20000, [300000, 50000, 20000, 270000]],
    [
      'a discount above the subtotal',
      [line('a', 1, 100000)],
      200000,
      50000,
      [100000, 200000, 50000, 0],
    ],
    ['a negative entry counting as none', [line('a', 1, 1000)], -500, -500, [1000, 0, 0, 1000]],
  ])('totals of %s', (_, items, discountMinor, deliveryFeeMinor, expected) => {
    const totals = formTotals({ items, discountMinor, deliveryFeeMinor });
    expect([
      totals.subtotalMinor,
      totals.discountMinor,
      totals.deliveryFeeMinor,
      totals.totalMinor,
    ]).toEqual(expected);
  });

  it('adding a product twice gives one line of two', () => {
    const sofa: ProductChoice = { id: 'p1', name: 'Sofa', sku: 'SOF-1', unitPriceMinor: 4500000 };
    const lamp: ProductChoice = { id: 'p2', name: 'Lamp', sku: '', unitPriceMinor: 350000 };
    const lines = addProductLine(addProductLine(addProductLine([], sofa), lamp), sofa);
    expect(lines).toEqual([
      {
        id: 'line-draft-p1',
        productId: 'p1',
        productName: 'Sofa',
        sku: 'SOF-1',
        quantity: 2,
        unitPriceMinor: 4500000,
      },
      {
        id: 'line-draft-p2',
        productId: 'p2',
        productName: 'Lamp',
        sku: '',
        quantity: 1,
        unitPriceMinor: 350000,
      },
    ]);
  });

  it.each([
    [
      'every right',
      { assign: true, payment: true, fulfillment: true },
      {
        payment_status: 'paid',
        fulfillment_status: 'ready',
        assigned_membership_id: 'm-1',
      },
      { payment_status: 'paid', fulfillment_status: 'ready', assigned_membership_id: 'm-1' },
    ],
    ['no extra rights', { assign: false, payment: false, fulfillment: false }, {}, {}],
  ])(
    'with %s the bodies carry what the form lets the person change',
    (_, grants, created, changed) => {
      const values = {
        ...newOrderFormValues(),
        customerId: 'c-1',
        items: [line('p1', 2, 10), { ...line('x', 1, 2000), productId: '', sku: 'X-1' }],
        discountMinor: 5,
        deliveryFeeMinor: 25000,
        paymentStatus: 'paid' as const,
        fulfillmentStatus: 'ready' as const,
        assignedAgentId: 'm-1',
        deliveryAddress: ' Westlands ',
        note: '  Call before delivery ',
      };
      const shared = {
        customer_id: 'c-1',
        status: 'draft',
        delivery_address: 'Westlands',
        internal_note: 'Call before delivery',
        discount_total: '0.05',
        shipping_total: '250.00',
        items: [
          { product_id: 'p1', product_name: 'p1', quantity: 2, unit_price: '0.10' },
          { product_name: 'x', sku: 'X-1', quantity: 1, unit_price: '20.00' },
        ],
      };
      expect(orderCreateBody(values, grants)).toEqual({ ...shared, currency: 'KES', ...created });
      expect(orderChangesBody({ version: 7 }, values, grants)).toEqual({
        ...shared,
        ...changed,
        expected_version: 7,
      });
      // Unassigning is a change the service must hear of; a blank note is no note.
      expect(
        orderChangesBody({ version: 7 }, { ...values, assignedAgentId: '', note: ' ' }, grants),
      ).not.toHaveProperty('internal_note');
    },
  );
});

describe('display values', () => {
  it('list badges use the keys that give each value its tone', () => {
    expect(
      (['paid', 'unpaid', 'pending', 'failed', 'refunded'] as const).map(listPaymentKey),
    ).toEqual(['success', 'pending', 'waiting', 'failed', 'neutral']);
    expect(
      (['delivered', 'shipped', 'preparing', 'ready', 'unfulfilled', 'cancelled'] as const).map(
        listFulfillmentKey,
      ),
    ).toEqual(['delivered', 'in_progress', 'pending', 'scheduled', 'draft', 'cancelled']);
  });

  it.each([
    [true, undefined, 5],
    [false, undefined, 4],
    [false, 'cancelled' as const, 5],
  ])('may cancel %s, status %s: %i order statuses to choose', (canCancel, current, count) => {
    expect(orderStatusChoices(canCancel, current)).toHaveLength(count);
  });
});
