import { sessionFromMe } from '@/core/session';
import { resetToSignedOut } from '@/core/store-kit';
import { useAppStore } from '@/app/store';
import { wanjiru } from '@/test/auth-fixtures';
import { fakeFetch, json } from '@/test/fetch-fake';
import { fakeCacheHost } from '@/test/native-fake';
import { calls, routes, unreachable, type RouteAnswer } from '@/test/routes-fake';
import { orderPageWire, orderRowWire, orderWire } from '@/test/wire/orders';

afterEach(() => {
  delete window.__CORVEL__;
});

const store = () => useAppStore.getState();
const ids = (orders: readonly { id: string }[]) => orders.map((order) => order.id);

/** Signed in with the list and order o1 held; the audit log is open, so changes read it again. */
async function held(extra: Record<string, RouteAnswer> = {}) {
  const fake = fakeFetch(
    routes({
      'GET /api/v1/orders': () => json(orderPageWire([orderRowWire('o1')], 1)),
      'GET /api/v1/orders/o1': () => json(orderWire('o1')),
      'GET /api/v1/audit': () => json([]),
      'GET /api/v1/customers': () => json({ items: [], total: 0 }),
      ...extra,
    }),
  );
  useAppStore.setState({ session: sessionFromMe(wanjiru), auditState: 'success' });
  await store().loadOrders();
  await store().fetchOrder('o1');
  fake.sent.length = 0;
  return fake;
}

describe('the order list', () => {
  it('offline shows the stored page, marked; a failure with nothing stored is an error', async () => {
    const host = fakeCacheHost();
    let online = true;
    fakeFetch(
      routes({
        'GET /api/v1/orders': () =>
          online ? json(orderPageWire([orderRowWire('o1')], 1)) : unreachable(),
      }),
    );
    await store().loadOrders();
    await vi.waitFor(() => expect(host.entries.size).toBe(1));
    online = false;
    await store().setOrderPaymentFilter('paid');
    expect(store()).toMatchObject({ orderState: 'success', isShowingCachedData: true });
    expect(ids(store().visibleOrders)).toEqual(['o1']);

    delete window.__CORVEL__;
    await store().loadOrders();
    expect(store()).toMatchObject({ orderState: 'error', orderError: 'Failed to load orders' });
    expect(ids(store().visibleOrders)).toEqual(['o1']);
  });

  it('sign-out forgets the orders and keeps the filters with their page', async () => {
    await held();
    await store().applyOrderFilters({ status: 'draft', page: 3 });
    resetToSignedOut();
    expect(store()).toMatchObject({ orders: [], visibleOrders: [], orderTotal: 0 });
    expect(store().orderFilters).toMatchObject({ status: 'draft', page: 3 });
  });
});

describe('changing an order', () => {
  it.each([
    ['gone', [], () => json({ detail: 'Not Found' }, 404)],
    ['unreachable', ['o1'], unreachable],
  ])('a read of one that is %s leaves %j held', async (_, kept, answer) => {
    await held();
    fakeFetch(routes({ 'GET /api/v1/orders/o1': answer }));
    await store().selectOrder('o1');
    expect(ids(store().orders)).toEqual(kept);
    expect(store().selectedOrderId).toBe('o1');
  });

  it('a blank note sends nothing and says nothing', async () => {
    const { sent } = await held();
    await expect(store().addOrderNote('o1', '  \n ')).rejects.toThrow();
    expect(sent).toEqual([]);
    expect(store().toast).toBeNull();
  });

  it('cancelling holds the answer and reads the list, the customers and the audit trail again', async () => {
    const { sent } = await held({
      'POST /api/v1/orders/o1/status': () => json(orderWire('o1', { status: 'cancelled' })),
    });
    await store().cancelOrder('o1');
    expect(store().orders[0]?.status).toBe('cancelled');
    expect(store().toast?.title).toBe('Order cancelled');
    expect(calls(sent)).toEqual(
      expect.arrayContaining([
        'POST /api/v1/orders/o1/status',
        'GET /api/v1/orders?page=1&page_size=8&sort=created_desc',
        'GET /api/v1/customers?page=1&page_size=8',
        'GET /api/v1/audit',
      ]),
    );
  });
});
