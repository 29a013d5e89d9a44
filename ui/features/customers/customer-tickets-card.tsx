// The customer's support tickets, newest first, as the service has them (not just those on the
// ticket list's current page).
import { Link } from 'react-router-dom';
import { RelatedRecordsCard } from '@/components/related-records-card';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { usePermissions } from '@/core/use-permissions';
import { useCustomerTickets } from '@/features/tickets/public';

function emptyText(state: string | undefined): [string, string] {
  if (state === 'error') {
    return ['Tickets could not be loaded', 'Check your connection and open the profile again.'];
  }
  if (state === 'success') return ['No tickets', 'This customer has no support tickets.'];
  return ['Loading tickets…', "This customer's support tickets are being read."];
}

export function CustomerTicketsCard({ customerId }: { customerId: string }) {
  const { can } = usePermissions();
  // Without the right to see tickets there is nothing to ask the service for.
  return can('tickets.view') ? <TicketsCard customerId={customerId} /> : null;
}

function TicketsCard({ customerId }: { customerId: string }) {
  const held = useCustomerTickets(customerId);
  const [emptyTitle, emptyDescription] = emptyText(held?.state);
  return (
    <RelatedRecordsCard
      title="Support tickets"
      linkTo={`/app/tickets?customer=${encodeURIComponent(customerId)}`}
      linkLabel="View all tickets"
      emptyTitle={emptyTitle}
      emptyDescription={emptyDescription}
      records={held?.items ?? []}
      rowClassName="flex flex-col gap-1 py-2.5 text-sm"
      renderRow={(ticket) => (
        <>
          <Link
            to={`/app/tickets/${encodeURIComponent(ticket.id)}`}
            className="focus-ring rounded-sm font-medium text-fg-primary hover:underline"
          >
            {ticket.ticketNumber}: {ticket.title}
          </Link>
          <span className="flex items-center gap-2 text-xs text-fg-secondary">
            <StatusBadge status={ticket.status} size="sm" />
            {ticket.category.replace(/_/g, ' ')}
            <RelativeTime value={ticket.createdAt} />
          </span>
        </>
      )}
    />
  );
}
