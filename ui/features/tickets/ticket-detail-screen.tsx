// The ticket detail at /app/tickets/:ticketId: the whole ticket read by id, its status
// workflow, priority and assignment, the agents' notes and its history.
import { AlertTriangle, ArrowLeft, TicketX } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { Link, useLocation, useParams } from 'react-router-dom';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { FactList, type Fact } from '@/components/fact-list';
import { FormField } from '@/components/form';
import { Select } from '@/components/input';
import { PageHeader, PageLayout } from '@/components/page';
import { Skeleton } from '@/components/skeleton';
import { AccessRestrictedState, EmptyState, ErrorState } from '@/components/states';
import { StatusBadge } from '@/components/status-badge';
import { AbsoluteTime, RelativeTime } from '@/components/time';
import { usePermissions } from '@/core/use-permissions';
import { agentName, authorName, useAgentDirectory } from '@/features/team/public';
import { AgentLabel } from '@/features/tickets/columns';
import {
  allowedTransitions,
  detailStatusTone,
  humanise,
  isOverdue,
  priorityLabelOf,
  statusLabelOf,
  TICKET_PRIORITIES,
} from '@/features/tickets/mappers';
import { useTicketsStore } from '@/features/tickets/slice';
import {
  ActivitySection,
  ConversationSection,
  CustomerSection,
  NotesSection,
  OrderSection,
  OverviewSection,
  SlaSection,
} from '@/features/tickets/ticket-detail-sections';
import type { Ticket, TicketPriority, TicketStatus } from '@/features/tickets/types';

function useListAddress(): string {
  const state: unknown = useLocation().state;
  const listSearch =
    state !== null && typeof state === 'object' && 'listSearch' in state
      ? (state as { listSearch: unknown }).listSearch
      : '';
  return `/app/tickets${typeof listSearch === 'string' ? listSearch : ''}`;
}

export default function TicketDetailScreen() {
  const { ticketId = '' } = useParams();
  const { can } = usePermissions();
  const allowed = can('tickets.view');
  const loadTicket = useTicketsStore((state) => state.loadTicket);
  const detail = useTicketsStore((state) => state.ticketDetail);
  const detailState = useTicketsStore((state) => state.ticketDetailState);
  const listAddress = useListAddress();

  useEffect(() => {
    if (allowed) void loadTicket(ticketId);
  }, [allowed, ticketId, loadTicket]);

  useEffect(() => {
    // The linked conversation is shown from the inbox's held list.
    const { conversations, loadConversations } = useTicketsStore.getState();
    if (allowed && conversations.length === 0) void loadConversations();
  }, [allowed]);

  if (!allowed) {
    return (
      <PageLayout variant="detail" label="Ticket">
        <AccessRestrictedState permissionKey="tickets.view" />
      </PageLayout>
    );
  }

  const ticket = detail?.id === ticketId ? detail : null;
  if (!ticket) {
    return (
      <PageLayout variant="detail" label="Ticket">
        <h1 className="sr-only">Ticket</h1>
        {detailState === 'loading' || detailState === 'idle' ? (
          <div role="status" aria-label="Loading ticket" className="flex flex-col gap-4">
            <Skeleton className="h-8 w-64" />
            <Skeleton className="h-40 w-full" />
          </div>
        ) : detailState === 'error' ? (
          <ErrorState
            title="Ticket could not be loaded"
            description="Check your connection and try again."
            action={
              <Button variant="secondary" onClick={() => void loadTicket(ticketId)}>
                Try again
              </Button>
            }
          />
        ) : (
          <EmptyState
            icon={TicketX}
            title="Ticket not found"
            description="This ticket does not exist or is not available to your organization."
            action={
              <Button asChild variant="secondary">
                <Link to={listAddress}>Back to tickets</Link>
              </Button>
            }
          />
        )}
      </PageLayout>
    );
  }

  return <TicketDetail ticket={ticket} listAddress={listAddress} />;
}

function priorityTone(priority: TicketPriority): string {
  if (priority === 'urgent') return 'error';
  if (priority === 'high') return 'overdue';
  return 'neutral';
}

function TicketDetail({ ticket, listAddress }: { ticket: Ticket; listAddress: string }) {
  const { can } = usePermissions();
  const agents = useAgentDirectory();
  const members = useTicketsStore((state) => state.members);
  const session = useTicketsStore((state) => state.session);
  const customer = useTicketsStore((state) =>
    state.ticketCustomer?.id === ticket.customerId ? state.ticketCustomer : null,
  );
  const conversation = useTicketsStore((state) =>
    ticket.conversationId
      ? state.conversations.find((held) => held.id === ticket.conversationId)
      : undefined,
  );
  const actions = useTicketsStore.getState();
  const [busy, setBusy] = useState(false);

  /** Runs a change; the slice shows how it went, so a refusal needs nothing more here. */
  const run = (change: () => Promise<unknown>) => {
    setBusy(true);
    change()
      .catch(() => {})
      .finally(() => setBusy(false));
  };

  const now = new Date();
  const overdue = isOverdue(ticket, now);
  const status = ticket.status;
  const transitions = allowedTransitions(status, can);
  const assignee = agentName(members, ticket.assignedAgentId, '');
  // The signed-in person is known even before the team list arrives.
  const noteAuthor = (userId: string) =>
    authorName(members, userId, userId && userId === session?.user.id ? session.user.name : '');

  const statusBadge = (
    <StatusBadge status={detailStatusTone(status)} label={statusLabelOf(status)} />
  );
  const priorityBadge = (
    <StatusBadge
      status={priorityTone(ticket.priority)}
      label={`${priorityLabelOf(ticket.priority)} priority`}
    />
  );

  const facts: Fact[] = [
    { key: 'status', label: 'Status', value: statusBadge },
    { key: 'priority', label: 'Priority', value: priorityBadge },
  ];
  if (overdue) {
    facts.push({
      key: 'sla',
      label: 'SLA',
      value: <StatusBadge status="overdue" label="Overdue" />,
    });
  }
  facts.push(
    {
      key: 'assignee',
      label: 'Assignee',
      value: assignee ? <AgentLabel name={assignee} /> : 'Unassigned',
    },
    {
      key: 'customer',
      label: 'Customer',
      value: ticket.customerId ? (
        <Link
          className="focus-ring rounded-sm text-accent-strong hover:underline dark:text-accent"
          to={`/app/customers/${encodeURIComponent(ticket.customerId)}`}
        >
          {customer?.name || ticket.customerName || 'Customer'}
        </Link>
      ) : (
        'Unavailable'
      ),
    },
    { key: 'category', label: 'Category', value: humanise(ticket.category) },
    { key: 'source', label: 'Source', value: humanise(ticket.source) },
  );
  if (ticket.dueAt) {
    facts.push({
      key: 'due',
      label: 'Due',
      value: <RelativeTime value={ticket.dueAt} className={overdue ? 'text-danger' : undefined} />,
    });
  }
  facts.push(
    { key: 'created', label: 'Created', value: <RelativeTime value={ticket.createdAt} /> },
    { key: 'updated', label: 'Updated', value: <RelativeTime value={ticket.updatedAt} /> },
  );
  if (ticket.resolvedAt) {
    facts.push({
      key: 'resolved',
      label: 'Resolved',
      value: <AbsoluteTime value={ticket.resolvedAt} />,
    });
  }

  const headerActions: ReactNode[] = [];
  if (can('tickets.assign') && session?.membershipId) {
    headerActions.push(
      <Button
        key="me"
        variant="secondary"
        disabled={busy || ticket.assignedAgentId === session.membershipId}
        onClick={() => run(() => actions.assignTicketToMe(ticket.id))}
      >
        Assign to me
      </Button>,
    );
  }
  if (can('tickets.resolve') && status !== 'resolved' && status !== 'closed') {
    headerActions.push(
      <Button
        key="resolve"
        variant="primary"
        disabled={busy}
        onClick={() => run(() => actions.resolveTicket(ticket.id))}
      >
        Resolve
      </Button>,
    );
  }
  if (can('tickets.close') && status === 'resolved') {
    headerActions.push(
      <Button
        key="close"
        variant="danger"
        disabled={busy}
        onClick={() => run(() => actions.closeTicket(ticket.id))}
      >
        Close
      </Button>,
    );
  }
  if (can('tickets.reopen') && (status === 'resolved' || status === 'closed')) {
    headerActions.push(
      <Button
        key="reopen"
        variant="secondary"
        disabled={busy}
        onClick={() => run(() => actions.reopenTicket(ticket.id))}
      >
        Reopen
      </Button>,
    );
  }

  return (
    <PageLayout variant="detail" label={`Ticket ${ticket.ticketNumber}`}>
      <Link
        to={listAddress}
        className="focus-ring inline-flex w-fit items-center gap-1.5 rounded-sm text-sm font-medium text-fg-secondary hover:text-fg-primary"
      >
        <ArrowLeft aria-hidden className="size-4" />
        Tickets
      </Link>
      <PageHeader
        title={ticket.ticketNumber}
        description={ticket.title}
        actions={
          <>
            {statusBadge}
            {priorityBadge}
            {overdue ? (
              <span
                aria-label="This ticket is past its due date"
                role="img"
                className="inline-flex items-center gap-1 rounded-full bg-danger-soft px-2.5 py-1 text-xs font-medium text-danger"
              >
                <AlertTriangle aria-hidden className="size-3.5" />
                Overdue
              </span>
            ) : null}
            {headerActions}
          </>
        }
      />

      <div className="grid items-start gap-5 lg:grid-cols-[minmax(0,1fr)_320px]">
        <div className="flex min-w-0 flex-col gap-5">
          <OverviewSection ticket={ticket} />
          <CustomerSection customer={customer} />
          <ConversationSection conversation={conversation} />
          <OrderSection orderId={ticket.orderId} canViewOrders={can('orders.view')} />
          <NotesSection
            ticket={ticket}
            canEdit={can('tickets.edit')}
            authorName={noteAuthor}
            onAdd={(text) => actions.addTicketNote(ticket.id, text)}
          />
          <SlaSection />
          <ActivitySection ticket={ticket} />
        </div>
        <Card className="flex flex-col gap-4">
          <FactList facts={facts} />
          {can('tickets.edit') || transitions.length > 0 ? (
            <FormField label="Status transition">
              <Select
                value=""
                disabled={busy}
                onChange={(event) => {
                  const target = event.target.value as TicketStatus;
                  if (transitions.includes(target)) {
                    run(() => actions.changeTicketStatus(ticket.id, target));
                  }
                }}
              >
                <option value="">Choose next status</option>
                {transitions.map((target) => (
                  <option key={target} value={target}>
                    {statusLabelOf(target)}
                  </option>
                ))}
              </Select>
            </FormField>
          ) : null}
          {can('tickets.edit') ? (
            <FormField label="Priority">
              <Select
                value={ticket.priority}
                disabled={busy}
                onChange={(event) =>
                  run(() =>
                    actions.changeTicketPriority(ticket.id, event.target.value as TicketPriority),
                  )
                }
              >
                {TICKET_PRIORITIES.map((choice) => (
                  <option key={choice.value} value={choice.value}>
                    {choice.label}
                  </option>
                ))}
              </Select>
            </FormField>
          ) : null}
          {can('tickets.assign') ? (
            <FormField label="Assigned agent">
              <Select
                value={ticket.assignedAgentId ?? ''}
                disabled={busy}
                onChange={(event) => run(() => actions.assignTicket(ticket.id, event.target.value))}
              >
                <option value="">Unassigned</option>
                {agents.map((agent) => (
                  <option key={agent.value} value={agent.value}>
                    {agent.label}
                  </option>
                ))}
              </Select>
            </FormField>
          ) : null}
        </Card>
      </div>
    </PageLayout>
  );
}
