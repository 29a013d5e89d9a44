// The columns of the catalogue list. The table itself is the shared data table; this file only
// says what each column shows.
import { createColumnHelper } from '@tanstack/react-table';
import { BookOpen } from 'lucide-react';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { productCountText, statusBadgeKey } from '@/features/catalogues/mappers';
import type { Catalogue } from '@/features/catalogues/types';

const column = createColumnHelper<Catalogue>();

export function catalogueColumns(openCatalogue: (catalogue: Catalogue) => void) {
  return [
    column.accessor('name', {
      header: 'Catalogue',
      cell: ({ row }) => {
        const catalogue = row.original;
        return (
          <span className="flex min-w-0 items-center gap-3">
            <span
              aria-hidden
              className="grid size-8 shrink-0 place-items-center rounded-md bg-accent-soft text-accent-strong dark:text-accent"
            >
              <BookOpen className="size-4" />
            </span>
            <span className="flex min-w-0 flex-col">
              <button
                type="button"
                onClick={() => openCatalogue(catalogue)}
                className="focus-ring -m-0.5 w-fit rounded-sm p-0.5 text-left font-medium text-fg-primary hover:underline"
              >
                {catalogue.name}
              </button>
              {catalogue.description ? (
                <span className="block max-w-96 truncate text-xs text-fg-secondary">
                  {catalogue.description}
                </span>
              ) : null}
            </span>
          </span>
        );
      },
    }),
    column.accessor('status', {
      header: 'Status',
      size: 130,
      cell: ({ getValue }) => {
        const key = statusBadgeKey(getValue());
        return <StatusBadge status={key} size="sm" />;
      },
    }),
    column.accessor('productIds', {
      header: 'Products',
      size: 130,
      cell: ({ getValue }) => {
        const text = productCountText(getValue());
        return <span className={text === '—' ? 'text-muted' : 'tabular-nums'}>{text}</span>;
      },
    }),
    column.accessor('updatedAt', {
      header: 'Last updated',
      size: 150,
      cell: ({ getValue }) => <RelativeTime value={getValue()} className="text-fg-secondary" />,
    }),
  ];
}
