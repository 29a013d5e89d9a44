// The columns of the customer list. The table itself is the shared data table; this file only
// says what each column shows.
import { createColumnHelper } from '@tanstack/react-table';
import { Money } from '@/components/money';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { minorToDecimal } from '@/core/money';
import { initials, listName } from '@/features/customers/mappers';
import { TagChip } from '@/features/customers/tag-chip';
import type { Customer, Tag } from '@/features/customers/types';

/** "VIP" reads as an abbreviation; the other statuses as their words. */
export function customerStatusLabel(status: string): string | undefined {
  return status === 'vip' ? 'VIP' : undefined;
}

/** Column ids the list can sort by, and the sort names they stand for. */
export const SORTABLE_COLUMNS = {
  name: { asc: 'name-asc', desc: 'name-desc' },
  lastInteraction: { asc: 'last-interaction-asc', desc: 'last-interaction' },
} as const;

export interface CustomerColumnContext {
  tagsById: ReadonlyMap<string, Tag>;
  /** The assignee's name, "Unassigned" for nobody. */
  agentName: (membershipId: string | undefined) => string;
  openCustomer: (customer: Customer) => void;
}

const column = createColumnHelper<Customer>();

export function customerColumns({ tagsById, agentName, openCustomer }: CustomerColumnContext) {
  return [
    column.accessor((customer) => listName(customer), {
      id: 'name',
      header: 'Customer',
      enableSorting: true,
      cell: ({ row }) => {
        const customer = row.original;
        return (
          <button
            type="button"
            onClick={() => openCustomer(customer)}
            className="focus-ring group -m-1 flex min-w-0 items-center gap-3 rounded-md p-1 text-left"
          >
            <span
              aria-hidden
              className="grid size-8 shrink-0 place-items-center rounded-full bg-accent-soft text-xs font-semibold text-accent-strong dark:text-accent"
            >
              {initials(customer) || '?'}
            </span>
            <span className="min-w-0">
              <span className="block truncate font-medium text-fg-primary group-hover:underline">
                {listName(customer)}
              </span>
              <span className="block truncate text-xs text-fg-secondary tabular-nums">
                {customer.phone}
              </span>
            </span>
          </button>
        );
      },
    }),
    column.accessor('status', {
      header: 'Status',
      size: 120,
      cell: ({ getValue }) => (
        <StatusBadge status={getValue()} label={customerStatusLabel(getValue())} size="sm" />
      ),
    }),
    column.accessor('tagIds', {
      header: 'Tags',
      cell: ({ getValue }) => {
        const known = getValue()
          .map((id) => tagsById.get(id))
          .filter((tag): tag is Tag => tag !== undefined);
        if (known.length === 0) return <span className="text-muted">—</span>;
        const more = known.length - 2;
        return (
          <span className="flex flex-wrap items-center gap-1">
            {known.slice(0, 2).map((tag) => (
              <TagChip key={tag.id} color={tag.color}>
                {tag.label}
              </TagChip>
            ))}
            {more > 0 ? <span className="text-xs text-fg-secondary">+{more}</span> : null}
          </span>
        );
      },
    }),
    column.accessor('assignedAgentId', {
      header: 'Assigned agent',
      cell: ({ getValue }) => <span className="truncate">{agentName(getValue())}</span>,
    }),
    column.accessor('totalSpentMinor', {
      header: 'Value',
      size: 140,
      meta: { className: 'text-right', headerClassName: 'text-right' },
      cell: ({ getValue }) => <Money amount={minorToDecimal(getValue())} currency="KES" />,
    }),
    column.accessor('lastInteractionAt', {
      id: 'lastInteraction',
      header: 'Last interaction',
      size: 170,
      enableSorting: true,
      // The list's default is newest first; a click from there asks for oldest first.
      sortDescFirst: true,
      cell: ({ getValue }) => <RelativeTime value={getValue()} className="text-fg-secondary" />,
    }),
  ];
}
