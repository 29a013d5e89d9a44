import { cva } from 'class-variance-authority';
import { cn } from './lib/cn';

export type StatusTone = 'success' | 'info' | 'warning' | 'error' | 'neutral';

const toneByKey: Readonly<Record<string, StatusTone>> = {
  active: 'success',
  enabled: 'success',
  success: 'success',
  delivered: 'success',
  resolved: 'success',
  completed: 'success',
  open: 'info',
  in_progress: 'info',
  scheduled: 'info',
  queued: 'info',
  pending: 'warning',
  waiting: 'warning',
  paused: 'warning',
  failed: 'error',
  error: 'error',
  overdue: 'error',
  draft: 'neutral',
  archived: 'neutral',
  disabled: 'neutral',
  closed: 'neutral',
  cancelled: 'neutral',
  neutral: 'neutral',
};

/** The tone of a status key; keys nobody listed read as neutral. */
export function statusTone(status: string): StatusTone {
  return Object.hasOwn(toneByKey, status) ? (toneByKey[status] ?? 'neutral') : 'neutral';
}

function capitalise(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** "in_progress" → "In progress". */
export function statusLabel(status: string): string {
  return capitalise(status.replace(/_/g, ' '));
}

// Each tone is its status colour as text on a 12 % tint of the same colour. The text keeps the
// colour's hue and chroma; its lightness is held just far enough from the surface to read at
// 4.5:1 (capped in light, floored in dark), per tone, as little as that takes.
const badge = cva(
  'inline-flex max-w-full items-center gap-1.5 whitespace-nowrap rounded-full font-medium leading-none',
  {
    variants: {
      tone: {
        success:
          'bg-status-success/[.12] text-[color:lch(from_var(--status-success)_min(l,43)_c_h)] dark:text-[color:lch(from_var(--status-success)_max(l,62)_c_h)]',
        info: 'bg-status-info/[.12] text-[color:lch(from_var(--status-info)_min(l,42)_c_h)] dark:text-[color:lch(from_var(--status-info)_max(l,61)_c_h)]',
        warning:
          'bg-status-warning/[.12] text-[color:lch(from_var(--status-warning)_min(l,44)_c_h)] dark:text-[color:lch(from_var(--status-warning)_max(l,63)_c_h)]',
        error:
          'bg-status-error/[.12] text-status-error dark:text-[color:lch(from_var(--status-error)_max(l,60)_c_h)]',
        neutral:
          'bg-status-neutral/[.12] text-[color:lch(from_var(--status-neutral)_min(l,43)_c_h)] dark:text-[color:lch(from_var(--status-neutral)_max(l,61)_c_h)]',
      },
      size: {
        md: 'px-2.5 py-1 text-xs',
        sm: 'px-2 py-0.5 text-[0.6875rem]',
      },
    },
    defaultVariants: { size: 'md' },
  },
);

export interface StatusBadgeProps {
  status: string;
  /** Defaults to the key with underscores as blanks. */
  label?: string;
  size?: 'sm' | 'md';
  /** A leading dot in the tone's colour. */
  dot?: boolean;
  /** For statuses whose tones a screen fixes itself rather than by the shared table. */
  tone?: StatusTone;
  /** Show the label with its own letter case rather than capitalised. */
  keepCase?: boolean;
  className?: string;
}

export function StatusBadge({
  status,
  label,
  size = 'md',
  dot = false,
  tone: toneOverride,
  keepCase = false,
  className,
}: StatusBadgeProps) {
  const tone = toneOverride ?? statusTone(status);
  const shown = label ?? status.replace(/_/g, ' ');
  const text = keepCase ? shown : capitalise(shown);
  return (
    <span data-tone={tone} className={cn(badge({ tone, size }), className)}>
      {dot ? <span aria-hidden className="size-1.5 shrink-0 rounded-full bg-current" /> : null}
      <span className="truncate">{text}</span>
    </span>
  );
}
