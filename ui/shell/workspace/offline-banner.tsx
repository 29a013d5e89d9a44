import { RefreshCw, WifiOff } from 'lucide-react';
import { useCoreStore } from '@/core/core-store';

/**
 * Says the lists on screen come from the cache while the service cannot be reached, or, with
 * the service reachable, that the live stream dropped and what is shown may be falling behind.
 */
export function OfflineBanner() {
  const offline = useCoreStore((state) => state.isShowingCachedData);
  const reconnecting = useCoreStore((state) => state.liveUpdates === 'reconnecting');
  if (offline) {
    return (
      <div
        role="status"
        aria-live="polite"
        className="flex shrink-0 items-center justify-center gap-2 border-b border-danger/20 bg-danger-soft px-4 py-1.5 text-xs font-medium text-danger"
      >
        <WifiOff aria-hidden className="size-3.5" />
        You're offline — showing cached data
      </div>
    );
  }
  if (reconnecting) {
    return (
      <div
        role="status"
        aria-live="polite"
        className="flex shrink-0 items-center justify-center gap-2 border-b border-status-warning/20 bg-status-warning/[.12] px-4 py-1.5 text-xs font-medium text-[color:lch(from_var(--status-warning)_min(l,44)_c_h)] dark:text-[color:lch(from_var(--status-warning)_max(l,63)_c_h)]"
      >
        <RefreshCw aria-hidden className="size-3.5" />
        Live updates paused — reconnecting…
      </div>
    );
  }
  return null;
}
