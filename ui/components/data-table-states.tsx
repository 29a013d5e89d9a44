// What the data table shows in place of its rows: loading, a failed load, nothing to show.
import { FileSearch, Filter, Search, ShieldOff, TriangleAlert } from 'lucide-react';
import type { ReactNode } from 'react';
import { Button } from './button';
import { EmptyState } from './states';

export type TableEmptyReason =
  'no_records' | 'no_filter_match' | 'no_search_match' | 'permission_denied';

const emptyReasons: Record<
  TableEmptyReason,
  { icon: ReactNode; title: string; description: string }
> = {
  no_records: {
    icon: <FileSearch />,
    title: 'No records yet',
    description: 'Create your first record to get started.',
  },
  no_filter_match: {
    icon: <Filter />,
    title: 'No matches',
    description: 'No records match the active filters. Clear your filters to see all records.',
  },
  no_search_match: {
    icon: <Search />,
    title: 'No search results',
    description: 'No records matched your search. Try a different search term.',
  },
  permission_denied: {
    icon: <ShieldOff />,
    title: 'Access restricted',
    description: "You don't have permission to view these records.",
  },
};

export interface TableEmptyStateProps {
  reason?: TableEmptyReason;
  title?: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
}

export function TableEmptyState({
  reason = 'no_records',
  title,
  description,
  action,
}: TableEmptyStateProps) {
  const preset = emptyReasons[reason];
  return (
    <EmptyState
      icon={preset.icon}
      title={title ?? preset.title}
      description={description ?? preset.description}
      action={action}
    />
  );
}

/** The table's body when the page has no rows: one cell across every column. */
export function TableEmptyRow({
  columnCount,
  ...empty
}: TableEmptyStateProps & { columnCount: number }) {
  return (
    <tr>
      <td colSpan={columnCount}>
        <TableEmptyState {...empty} />
      </td>
    </tr>
  );
}

const SKELETON_WIDTHS = ['72%', '48%', '86%', '60%', '38%', '78%', '54%', '66%', '44%'];

export function TableSkeleton({ columns }: { columns: number }) {
  const cells = Array.from({ length: Math.max(columns, 1) }, (_, i) => i);
  return (
    <div
      role="status"
      aria-label="Loading table data"
      aria-busy="true"
      className="overflow-hidden rounded-lg border border-line bg-main"
    >
      <div className="flex gap-4 border-b border-line bg-subtle px-4 py-3">
        {cells.map((i) => (
          <div key={i} className="h-3 flex-1 animate-shimmer rounded-full bg-line-strong/70" />
        ))}
      </div>
      {Array.from({ length: 8 }, (_, row) => (
        <div
          key={row}
          className="flex h-row items-center gap-4 border-b border-line px-4 last:border-b-0"
        >
          {cells.map((i) => (
            <div key={i} className="flex-1">
              <div
                className="h-2.5 animate-shimmer rounded-full bg-line"
                style={{ width: SKELETON_WIDTHS[(row * 3 + i * 5) % SKELETON_WIDTHS.length] }}
              />
            </div>
          ))}
        </div>
      ))}
    </div>
  );
}

function errorMessage(error: { message?: string } | string): string {
  const text = typeof error === 'string' ? error : error.message;
  return text?.trim() ? text : 'An error occurred while loading this table. Please try again.';
}

export function TableError({
  error,
  onRetry,
}: {
  error: { message?: string } | string;
  onRetry?: (() => void) | undefined;
}) {
  return (
    <div
      role="alert"
      className="flex flex-col items-center gap-3 rounded-lg border border-danger/25 bg-danger-soft/60 px-6 py-10 text-center"
    >
      <div
        aria-hidden
        className="grid size-11 place-items-center rounded-full bg-danger-soft text-danger ring-1 ring-inset ring-danger/20"
      >
        <TriangleAlert className="size-5" />
      </div>
      <div className="max-w-md">
        <h3 className="text-base font-semibold text-heading">Failed to load data</h3>
        <p className="mt-1 text-sm text-fg-secondary">{errorMessage(error)}</p>
      </div>
      {onRetry ? (
        <Button variant="secondary" onClick={onRetry}>
          Try again
        </Button>
      ) : null}
    </div>
  );
}
