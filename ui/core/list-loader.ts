// One way to load a list: through the offline cache, latest load wins, the offline mark kept
// up to date, and the list's own state and error text written by the domain's callbacks.
import { cachedRead, type CacheEntityType } from '@/core/cache';
import type { UiActions } from '@/core/ui-slice';

export interface ListLoadSteps<T> {
  /** Before the request leaves: usually the load state `loading` and no error. */
  started(): void;
  /**
   * The answer of the latest load, from the service or, offline, from the cache. It may finish
   * the load asynchronously (the inbox reads the selected thread); after an await it asks
   * `isLatest()` before writing, and a throw fails the load.
   */
  loaded(data: T, isLatest: () => boolean): void | Promise<void>;
  /** The latest load failed; the list keeps what it held. */
  failed(error: unknown): void;
}

export interface ListLoader {
  /**
   * Runs one load. Loads overlap when filters change quickly (typing, back and forward through
   * the address); only the latest may write, so the rows always match the filters on screen.
   * Resolves once it is done or overtaken; never rejects.
   */
  load<T>(fetchLive: () => Promise<T>, steps: ListLoadSteps<T>): Promise<void>;
}

/**
 * A loader for one cached list kind. `entity` names the kind in the cache and in the offline
 * mark; `get` reaches the shell's offline mark.
 */
export function createListLoader(
  entity: CacheEntityType,
  get: () => Pick<UiActions, 'markEntityCacheState'>,
): ListLoader {
  let latest = 0;
  return {
    async load(fetchLive, steps) {
      const load = ++latest;
      steps.started();
      try {
        const result = await cachedRead(entity, fetchLive);
        if (load !== latest) return;
        const isLatest = () => load === latest;
        await steps.loaded(result.data, isLatest);
        if (!isLatest()) return;
        get().markEntityCacheState(entity, result.isOffline);
      } catch (error) {
        if (load !== latest) return;
        steps.failed(error);
        get().markEntityCacheState(entity, false);
      }
    },
  };
}
