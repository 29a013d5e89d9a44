// The customer's support tickets held by the workspace, newest first.
import { RelatedRecordsCard } from '@/components/related-records-card';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { useCustomersStore } from '@/features/customers/slice';
import { ticketsOf } from '@/features/customers/held-records';

export function CustomerTicketsCard({ customerId }: { customerId: string }) {
  const tickets = useCustomersStore((state) => state.tickets);
  return (
    <RelatedRecordsCard
      title="Support tickets"
      linkTo="/app/tickets"
      linkLabel="View all tickets"
      emptyTitle="No tickets"
      emptyDescription="This customer has no support tickets."
      records={ticketsOf(tickets, customerId)}
      rowClassName="flex flex-col gap-1 py-2.5 text-sm"
      renderRow={(ticket) => (
        <>
          <span className="font-medium text-fg-primary">
            {ticket.ticketNumber}: {ticket.title}
          </span>
          <span className="flex items-center gap-2 text-xs text-fg-secondary">
            <StatusBadge status={ticket.status} size="sm" />
            {ticket.category}
            <RelativeTime value={ticket.createdAt} />
          </span>
        </>
      )}
    />
  );
}
