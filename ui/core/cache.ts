// Offline cache for the main list reads: every live answer is kept in cache.db, and when the
// service gives no answer at all the last kept answer of that kind is shown instead. A
// service that answers, even with an error, is never second-guessed by a stored copy.
import { isNoAnswer } from '@/core/api-client';
import { load, type Database } from '@/core/sql';

/** The kind of a cached list, named by its domain (`customers`, `conversations`). */
export type CacheEntityType = string;

export interface CachedResult<T> {
  data: T;
  fromCache: boolean;
  /** True exactly when `fromCache` is. */
  isOffline: boolean;
}

export const CACHE_DATABASE = 'sqlite:cache.db';
export const DEFAULT_CACHE_KEY = 'default';

const SELECT_ENTRY =
  'SELECT payload_json FROM cache_entries WHERE entity_type = ? AND cache_key = ?';
const UPSERT_ENTRY = `INSERT INTO cache_entries (entity_type, cache_key, payload_json, cached_at)
  VALUES (?, ?, ?, ?)
  ON CONFLICT(entity_type, cache_key) DO UPDATE SET
    payload_json = excluded.payload_json,
    cached_at = excluded.cached_at`;

// One load per page life, shared by every use. A failed load (no host in a plain browser, an
// unusable file) is remembered as `null` so the cache is skipped quietly from then on.
let database: Promise<Database | null> | undefined;

function cacheDatabase(): Promise<Database | null> {
  database ??= load(CACHE_DATABASE).catch(() => null);
  return database;
}

/** Forgets the shared handle, so each test starts from a page that has not loaded it yet. */
export function resetCacheDatabaseForTests(): void {
  database = undefined;
}

async function readEntry(
  entityType: CacheEntityType,
  key: string,
): Promise<{ data: unknown } | null> {
  try {
    const db = await cacheDatabase();
    if (!db) return null;
    const rows = await db.select<{ payload_json: string }>(SELECT_ENTRY, [entityType, key]);
    const row = rows[0];
    if (!row) return null;
    return { data: JSON.parse(row.payload_json) as unknown };
  } catch {
    return null;
  }
}

async function writeEntry(entityType: CacheEntityType, key: string, data: unknown): Promise<void> {
  try {
    const db = await cacheDatabase();
    if (!db) return;
    await db.execute(UPSERT_ENTRY, [entityType, key, JSON.stringify(data), Date.now()]);
  } catch {
    // A cache that can't be written only means a later offline read finds less.
  }
}

export async function cachedRead<T>(
  entityType: CacheEntityType,
  fetchLive: () => Promise<T>,
  key: string = DEFAULT_CACHE_KEY,
): Promise<CachedResult<T>> {
  let data: T;
  try {
    data = await fetchLive();
  } catch (error) {
    if (!isNoAnswer(error)) throw error;
    const entry = await readEntry(entityType, key);
    if (!entry) throw error;
    return { data: entry.data as T, fromCache: true, isOffline: true };
  }
  // Never hold the screen up for the cache.
  void writeEntry(entityType, key, data);
  return { data, fromCache: false, isOffline: false };
}
