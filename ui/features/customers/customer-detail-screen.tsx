// The customer detail at /app/customers/:customerId: the profile, its tags and notes, and what
// the workspace holds of the customer's conversations, orders, tickets and messages.
import { ArrowLeft, MessageSquareText, Pencil, UserX } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Link, useLocation, useNavigate, useParams } from 'react-router-dom';
import { Button } from '@/components/button';
import { PageHeader, PageLayout } from '@/components/page';
import { Skeleton } from '@/components/skeleton';
import { AccessRestrictedState, EmptyState, ErrorState } from '@/components/states';
import { useCustomersStore } from '@/features/customers/slice';
import { usePermissions } from '@/core/use-permissions';
import { agentName, useAgentDirectory } from '@/features/team/public';
import { CustomerConversationsCard } from '@/features/customers/customer-conversations-card';
import { CustomerForm } from '@/features/customers/customer-form';
import { CustomerMessagesCard } from '@/features/customers/customer-messages-card';
import { CustomerNotesCard } from '@/features/customers/customer-notes-card';
import { CustomerOrdersCard } from '@/features/customers/customer-orders-card';
import { CustomerProfileCard } from '@/features/customers/customer-profile-card';
import { CustomerSummaryCard } from '@/features/customers/customer-summary-card';
import { CustomerTicketsCard } from '@/features/customers/customer-tickets-card';
import { conversationsOf } from '@/features/customers/held-records';
import { fullName } from '@/features/customers/mappers';
import type { Customer } from '@/features/customers/types';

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
  const loadCustomer = useCustomersStore((state) => state.loadCustomer);
  const detail = useCustomersStore((state) => state.customerDetail);
  const detailState = useCustomersStore((state) => state.customerDetailState);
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
  const members = useCustomersStore((state) => state.members);
  const tags = useCustomersStore((state) => state.tags);
  const conversations = useCustomersStore((state) => state.conversations);
  const loadTags = useCustomersStore((state) => state.loadTags);
  const updateCustomer = useCustomersStore((state) => state.updateCustomer);
  const [editing, setEditing] = useState(false);

  useEffect(() => {
    // Once per visit: a workspace without tags or members should not ask on every render.
    const { members: held, loadMembers } = useCustomersStore.getState();
    if (tags.length === 0) void loadTags();
    if (held.length === 0) void loadMembers();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Records from the service carry the whole name in the first name.
  const name = fullName(customer).trim();
  const assignee = agentName(members, customer.assignedAgentId, '');
  const description = [customer.phone, customer.email, assignee].filter(Boolean).join(' · ');
  const newestConversation = conversationsOf(conversations, customer.id)[0];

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
        <CustomerSummaryCard customer={customer} name={name} />
        <div className="flex min-w-0 flex-col gap-5">
          <CustomerProfileCard customer={customer} />
          <CustomerNotesCard customer={customer} />
          <CustomerConversationsCard customerId={customer.id} />
          <div className="grid gap-5 xl:grid-cols-2">
            <CustomerOrdersCard customerId={customer.id} />
            <CustomerTicketsCard customerId={customer.id} />
          </div>
          <CustomerMessagesCard customerId={customer.id} />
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
    </PageLayout>
  );
}
