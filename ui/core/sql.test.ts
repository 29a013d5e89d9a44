import { afterEach, describe, expect, it, vi } from 'vitest';
import { NativeUnavailableError } from '@/core/native';
import { load } from '@/core/sql';

afterEach(() => {
  delete window.__CORVEL__;
});

describe('sql bridge', () => {
  it('passes the handle name, the query and empty values when none are given', async () => {
    const calls: [string, unknown][] = [];
    window.__CORVEL__ = {
      invoke: vi.fn(async (command: string, args?: Record<string, unknown>) => {
        calls.push([command, args]);
        if (command === 'plugin:sql|load') return 'sqlite:cache.db';
        if (command === 'plugin:sql|execute') return [1, 7];
        return [{ payload_json: '[]' }];
      }),
    };
    const db = await load('sqlite:cache.db');
    expect(await db.execute('DELETE FROM cache_entries')).toEqual({
      rowsAffected: 1,
      lastInsertId: 7,
    });
    expect(await db.select('SELECT 1', ['x'])).toEqual([{ payload_json: '[]' }]);
    expect(calls).toEqual([
      ['plugin:sql|load', { db: 'sqlite:cache.db' }],
      [
        'plugin:sql|execute',
        { db: 'sqlite:cache.db', query: 'DELETE FROM cache_entries', values: [] },
      ],
      ['plugin:sql|select', { db: 'sqlite:cache.db', query: 'SELECT 1', values: ['x'] }],
    ]);
  });

  it('rejects in a plain browser where there is no host', async () => {
    await expect(load('sqlite:cache.db')).rejects.toBeInstanceOf(NativeUnavailableError);
  });
});
