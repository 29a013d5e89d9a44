// The gallery's customer columns, shared by the live table and the table states.
import type { ColumnDef } from '@tanstack/react-table';
import { Money } from '@/components/money';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import type { DemoCustomer } from './demo-data';

export const demoColumns: ColumnDef<DemoCustomer>[] = [
  {
    accessorKey: 'name',
    header: 'Customer',
    enableSorting: true,
    cell: ({ row }) => (
      <div className="min-w-0">
        <p className="truncate font-medium text-fg-primary">{row.original.name}</p>
        <p className="truncate text-xs text-fg-secondary">{row.original.phone}</p>
      </div>
    ),
  },
  { accessorKey: 'city', header: 'City', size: 140 },
  {
    accessorKey: 'status',
    header: 'Status',
    size: 130,
    cell: ({ row }) => <StatusBadge status={row.original.status} dot />,
  },
  {
    accessorKey: 'orders',
    header: 'Orders',
    size: 100,
    enableSorting: true,
    meta: { className: 'text-right tabular-nums', headerClassName: 'text-right' },
  },
  {
    accessorKey: 'lifetimeValue',
    header: 'Lifetime value',
    size: 170,
    enableSorting: true,
    meta: { className: 'text-right', headerClassName: 'text-right' },
    cell: ({ row }) => <Money amount={row.original.lifetimeValue} compact />,
  },
  {
    accessorKey: 'lastSeen',
    header: 'Last seen',
    size: 150,
    cell: ({ row }) => <RelativeTime value={row.original.lastSeen} className="text-fg-secondary" />,
  },
];
