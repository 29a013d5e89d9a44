import { sessionFromMe } from '@/core/session';
import { resetToSignedOut } from '@/core/store-kit';
import { useAppStore } from '@/app/store';
import { wanjiru } from '@/test/auth-fixtures';
import { fakeFetch, json } from '@/test/fetch-fake';
import { fakeCacheHost } from '@/test/native-fake';
import { calls, routes, unreachable, type RouteAnswer } from '@/test/routes-fake';
import {
  catalogueProductWire,
  cataloguePageWire,
  catalogueRowWire,
  catalogueWire,
  productPageWire,
} from '@/test/wire/catalogues';

afterEach(() => {
  delete window.__CORVEL__;
});

const store = () => useAppStore.getState();
const whole = () =>
  catalogueWire('k1', [
    catalogueProductWire('p1', 'Amani sofa'),
    catalogueProductWire('p2', 'Rug'),
  ]);

/** Signed in with the list and catalogue k1 open; the audit log is open, so changes read it. */
async function held(extra: Record<string, RouteAnswer> = {}) {
  const fake = fakeFetch(
    routes({
      'GET /api/v1/catalogues': () => json(cataloguePageWire([whole()])),
      'GET /api/v1/catalogues/k1': () => json(whole()),
      'GET /api/v1/products': () => json(productPageWire([])),
      'GET /api/v1/audit': () => json([]),
      ...extra,
    }),
  );
  useAppStore.setState({ session: sessionFromMe(wanjiru), auditState: 'success' });
  await store().loadCatalogues();
  await store().selectCatalogue('k1');
  fake.sent.length = 0;
  return fake;
}

describe('the catalogue list', () => {
  it('offline shows the stored list, marked; a failure with nothing stored is an error', async () => {
    const host = fakeCacheHost();
    let online = true;
    fakeFetch(
      routes({
        'GET /api/v1/catalogues': () =>
          online ? json(cataloguePageWire([catalogueRowWire('k1')])) : unreachable(),
      }),
    );
    await store().loadCatalogues();
    await vi.waitFor(() => expect(host.entries.size).toBe(1));
    online = false;
    await store().setCatalogueStatusFilter('draft');
    expect(store()).toMatchObject({ catalogueState: 'success', isShowingCachedData: true });
    expect(store().visibleCatalogues.map((catalogue) => catalogue.id)).toEqual(['k1']);

    delete window.__CORVEL__;
    await store().loadCatalogues();
    expect(store()).toMatchObject({
      catalogueState: 'error',
      catalogueError: 'Failed to load catalogues',
    });
  });

  it('sign-out forgets the catalogues and keeps the filters', async () => {
    await held();
    await store().applyCatalogueFilters({ search: 'living', status: 'draft' });
    resetToSignedOut();
    expect(store()).toMatchObject({
      catalogues: [],
      catalogueDetail: null,
      catalogueDetailProducts: [],
      catalogueProductChoices: [],
      catalogueFilters: { search: 'living', status: 'draft' },
    });
  });
});

describe('catalogue changes', () => {
  it.each([
    ['addProductToCatalogue', 'POST /api/v1/catalogues/k1/products', 'Product added', true],
    [
      'removeProductFromCatalogue',
      'DELETE /api/v1/catalogues/k1/products/p2',
      'Product removed',
      true,
    ],
    ['archiveCatalogue', 'POST /api/v1/catalogues/k1/archive', 'Catalogue archived', false],
  ] as const)(
    '%s holds the answer, reads the list and the audit trail, and the products when membership changed',
    async (action, route, title, products) => {
      const answer = catalogueWire('k1', [catalogueProductWire('p2', 'Rug')], {
        status: route.endsWith('archive') ? 'archived' : 'active',
        version: 9,
      });
      const { sent } = await held({ [route]: () => json(answer) });
      if (action === 'archiveCatalogue') await store().archiveCatalogue('k1');
      else await store()[action]('k1', 'p2');
      expect(store().toast?.title).toBe(title);
      expect(store().catalogueDetail).toMatchObject({ productIds: ['p2'], version: 9 });
      expect(calls(sent)).toContain('GET /api/v1/catalogues');
      await vi.waitFor(() => expect(calls(sent)).toContain('GET /api/v1/audit'));
      expect(calls(sent).some((call) => call.startsWith('GET /api/v1/products'))).toBe(products);
    },
  );

  it('a refused reorder is shown, never rejects, and reads the catalogue again', async () => {
    const { sent } = await held({
      'PUT /api/v1/catalogues/k1/products/reorder': () =>
        json(
          { detail: "The new order must list exactly the catalogue's products." },
          422,
          'Unprocessable Entity',
        ),
    });
    await expect(store().reorderCatalogueProducts('k1', ['p2'])).resolves.toBeUndefined();
    expect(store().toast).toMatchObject({
      tone: 'error',
      title: 'Reorder failed',
      body: "The new order must list exactly the catalogue's products.",
    });
    expect(calls(sent)).toContain('GET /api/v1/catalogues/k1');
    expect(store().catalogueDetail?.productIds).toEqual(['p1', 'p2']);
  });
});
