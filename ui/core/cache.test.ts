import { afterEach, describe, expect, it } from 'vitest';
import { ApiError } from '@/core/api-client';
import { cachedRead } from '@/core/cache';
import { useAppStore } from '@/app/store';
import { fakeCacheHost } from '@/test/native-fake';

afterEach(() => {
  delete window.__CORVEL__;
});

const offline = () => Promise.reject(new ApiError(0, 'backend_unavailable'));
const page = (total: number) => ({ items: [{ id: `c${total}` }], total, page: 1 });
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('cachedRead', () => {
  it('keeps each live answer and serves the last one when the service gives no answer', async () => {
    const host = fakeCacheHost();

    await expect(cachedRead('customers', async () => page(3))).resolves.toEqual({
      data: page(3),
      fromCache: false,
      isOffline: false,
    });
    await settle();
    // Another search text, no network: the one stored answer of the kind, with its total.
    await expect(cachedRead('customers', offline)).resolves.toEqual({
      data: page(3),
      fromCache: true,
      isOffline: true,
    });
    expect(host.entries.get('customers/default')?.payload).toBe(JSON.stringify(page(3)));
  });

  it.each([
    ['an error status', new ApiError(500, 'Internal Server Error')],
    ['a 404', new ApiError(404, 'Not Found')],
    ['a parse error', new SyntaxError('Unexpected token')],
  ])('never serves the cache for %s', async (_, failure) => {
    const host = fakeCacheHost();
    host.entries.set('orders/default', { payload: '{"items":[]}', cachedAt: 1 });

    await expect(cachedRead('orders', () => Promise.reject(failure))).rejects.toBe(failure);
    expect(host.commands).not.toContain('plugin:sql|select');
  });

  it.each([
    ['nothing stored', () => fakeCacheHost()],
    [
      'invalid stored JSON',
      () => fakeCacheHost().entries.set('tickets/default', { payload: '{"items": [', cachedAt: 1 }),
    ],
    ['a database that will not load', () => fakeCacheHost({ failLoad: true })],
    ['no desktop host', () => undefined],
  ])('passes the no-answer failure on with %s', async (_, arrange) => {
    arrange();
    await expect(cachedRead('tickets', offline)).rejects.toMatchObject({
      status: 0,
      detail: 'backend_unavailable',
    });
  });

  it('returns the live answer without waiting for the cache write', async () => {
    let finishWrite = () => {};
    window.__CORVEL__ = {
      invoke: (command) =>
        command === 'plugin:sql|execute'
          ? new Promise((resolve) => (finishWrite = () => resolve([1, 0])))
          : Promise.resolve('sqlite:cache.db'),
    };
    await expect(cachedRead('products', async () => ['p1'])).resolves.toMatchObject({
      data: ['p1'],
    });
    finishWrite();
  });

  it('loads the database once, and remembers a failed load', async () => {
    const host = fakeCacheHost({ failLoad: true });
    await Promise.all([
      cachedRead('segments', async () => []),
      cachedRead('templates', async () => []),
    ]);
    await cachedRead('segments', offline).catch(() => undefined);
    await settle();

    expect(host.commands.filter((c) => c === 'plugin:sql|load')).toHaveLength(1);
    expect(host.commands).toEqual(['plugin:sql|load']);
  });
});

describe('offline mark', () => {
  it('stays until every kind served from the cache has loaded live again', () => {
    const { markEntityCacheState } = useAppStore.getState();
    const banner = () => useAppStore.getState().isShowingCachedData;

    markEntityCacheState('customers', true);
    markEntityCacheState('orders', true);
    expect(banner()).toBe(true);
    markEntityCacheState('customers', false);
    expect(banner()).toBe(true);
    markEntityCacheState('orders', false);
    expect(banner()).toBe(false);
    expect(useAppStore.getState().staleEntities.size).toBe(0);
  });
});
