import type { HTMLAttributes } from 'react';
import { cn } from './lib/cn';

/** A key cap, e.g. the "Ctrl+K" of the search button. */
export function Kbd({ className, ...props }: HTMLAttributes<HTMLElement>) {
  return (
    <kbd
      className={cn(
        'inline-flex h-5 items-center rounded-xs border border-line bg-soft px-1.5 font-sans text-[0.6875rem] font-medium text-fg-secondary',
        className,
      )}
      {...props}
    />
  );
}
