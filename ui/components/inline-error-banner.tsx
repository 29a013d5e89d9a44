import { TriangleAlert } from 'lucide-react';
import { cn } from './lib/cn';

export type FieldErrors = Readonly<Record<string, string>>;

export interface InlineErrorBannerProps {
  message?: string | null;
  /** Field name → what is wrong with it. */
  fieldErrors?: FieldErrors | null;
  onDismiss?: () => void;
  className?: string;
}

/** A failure shown where it happened, above the form or list it concerns. */
export function InlineErrorBanner({
  message,
  fieldErrors,
  onDismiss,
  className,
}: InlineErrorBannerProps) {
  const fields = Object.entries(fieldErrors ?? {});
  if (!message && fields.length === 0) return null;
  return (
    <div
      role="alert"
      aria-live="polite"
      className={cn(
        'flex items-start gap-3 rounded-lg border border-danger/25 bg-danger-soft px-4 py-3 text-sm',
        className,
      )}
    >
      <TriangleAlert aria-hidden className="mt-0.5 size-4 shrink-0 text-danger" />
      <div className="min-w-0 flex-1 break-words">
        {message ? <p className="font-medium text-danger">{message}</p> : null}
        {fields.length > 0 ? (
          <ul className={cn('list-disc space-y-0.5 pl-5 text-fg', message && 'mt-1.5')}>
            {fields.map(([field, error]) => (
              <li key={field}>
                <strong className="font-semibold text-fg-primary">{field}</strong>: {error}
              </li>
            ))}
          </ul>
        ) : null}
      </div>
      {onDismiss ? (
        <button
          type="button"
          aria-label="Dismiss error"
          onClick={onDismiss}
          className="focus-ring -my-0.5 -mr-1 grid size-6 shrink-0 place-items-center rounded-sm text-base leading-none text-danger/80 transition-colors hover:bg-danger/10 hover:text-danger"
        >
          ×
        </button>
      ) : null}
    </div>
  );
}
