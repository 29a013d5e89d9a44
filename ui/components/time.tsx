import { format, formatDistanceToNow, isValid, parseISO } from 'date-fns';
import { cn } from './lib/cn';

export type TimeInput = string | Date | null | undefined;

const ABSOLUTE_FORMAT = 'd MMM yyyy, HH:mm';
const MISSING = '—';

function toDate(value: TimeInput): Date | null {
  if (value === null || value === undefined || value === '') return null;
  const date = value instanceof Date ? value : parseISO(value);
  return isValid(date) ? date : null;
}

/** "7 Mar 2026, 14:05" in the local time zone, or "—" for a missing or unreadable time. */
export function formatAbsoluteTime(value: TimeInput): string {
  const date = toDate(value);
  return date ? format(date, ABSOLUTE_FORMAT) : MISSING;
}

/** "5 minutes ago", "in 2 days", or "—" for a missing or unreadable time. */
export function formatRelativeTime(value: TimeInput): string {
  const date = toDate(value);
  return date ? formatDistanceToNow(date, { addSuffix: true }) : MISSING;
}

export interface TimeProps {
  value: TimeInput;
  className?: string;
}

export function AbsoluteTime({ value, className }: TimeProps) {
  const date = toDate(value);
  if (!date) return <span className={className}>{MISSING}</span>;
  return (
    <time dateTime={date.toISOString()} className={cn('whitespace-nowrap', className)}>
      {format(date, ABSOLUTE_FORMAT)}
    </time>
  );
}

/** The distance from now, with the exact time on hover. */
export function RelativeTime({ value, className }: TimeProps) {
  const date = toDate(value);
  if (!date) return <span className={className}>{MISSING}</span>;
  return (
    <time
      dateTime={date.toISOString()}
      title={format(date, ABSOLUTE_FORMAT)}
      className={cn('whitespace-nowrap', className)}
    >
      {formatDistanceToNow(date, { addSuffix: true })}
    </time>
  );
}
