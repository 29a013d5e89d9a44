import type { HTMLAttributes } from 'react';
import { cn } from './lib/cn';

/** A placeholder bar while content loads; give it the size of what it stands for. */
export function Skeleton({ className, ...props }: HTMLAttributes<HTMLDivElement>) {
  return (
    <div aria-hidden className={cn('animate-shimmer rounded-md bg-line', className)} {...props} />
  );
}
