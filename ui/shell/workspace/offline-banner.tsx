import { WifiOff } from 'lucide-react';
import { useCoreStore } from '@/core/core-store';

/** Says the lists on screen come from the cache while the service cannot be reached. */
export function OfflineBanner() {
  const offline = useCoreStore((state) => state.isShowingCachedData);
  if (!offline) return null;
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
