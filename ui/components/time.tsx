import { formatDistanceToNow, isValid, parseISO } from 'date-fns';
import { cn } from './lib/cn';

export type TimeInput = string | Date | null | undefined;

const MISSING = '—';
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const twoDigits = (n: number) => String(n).padStart(2, '0');

/**
 * "7 Mar 2026, 14:05" (date-fns' `d MMM yyyy, HH:mm`), put together by hand: a long thread
 * shows this on every bubble, and the general formatter parsed its pattern on each call.
 */
function absolute(date: Date): string {
  const year = String(date.getFullYear()).padStart(4, '0');
  const time = `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;
  return `${date.getDate()} ${MONTHS[date.getMonth()]} ${year}, ${time}`;
}

function toDate(value: TimeInput): Date | null {
  if (value === null || value === undefined || value === '') return null;
  const date = value instanceof Date ? value : parseISO(value);
  return isValid(date) ? date : null;
}

/** "7 Mar 2026, 14:05" in the local time zone, or "—" for a missing or unreadable time. */
export function formatAbsoluteTime(value: TimeInput): string {
  const date = toDate(value);
  return date ? absolute(date) : MISSING;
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
      {absolute(date)}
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
      title={absolute(date)}
      className={cn('whitespace-nowrap', className)}
    >
      {formatDistanceToNow(date, { addSuffix: true })}
    </time>
  );
}
