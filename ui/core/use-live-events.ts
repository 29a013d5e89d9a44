// The workspace's hold on the live event stream, and a feature's subscription to one event.
import { useEffect, useRef } from 'react';
import { useCoreStore } from '@/core/core-store';
import { liveEvents, type LiveHandler } from '@/core/live-events';

/** Keeps the stream open while `enabled` (a signed-in user who may read the inbox). */
export function useLiveEventStream(enabled: boolean): void {
  const setLiveUpdates = useCoreStore((state) => state.setLiveUpdates);
  useEffect(() => {
    if (!enabled) return;
    const unwatch = liveEvents.onState(setLiveUpdates);
    liveEvents.start();
    return () => {
      liveEvents.stop();
      unwatch();
      setLiveUpdates('off');
    };
  }, [enabled, setLiveUpdates]);
}

/** Calls `handler` with each `event` of the stream while mounted; the latest handler is used. */
export function useLiveEvent(event: string, handler: LiveHandler): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => liveEvents.subscribe(event, (data, raw) => latest.current(data, raw)), [event]);
}
