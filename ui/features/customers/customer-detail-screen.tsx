// The customer detail at /app/customers/:customerId: the profile, its tags and notes, and what
// the workspace holds of the customer's conversations, orders, tickets and messages.
import { ArrowLeft, MessageSquareText, Pencil, UserX } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { Link, useLocation, useNavigate, useParams } from 'react-router-dom';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { Select, Textarea } from '@/components/input';
import { cn } from '@/components/lib/cn';
import { Money } from '@/components/money';
import { PageHeader, PageLayout, PageSection } from '@/components/page';
import { Skeleton } from '@/components/skeleton';
import { AccessRestrictedState, EmptyState, ErrorState } from '@/components/states';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { useAppStore } from '@/core/store';
import { usePermissions } from '@/core/use-permissions';
import { agentName, useAgentDirectory } from '@/features/team/agent-directory';
import { customerStatusLabel } from '@/features/customers/columns';
import { CustomerForm } from '@/features/customers/customer-form';
import {
  conversationsOf,
  ordersOf,
  recentMessagesOf,
  ticketsOf,
} from '@/features/customers/held-records';
import { fullName } from '@/features/customers/mappers';
import { tagInk, tagTint } from '@/features/customers/tag-chip';
import type { Customer } from '@/features/customers/types';

function Stat({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex items-baseline justify-between gap-3 py-1.5 text-sm">
      <dt className="text-fg-secondary">{label}</dt>
      <dd className="font-medium text-fg-primary tabular-nums">{children}</dd>
    </div>
  );
}

function EmptyLine({ children }: { children: ReactNode }) {
  return <p className="text-sm text-fg-secondary">{children}</p>;
}

function useListAddress(): string {
  const state: unknown = useLocation().state;
  const listSearch =
    state !== null && typeof state === 'object' && 'listSearch' in state
      ? (state as { listSearch: unknown }).listSearch
      : '';
  return `/app/customers${typeof listSearch === 'string' ? listSearch : ''}`;
}

export default function CustomerDetailScreen() {
  const { customerId = '' } = useParams();
  const { can } = usePermissions();
  const loadCustomer = useAppStore((state) => state.loadCustomer);
  const detail = useAppStore((state) => state.customerDetail);
  const detailState = useAppStore((state) => state.customerDetailState);
  const listAddress = useListAddress();
  const allowed = can('customers.view');

  useEffect(() => {
    if (allowed) void loadCustomer(customerId);
  }, [allowed, customerId, loadCustomer]);

  if (!allowed) {
    return (
      <PageLayout variant="detail" label="Customer">
        <AccessRestrictedState permissionKey="customers.view" />
      </PageLayout>
    );
  }

  const customer = detail?.id === customerId ? detail : null;
  if (!customer) {
    return (
      <PageLayout variant="detail" label="Customer">
        {/* The page keeps its heading while there is no customer to name. */}
        <h1 className="sr-only">Customer</h1>
        {detailState === 'loading' || detailState === 'idle' ? (
          <div role="status" aria-label="Loading customer" className="flex flex-col gap-4">
            <Skeleton className="h-8 w-64" />
            <Skeleton className="h-40 w-full" />
          </div>
        ) : detailState === 'error' ? (
          <ErrorState
            title="Customer could not be loaded"
            description="Check your connection and try again."
            action={
              <Button variant="secondary" onClick={() => void loadCustomer(customerId)}>
                Try again
              </Button>
            }
          />
        ) : (
          <EmptyState
            icon={UserX}
            title="Customer not found"
            description="This customer record does not exist or has been removed."
            action={
              <Button asChild variant="secondary">
                <Link to={listAddress}>Back to customers</Link>
              </Button>
            }
          />
        )}
      </PageLayout>
    );
  }

  return <CustomerDetail customer={customer} listAddress={listAddress} />;
}

function CustomerDetail({ customer, listAddress }: { customer: Customer; listAddress: string }) {
  const { can } = usePermissions();
  const navigate = useNavigate();
  const agents = useAgentDirectory();
  const members = useAppStore((state) => state.members);
  const tags = useAppStore((state) => state.tags);
  const conversations = useAppStore((state) => state.conversations);
  const messages = useAppStore((state) => state.messages);
  const orders = useAppStore((state) => state.orders);
  const tickets = useAppStore((state) => state.tickets);
  const loadTags = useAppStore((state) => state.loadTags);
  const updateCustomer = useAppStore((state) => state.updateCustomer);
  const archiveCustomer = useAppStore((state) => state.archiveCustomer);
  const restoreCustomer = useAppStore((state) => state.restoreCustomer);
  const addCustomerNote = useAppStore((state) => state.addCustomerNote);
  const setCustomerTags = useAppStore((state) => state.setCustomerTags);
  const assignCustomerAgent = useAppStore((state) => state.assignCustomerAgent);

  const [editing, setEditing] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);
  const [note, setNote] = useState('');
  const [savingNote, setSavingNote] = useState(false);

  useEffect(() => {
    // Once per visit: a workspace without tags or members should not ask on every render.
    const { members: held, loadMembers } = useAppStore.getState();
    if (tags.length === 0) void loadTags();
    if (held.length === 0) void loadMembers();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Records from the service carry the whole name in the first name.
  const name = fullName(customer).trim();
  const assignee = agentName(members, customer.assignedAgentId, '');
  const archived = customer.status === 'archived';
  const heldConversations = conversationsOf(conversations, customer.id);
  const heldOrders = ordersOf(orders, customer.id);
  const heldTickets = ticketsOf(tickets, customer.id);
  const recentMessages = recentMessagesOf(messages, customer.id);
  const ownTags = tags.filter((tag) => customer.tagIds.includes(tag.id));

  const description = [customer.phone, customer.email, assignee].filter(Boolean).join(' · ');

  const toggleTag = (tagId: string) => {
    const tagIds = customer.tagIds.includes(tagId)
      ? customer.tagIds.filter((id) => id !== tagId)
      : [...customer.tagIds, tagId];
    void setCustomerTags(customer.id, tagIds);
  };

  const submitNote = async () => {
    setSavingNote(true);
    try {
      // The text stays in the field unless the note was kept.
      if (await addCustomerNote(customer.id, note)) setNote('');
    } finally {
      setSavingNote(false);
    }
  };

  const confirm = async () => {
    setBusy(true);
    try {
      if (archived) await restoreCustomer(customer.id);
      else await archiveCustomer(customer.id);
    } finally {
      setBusy(false);
      setConfirming(false);
    }
  };

  const newestConversation = heldConversations[0];

  return (
    <PageLayout variant="detail" label={`Customer ${name}`}>
      <Link
        to={listAddress}
        className="focus-ring inline-flex w-fit items-center gap-1.5 rounded-sm text-sm font-medium text-fg-secondary hover:text-fg-primary"
      >
        <ArrowLeft aria-hidden className="size-4" />
        Customers
      </Link>
      <PageHeader
        title={name}
        description={description}
        actions={
          <>
            {newestConversation ? (
              <Button
                variant="secondary"
                onClick={() => navigate(`/app/inbox/${encodeURIComponent(newestConversation.id)}`)}
              >
                <MessageSquareText aria-hidden />
                Return to inbox
              </Button>
            ) : null}
            {can('customers.edit') ? (
              <Button variant="primary" onClick={() => setEditing(true)}>
                <Pencil aria-hidden />
                Edit customer
              </Button>
            ) : null}
          </>
        }
      />

      <div className="grid items-start gap-5 lg:grid-cols-[320px_minmax(0,1fr)]">
        <Card className="flex flex-col gap-4">
          <div className="flex items-center gap-3">
            <span
              aria-hidden
              className="grid size-12 shrink-0 place-items-center rounded-full bg-accent-soft text-lg font-semibold text-accent-strong dark:text-accent"
            >
              {customer.firstName.charAt(0).toUpperCase() || '?'}
            </span>
            <div className="min-w-0">
              <p className="truncate font-semibold text-heading">{name}</p>
              <StatusBadge
                status={customer.status}
                label={customerStatusLabel(customer.status)}
                size="sm"
              />
            </div>
          </div>
          <dl className="divide-y divide-line border-y border-line">
            <Stat label="Total spent">
              <Money amount={customer.totalSpent} currency="KES" />
            </Stat>
            <Stat label="Orders">{customer.orderCount}</Stat>
            <Stat label="Open tickets">{customer.openTicketCount}</Stat>
            <Stat label="Last interaction">
              <RelativeTime value={customer.lastInteractionAt} />
            </Stat>
          </dl>
          <div className="flex flex-col gap-1.5">
            {can('customers.assign') ? (
              <>
                <label htmlFor="customer-agent" className="text-sm font-medium text-fg-primary">
                  Assigned agent
                </label>
                <Select
                  id="customer-agent"
                  value={customer.assignedAgentId ?? ''}
                  onChange={(event) =>
                    void assignCustomerAgent(customer.id, event.target.value || null)
                  }
                >
                  <option value="">Unassigned</option>
                  {agents.map((agent) => (
                    <option key={agent.value} value={agent.value}>
                      {agent.label}
                    </option>
                  ))}
                </Select>
              </>
            ) : (
              <>
                <span className="text-sm font-medium text-fg-primary">Assigned agent</span>
                <span className="text-sm text-fg">{assignee || 'Unassigned'}</span>
              </>
            )}
          </div>
          {can('customers.archive') ? (
            <Button
              variant={archived ? 'secondary' : 'danger-outline'}
              onClick={() => setConfirming(true)}
            >
              {archived ? 'Restore customer' : 'Archive customer'}
            </Button>
          ) : null}
        </Card>

        <div className="flex min-w-0 flex-col gap-5">
          <Card>
            <PageSection title="Profile details">
              <div className="flex flex-col gap-2">
                <h3 className="text-sm font-medium text-fg-primary">Tags</h3>
                {tags.length === 0 ? (
                  <EmptyLine>No tags defined.</EmptyLine>
                ) : can('customers.edit') ? (
                  <div className="flex flex-wrap gap-2">
                    {tags.map((tag) => {
                      const pressed = customer.tagIds.includes(tag.id);
                      return (
                        <button
                          key={tag.id}
                          type="button"
                          aria-pressed={pressed}
                          onClick={() => toggleTag(tag.id)}
                          style={pressed ? tagTint(tag.color) : undefined}
                          className={cn(
                            'focus-ring rounded-full border px-2.5 py-1 text-xs font-medium transition-colors',
                            pressed && tagInk,
                            !pressed &&
                              'border-dashed border-line-strong text-fg-secondary hover:bg-soft',
                          )}
                        >
                          {tag.label}
                        </button>
                      );
                    })}
                  </div>
                ) : ownTags.length > 0 ? (
                  <div className="flex flex-wrap gap-2">
                    {ownTags.map((tag) => (
                      <span
                        key={tag.id}
                        style={tagTint(tag.color)}
                        className={cn(
                          'rounded-full border px-2.5 py-1 text-xs font-medium',
                          tagInk,
                        )}
                      >
                        {tag.label}
                      </span>
                    ))}
                  </div>
                ) : (
                  <EmptyLine>No tags.</EmptyLine>
                )}
              </div>
              {customer.customFields.length > 0 ? (
                <div className="mt-4 flex flex-col gap-2">
                  <h3 className="text-sm font-medium text-fg-primary">Custom fields</h3>
                  <dl className="grid grid-cols-[minmax(0,160px)_minmax(0,1fr)] gap-x-4 gap-y-1 text-sm">
                    {customer.customFields.map((field) => (
                      <div key={field.id} className="contents">
                        <dt className="truncate text-fg-secondary">{field.label}</dt>
                        <dd className="text-fg-primary">{field.value || '—'}</dd>
                      </div>
                    ))}
                  </dl>
                </div>
              ) : null}
            </PageSection>
          </Card>

          <Card>
            <PageSection title="Customer notes">
              {can('customers.edit') ? (
                <form
                  className="flex flex-col gap-2"
                  onSubmit={(event) => {
                    event.preventDefault();
                    void submitNote();
                  }}
                >
                  <Textarea
                    aria-label="Add a customer note"
                    placeholder="Add an internal note about this customer…"
                    value={note}
                    onChange={(event) => setNote(event.target.value)}
                  />
                  <Button
                    type="submit"
                    variant="primary"
                    className="self-end"
                    disabled={note.trim() === '' || savingNote}
                  >
                    Add note
                  </Button>
                </form>
              ) : null}
              {customer.notes.length === 0 ? (
                <EmptyLine>No notes yet.</EmptyLine>
              ) : (
                <ul aria-label="Notes" className="flex flex-col divide-y divide-line">
                  {customer.notes.map((entry) => (
                    <li key={entry.id} className="py-2.5">
                      <p className="whitespace-pre-wrap text-sm text-fg-primary">{entry.body}</p>
                      <RelativeTime value={entry.createdAt} className="text-xs text-fg-secondary" />
                    </li>
                  ))}
                </ul>
              )}
            </PageSection>
          </Card>

          <Card>
            <PageSection
              title="Conversations"
              actions={
                <Button asChild variant="ghost" size="sm">
                  <Link to="/app/inbox">View inbox</Link>
                </Button>
              }
            >
              {heldConversations.length === 0 ? (
                <EmptyState
                  compact
                  title="No conversations"
                  description="This customer has no conversation history."
                />
              ) : (
                <ul className="flex flex-col divide-y divide-line">
                  {heldConversations.map((conversation) => (
                    <li key={conversation.id}>
                      <Link
                        to={`/app/inbox/${encodeURIComponent(conversation.id)}`}
                        className="focus-ring flex items-center gap-3 rounded-md px-1 py-2.5 hover:bg-soft"
                      >
                        <StatusBadge status={conversation.status} size="sm" />
                        <span className="w-20 shrink-0 text-xs text-fg-secondary">
                          {conversation.unreadCount > 0
                            ? `${conversation.unreadCount} unread`
                            : 'read'}
                        </span>
                        <span className="min-w-0 flex-1 truncate text-sm text-fg-primary">
                          {conversation.lastMessagePreview}
                        </span>
                        <RelativeTime
                          value={conversation.lastMessageAt}
                          className="text-xs text-fg-secondary"
                        />
                      </Link>
                    </li>
                  ))}
                </ul>
              )}
            </PageSection>
          </Card>

          <div className="grid gap-5 xl:grid-cols-2">
            <RelatedRecordsCard
              title="Orders"
              linkTo="/app/orders"
              linkLabel="View all orders"
              emptyTitle="No orders"
              emptyDescription="This customer has not placed any orders."
              records={heldOrders}
              rowClassName="flex items-center gap-3 py-2.5 text-sm"
              renderRow={(order) => (
                <>
                  <span className="font-medium text-fg-primary">{order.orderNumber}</span>
                  <StatusBadge status={order.status} size="sm" />
                  <RelativeTime
                    value={order.createdAt}
                    className="flex-1 text-xs text-fg-secondary"
                  />
                  <Money amount={order.total} currency="KES" />
                </>
              )}
            />

            <RelatedRecordsCard
              title="Support tickets"
              linkTo="/app/tickets"
              linkLabel="View all tickets"
              emptyTitle="No tickets"
              emptyDescription="This customer has no support tickets."
              records={heldTickets}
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
          </div>

          <Card>
            <PageSection title="Recent messages">
              {recentMessages.length === 0 ? (
                <EmptyLine>No messages yet.</EmptyLine>
              ) : (
                <ul className="flex flex-col gap-3">
                  {recentMessages.map((message) => (
                    <li key={message.id} className="flex gap-3">
                      <span
                        aria-hidden
                        className={cn(
                          'mt-1.5 size-2 shrink-0 rounded-full',
                          message.direction === 'incoming' ? 'bg-status-info' : 'bg-status-success',
                        )}
                      />
                      <div className="min-w-0 flex-1">
                        <p className="text-[0.6875rem] font-semibold uppercase tracking-wide text-fg-secondary">
                          {message.direction.toUpperCase()}
                        </p>
                        <p className="line-clamp-2 text-sm text-fg-primary">{message.body}</p>
                      </div>
                      <RelativeTime
                        value={message.createdAt}
                        className="text-xs text-fg-secondary"
                      />
                    </li>
                  ))}
                </ul>
              )}
            </PageSection>
          </Card>
        </div>
      </div>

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

      <ConfirmDialog
        open={confirming}
        busy={busy}
        title={`${archived ? 'Restore' : 'Archive'} ${name}?`}
        description={
          archived
            ? 'Restoring this customer will make them visible in active lists again.'
            : 'Archived customers are hidden from active lists. You can restore them at any time.'
        }
        confirmLabel={archived ? 'Restore' : 'Archive'}
        destructive={!archived}
        onConfirm={() => void confirm()}
        onCancel={() => setConfirming(false)}
      />
    </PageLayout>
  );
}

/** A customer's records of another kind (orders, tickets) as held by the workspace, with a way to all of them. */
function RelatedRecordsCard<T extends { id: string }>({
  title,
  linkTo,
  linkLabel,
  emptyTitle,
  emptyDescription,
  records,
  rowClassName,
  renderRow,
}: {
  title: string;
  linkTo: string;
  linkLabel: string;
  emptyTitle: string;
  emptyDescription: string;
  records: readonly T[];
  rowClassName: string;
  renderRow: (record: T) => ReactNode;
}) {
  return (
    <Card>
      <PageSection
        title={title}
        actions={
          <Button asChild variant="ghost" size="sm">
            <Link to={linkTo}>{linkLabel}</Link>
          </Button>
        }
      >
        {records.length === 0 ? (
          <EmptyState compact title={emptyTitle} description={emptyDescription} />
        ) : (
          <ul className="flex flex-col divide-y divide-line">
            {records.map((record) => (
              <li key={record.id} className={rowClassName}>
                {renderRow(record)}
              </li>
            ))}
          </ul>
        )}
      </PageSection>
    </Card>
  );
}
