import type { HTMLAttributes } from 'react';
import { cn } from './lib/cn';

/** A raised panel for grouped content on the canvas. */
export function Card({ className, ...props }: HTMLAttributes<HTMLDivElement>) {
  return (
    <div
      className={cn('min-w-0 rounded-xl border border-line bg-main p-5 shadow-sm', className)}
      {...props}
    />
  );
}
