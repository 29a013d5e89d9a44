// The one toast of the store, bottom right, gone by itself after a while.
import { CircleCheck, CircleX, Info, X } from 'lucide-react';
import { useEffect } from 'react';
import { cn } from '@/components/lib/cn';
import { useCoreStore } from '@/core/core-store';
import type { ToastTone } from '@/core/ui-slice';

export const TOAST_MS = 4_200;

const toneIcons: Record<ToastTone, { icon: typeof Info; className: string }> = {
  success: { icon: CircleCheck, className: 'text-accent-strong dark:text-accent' },
  error: { icon: CircleX, className: 'text-danger' },
  info: { icon: Info, className: 'text-status-info' },
};

export function ToastHost() {
  const toast = useCoreStore((state) => state.toast);
  const clearToast = useCoreStore((state) => state.clearToast);

  useEffect(() => {
    if (!toast) return;
    // Keyed on the toast itself: a replacement restarts the full wait.
    const timer = window.setTimeout(clearToast, TOAST_MS);
    return () => window.clearTimeout(timer);
  }, [toast, clearToast]);

  const tone = toast ? toneIcons[toast.tone] : null;
  return (
    <div
      role="status"
      aria-live="polite"
      className="pointer-events-none fixed bottom-[22px] right-[22px] z-toast w-[calc(100vw-44px)] max-w-[380px]"
    >
      {toast && tone ? (
        <div
          key={toast.id}
          className="pointer-events-auto flex items-start gap-3 rounded-lg border border-line bg-raised p-4 shadow-lg animate-toast-in"
        >
          <tone.icon aria-hidden className={cn('mt-0.5 size-5 shrink-0', tone.className)} />
          <div className="min-w-0 flex-1">
            <p className="text-sm font-semibold text-fg-primary">{toast.title}</p>
            {toast.body ? (
              <p className="mt-0.5 text-[0.8125rem] leading-relaxed text-fg-secondary">
                {toast.body}
              </p>
            ) : null}
          </div>
          <button
            type="button"
            aria-label="Dismiss notification"
            onClick={clearToast}
            className="focus-ring -mr-1 -mt-1 grid size-7 shrink-0 place-items-center rounded-md text-muted transition-colors hover:bg-soft hover:text-fg-primary"
          >
            <X aria-hidden className="size-4" />
          </button>
        </div>
      ) : null}
    </div>
  );
}
