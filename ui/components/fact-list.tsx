import type { ReactNode } from 'react';
import { cn } from './lib/cn';

export interface Fact {
  /** Distinguishes facts whose labels could repeat (custom fields, say). */
  key: string;
  label: ReactNode;
  value: ReactNode;
}

export type FactListLayout = 'rows' | 'grid';

export interface FactListProps {
  facts: readonly Fact[];
  /**
   * `rows`: a short summary, each label and value on one divided line with the value to the
   * right. `grid`: a longer list, labels in a column of their own so the values line up.
   */
  layout?: FactListLayout;
  className?: string;
}

/** A record's labelled values as a description list. */
export function FactList({ facts, layout = 'rows', className }: FactListProps) {
  if (layout === 'grid') {
    return (
      <dl
        className={cn(
          'grid grid-cols-[minmax(0,160px)_minmax(0,1fr)] gap-x-4 gap-y-1 text-sm',
          className,
        )}
      >
        {facts.map((fact) => (
          <div key={fact.key} className="contents">
            <dt className="truncate text-fg-secondary">{fact.label}</dt>
            <dd className="text-fg-primary">{fact.value}</dd>
          </div>
        ))}
      </dl>
    );
  }
  return (
    <dl className={cn('divide-y divide-line border-y border-line', className)}>
      {facts.map((fact) => (
        <div key={fact.key} className="flex items-baseline justify-between gap-3 py-1.5 text-sm">
          <dt className="text-fg-secondary">{fact.label}</dt>
          <dd className="font-medium text-fg-primary tabular-nums">{fact.value}</dd>
        </div>
      ))}
    </dl>
  );
}
