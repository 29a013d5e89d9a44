// The columns of the ticket list. The table itself is the shared data table; this file only
// says what each column shows.
import { createColumnHelper } from '@tanstack/react-table';
import { AlertTriangle, Ticket as TicketIcon } from 'lucide-react';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { cn } from '@/components/lib/cn';
import {
  humanise,
  isPastDue,
  listStatusTone,
  priorityLabelOf,
  statusLabelOf,
} from '@/features/tickets/mappers';
import type { Ticket, TicketPriority } from '@/features/tickets/types';

const PRIORITY_DOT: Record<TicketPriority, string> = {
  urgent: 'bg-status-error',
  high: 'bg-status-warning',
  normal: 'bg-status-info',
  low: 'bg-muted',
};

export function PriorityDot({ priority }: { priority: TicketPriority }) {
  const label = priorityLabelOf(priority);
  return (
    <span className="inline-flex items-center gap-2" title={`${label} priority`}>
      <span aria-hidden className={cn('size-2 shrink-0 rounded-full', PRIORITY_DOT[priority])} />
      {label}
    </span>
  );
}

export function AgentLabel({ name }: { name: string }) {
  if (!name) return <span className="text-muted">—</span>;
  return (
    <span className="flex min-w-0 items-center gap-2">
      <span
        aria-hidden
        className="grid size-6 shrink-0 place-items-center rounded-full bg-accent-soft text-[0.6875rem] font-semibold text-accent-strong dark:text-accent"
      >
        {name.charAt(0).toUpperCase()}
      </span>
      <span className="truncate">{name}</span>
    </span>
  );
}

export interface TicketColumnContext {
  /** The customer's name as the list shows it. */
  customerName: (ticket: Ticket) => string;
  /** The assignee's name; empty for nobody. */
  agentName: (membershipId: string | undefined) => string;
  openTicket: (ticket: Ticket) => void;
  now: Date;
}

const column = createColumnHelper<Ticket>();

export function ticketColumns({ customerName, agentName, openTicket, now }: TicketColumnContext) {
  return [
    column.accessor('ticketNumber', {
      header: 'Ticket',
      size: 150,
      cell: ({ row }) => (
        <button
          type="button"
          onClick={() => openTicket(row.original)}
          className="focus-ring -m-1 inline-flex items-center gap-2 whitespace-nowrap rounded-md p-1 font-medium text-fg-primary hover:underline"
        >
          <TicketIcon aria-hidden className="size-4 text-fg-secondary" />
          {row.original.ticketNumber}
        </button>
      ),
    }),
    column.accessor('title', {
      header: 'Subject',
      cell: ({ getValue }) => <span className="block max-w-80 truncate">{getValue()}</span>,
    }),
    column.display({
      id: 'customer',
      header: 'Customer',
      cell: ({ row }) => <span className="truncate">{customerName(row.original)}</span>,
    }),
    column.accessor('status', {
      header: 'Status',
      size: 160,
      cell: ({ getValue }) => (
        <StatusBadge
          status={listStatusTone(getValue())}
          label={statusLabelOf(getValue())}
          size="sm"
        />
      ),
    }),
    column.accessor('priority', {
      header: 'Priority',
      size: 110,
      cell: ({ getValue }) => <PriorityDot priority={getValue()} />,
    }),
    column.accessor('category', {
      header: 'Category',
      cell: ({ getValue }) => (
        <StatusBadge status="neutral" label={humanise(getValue())} size="sm" />
      ),
    }),
    column.accessor('assignedAgentId', {
      header: 'Assigned',
      cell: ({ getValue }) => <AgentLabel name={agentName(getValue())} />,
    }),
    column.accessor('dueAt', {
      header: 'Due',
      size: 150,
      cell: ({ row }) => {
        const ticket = row.original;
        if (!ticket.dueAt) return <span className="text-muted">—</span>;
        if (!isPastDue(ticket, now)) return <RelativeTime value={ticket.dueAt} />;
        return (
          <span
            className="inline-flex items-center gap-1.5 text-danger"
            title="This ticket is past its due date"
          >
            <AlertTriangle role="img" aria-label="Overdue" className="size-4 shrink-0" />
            <RelativeTime value={ticket.dueAt} />
          </span>
        );
      },
    }),
    column.accessor('createdAt', {
      header: 'Created',
      size: 140,
      cell: ({ getValue }) => <RelativeTime value={getValue()} className="text-fg-secondary" />,
    }),
  ];
}
