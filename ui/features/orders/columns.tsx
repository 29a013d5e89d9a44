// The columns of the order list. The table itself is the shared data table; this file only says
// what each column shows.
import { createColumnHelper } from '@tanstack/react-table';
import { ShoppingBag } from 'lucide-react';
import { Money } from '@/components/money';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { minorToDecimal } from '@/core/money';
import { listFulfillmentKey, listPaymentKey } from '@/features/orders/mappers';
import type { Order } from '@/features/orders/types';

export interface OrderColumnContext {
  /** The assignee's name; empty for nobody. */
  agentName: (membershipId: string | undefined) => string;
  openOrder: (order: Order) => void;
}

const column = createColumnHelper<Order>();

const dash = <span className="text-muted">—</span>;

export function orderColumns({ agentName, openOrder }: OrderColumnContext) {
  return [
    column.accessor('orderNumber', {
      header: 'Order',
      size: 190,
      cell: ({ row }) => (
        <button
          type="button"
          onClick={() => openOrder(row.original)}
          className="focus-ring -m-1 inline-flex items-center gap-2 whitespace-nowrap rounded-md p-1 font-mono font-medium text-fg-primary hover:underline"
        >
          <span
            aria-hidden
            className="grid size-7 place-items-center rounded-md bg-accent-soft text-accent-strong dark:text-accent"
          >
            <ShoppingBag className="size-4" />
          </span>
          {row.original.orderNumber}
        </button>
      ),
    }),
    column.accessor('customerName', {
      header: 'Customer',
      cell: ({ getValue }) =>
        getValue() ? <span className="block max-w-56 truncate">{getValue()}</span> : dash,
    }),
    column.accessor('status', {
      header: 'Status',
      size: 120,
      cell: ({ getValue }) => <StatusBadge status={getValue()} size="sm" />,
    }),
    column.accessor('paymentStatus', {
      header: 'Payment',
      size: 120,
      cell: ({ getValue }) => (
        <StatusBadge status={listPaymentKey(getValue())} label={getValue()} size="sm" />
      ),
    }),
    column.accessor('fulfillmentStatus', {
      header: 'Fulfillment',
      size: 130,
      cell: ({ getValue }) => (
        <StatusBadge
          status={listFulfillmentKey(getValue())}
          label={getValue().replace(/_/g, ' ')}
          size="sm"
        />
      ),
    }),
    column.accessor('totalMinor', {
      header: 'Total',
      size: 140,
      meta: { className: 'text-right', headerClassName: 'text-right' },
      cell: ({ row }) => (
        <Money amount={minorToDecimal(row.original.totalMinor)} currency={row.original.currency} />
      ),
    }),
    column.accessor('assignedAgentId', {
      header: 'Assigned',
      cell: ({ getValue }) => {
        const name = agentName(getValue());
        return name ? <span className="truncate">{name}</span> : dash;
      },
    }),
    column.accessor('createdAt', {
      header: 'Created',
      size: 140,
      cell: ({ getValue }) => <RelativeTime value={getValue()} className="text-fg-secondary" />,
    }),
  ];
}
