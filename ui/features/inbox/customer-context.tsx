// The right column: who the customer is, what to do for them, their latest order and note.
import { useEffect, useState } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { Button } from '@/components/button';
import { FactList, type Fact } from '@/components/fact-list';
import { Money } from '@/components/money';
import { StatusBadge } from '@/components/status-badge';
import { minorToDecimal } from '@/core/money';
import { usePermissions } from '@/core/use-permissions';
import {
  CustomerForm,
  customerLookup,
  TagChip,
  type CustomerChoice,
} from '@/features/customers/public';
import { useCustomerOrders } from '@/features/orders/public';
import { agentName, useAgentDirectory } from '@/features/team/public';
import type { TicketCreateValues } from '@/features/tickets/public';
import { Avatar } from '@/features/inbox/avatar';
import { useInboxScreenStore } from '@/features/inbox/inbox-store';
import { displayName, type ConversationPerson } from '@/features/inbox/people';
import type { Conversation } from '@/features/inbox/types';

/** The ticket the inbox raises for a conversation. */
export function ticketFromConversation(
  conversation: Conversation,
  customerName: string,
): TicketCreateValues {
  return {
    title: `Support: ${customerName}`,
    description: `Ticket from conversation ${conversation.id}`,
    customerId: conversation.customerId,
    conversationId: conversation.id,
    source: 'inbox',
    status: 'open',
    priority: 'normal',
    category: 'general',
    tags: [],
  };
}

/** Reads a customer the workspace does not hold, so the panel can still say who it is. */
function useCustomerChoice(customerId: string, held: boolean): CustomerChoice | null {
  const [choice, setChoice] = useState<CustomerChoice | null>(null);
  useEffect(() => {
    if (held || !customerId) return;
    let current = true;
    customerLookup.byId(customerId).then(
      (found) => {
        if (current) setChoice(found);
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [customerId, held]);
  return !held && choice?.id === customerId ? choice : null;
}

export function CustomerContext({
  conversation,
  person,
}: {
  conversation: Conversation;
  person: ConversationPerson;
}) {
  const { can } = usePermissions();
  const navigate = useNavigate();
  const agents = useAgentDirectory();
  const tags = useInboxScreenStore((state) => state.tags);
  const assigned = useInboxScreenStore((state) =>
    agentName(state.members, conversation.assignment.agentId, 'Unassigned'),
  );
  const { createTicket, updateCustomer } = useInboxScreenStore.getState();
  const [editing, setEditing] = useState(false);
  const [creating, setCreating] = useState(false);

  const customer = person.customer;
  const looked = useCustomerChoice(conversation.customerId, customer !== undefined);
  const name =
    displayName(person) === 'Unknown customer' && looked ? looked.name : displayName(person);
  const contact = person.email || looked?.email || person.phone || looked?.phone || '';

  const raiseTicket = () => {
    setCreating(true);
    createTicket(ticketFromConversation(conversation, name))
      .then((ticket) => navigate(`/app/tickets/${encodeURIComponent(ticket.id)}`))
      // The ticket slice shows why it was refused.
      .catch(() => undefined)
      .finally(() => setCreating(false));
  };

  const facts: Fact[] = [];
  if (customer) {
    facts.push(
      { key: 'status', label: 'Status', value: customer.status },
      {
        key: 'orders',
        label: 'Orders',
        value: (
          <>
            {customer.orderCount}
            {customer.totalSpentMinor > 0 ? (
              <>
                {' — '}
                <Money amount={minorToDecimal(customer.totalSpentMinor)} currency="KES" />
              </>
            ) : null}
          </>
        ),
      },
      { key: 'tickets', label: 'Open tickets', value: customer.openTicketCount },
    );
  }
  facts.push({ key: 'assigned', label: 'Assigned', value: assigned });

  const customerTags = customer
    ? customer.tagIds.flatMap((id) => tags.filter((tag) => tag.id === id))
    : [];
  // The customer record's own summary when it has one, else their newest order read by id.
  const orders = useCustomerOrders(can('orders.view') ? conversation.customerId : '');
  const summary = customer?.recentOrders[0];
  const newest = orders?.items[0];
  const order = summary
    ? { number: summary.orderNumber, status: summary.status, total: summary.total }
    : newest
      ? {
          number: newest.orderNumber,
          status: newest.status,
          total: minorToDecimal(newest.totalMinor),
        }
      : undefined;
  const note = customer?.notes[0];

  return (
    <aside
      aria-label="Customer context"
      className="scrollbar-thin flex w-[310px] shrink-0 flex-col gap-4 overflow-y-auto border-l border-line p-4"
    >
      <div className="flex flex-col items-center gap-2 text-center">
        <Avatar person={person} large />
        <h2 className="text-base font-semibold text-heading">{name}</h2>
        {contact ? <p className="text-sm text-fg-secondary">{contact}</p> : null}
      </div>
      <div className="flex flex-wrap justify-center gap-2">
        <Button asChild variant="secondary" size="sm">
          <Link
            to={`/app/customers/${encodeURIComponent(conversation.customerId)}`}
            aria-label={`Open ${name}'s profile`}
          >
            Profile
          </Link>
        </Button>
        {customer && can('customers.edit') ? (
          <Button
            variant="secondary"
            size="sm"
            aria-label={`Edit ${name}`}
            onClick={() => setEditing(true)}
          >
            Edit
          </Button>
        ) : null}
        {can('inbox.create_ticket') ? (
          <Button
            variant="secondary"
            size="sm"
            aria-label="Create a support ticket from this conversation"
            disabled={creating}
            onClick={raiseTicket}
          >
            Create ticket
          </Button>
        ) : null}
      </div>
      <FactList facts={facts} />
      {customerTags.length > 0 ? (
        <ul aria-label="Tags" className="flex flex-wrap gap-1.5">
          {customerTags.map((tag) => (
            <li key={tag.id}>
              <TagChip color={tag.color}>{tag.label}</TagChip>
            </li>
          ))}
        </ul>
      ) : null}
      <section className="flex flex-col gap-1.5">
        <h3 className="text-sm font-semibold text-heading">Recent order</h3>
        {order ? (
          <p className="flex flex-wrap items-center gap-2 text-sm">
            <span>{order.number}</span>
            <StatusBadge status={order.status} size="sm" />
            <Money amount={order.total} currency="KES" />
          </p>
        ) : (
          <p className="text-sm text-fg-secondary">No orders yet.</p>
        )}
      </section>
      <section className="flex flex-col gap-1.5">
        <h3 className="text-sm font-semibold text-heading">Latest note</h3>
        <p className="whitespace-pre-wrap text-sm text-fg-secondary">
          {note ? note.body : 'No notes saved.'}
        </p>
      </section>
      {customer ? (
        <CustomerForm
          open={editing}
          customer={customer}
          tags={tags}
          agents={agents}
          canAssign={can('customers.assign')}
          onClose={() => setEditing(false)}
          onSave={async (values) => {
            await updateCustomer(customer.id, values);
            setEditing(false);
          }}
        />
      ) : null}
    </aside>
  );
}
