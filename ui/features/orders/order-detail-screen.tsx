// The order detail at /app/orders/:orderId: the whole order read by id, its lines and totals,
// the three statuses, the notes the service keeps and the order's timeline.
import { ArrowLeft, PackageX } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { Link, useLocation, useNavigate, useParams } from 'react-router-dom';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { ConfirmDialog } from '@/components/confirm-dialog';
import { FactList, type Fact } from '@/components/fact-list';
import { FormField } from '@/components/form';
import { Select, Textarea } from '@/components/input';
import { Money } from '@/components/money';
import { PageHeader, PageLayout, PageSection } from '@/components/page';
import { Skeleton } from '@/components/skeleton';
import { AccessRestrictedState, EmptyState } from '@/components/states';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { minorToDecimal, type Minor } from '@/core/money';
import { usePermissions } from '@/core/use-permissions';
import {
  FULFILLMENT_STATUSES,
  lineTotalMinor,
  orderStatusChoices,
  PAYMENT_STATUSES,
  timelineTime,
} from '@/features/orders/mappers';
import { OrderForm } from '@/features/orders/order-form';
import { useOrdersStore } from '@/features/orders/slice';
import type { FulfillmentStatus, Order, OrderStatus, PaymentStatus } from '@/features/orders/types';
import { agentName } from '@/features/team/public';

function useListAddress(): string {
  const state: unknown = useLocation().state;
  const listSearch =
    state !== null && typeof state === 'object' && 'listSearch' in state
      ? (state as { listSearch: unknown }).listSearch
      : '';
  return `/app/orders${typeof listSearch === 'string' ? listSearch : ''}`;
}

export default function OrderDetailScreen() {
  const { orderId = '' } = useParams();
  const { can } = usePermissions();
  const allowed = can('orders.view');
  const selectOrder = useOrdersStore((state) => state.selectOrder);
  const order = useOrdersStore((state) => state.orders.find((held) => held.id === orderId));
  const detailState = useOrdersStore((state) => state.orderDetailState);
  const listAddress = useListAddress();

  useEffect(() => {
    if (allowed) void selectOrder(orderId);
  }, [allowed, orderId, selectOrder]);

  if (!allowed) {
    return (
      <PageLayout variant="detail" label="Order">
        <AccessRestrictedState permissionKey="orders.view" />
      </PageLayout>
    );
  }

  if (!order) {
    return (
      <PageLayout variant="detail" label="Order">
        <h1 className="sr-only">Order</h1>
        {detailState === 'loading' || detailState === 'idle' ? (
          <div role="status" aria-label="Loading order" className="flex flex-col gap-4">
            <Skeleton className="h-8 w-64" />
            <Skeleton className="h-40 w-full" />
          </div>
        ) : (
          <EmptyState
            icon={PackageX}
            title="Order not found"
            description="This order does not exist or has been removed."
            action={
              <Button asChild variant="secondary">
                <Link to={listAddress}>Back to orders</Link>
              </Button>
            }
          />
        )}
      </PageLayout>
    );
  }

  return <OrderDetail order={order} listAddress={listAddress} />;
}

const money = (minor: Minor, currency: string) => (
  <Money amount={minorToDecimal(minor)} currency={currency} />
);

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Card>
      <PageSection title={title}>{children}</PageSection>
    </Card>
  );
}

function OrderDetail({ order, listAddress }: { order: Order; listAddress: string }) {
  const { can } = usePermissions();
  const navigate = useNavigate();
  const members = useOrdersStore((state) => state.members);
  const customer = useOrdersStore((state) =>
    state.orderCustomer?.id === order.customerId ? state.orderCustomer : null,
  );
  const actions = useOrdersStore.getState();
  const [editing, setEditing] = useState(false);
  const [confirmingCancel, setConfirmingCancel] = useState(false);
  const [cancelling, setCancelling] = useState(false);
  const [raisingTicket, setRaisingTicket] = useState(false);

  const customerName = customer?.name || order.customerName;
  const assignee = agentName(members, order.assignedAgentId, '');

  const createTicket = async () => {
    setRaisingTicket(true);
    try {
      const ticket = await actions.createTicket({
        title: `Order issue: ${order.orderNumber}`,
        description: `Ticket for order ${order.orderNumber}`,
        customerId: order.customerId,
        orderId: order.id,
        source: 'order',
        status: 'open',
        priority: 'normal',
        category: 'order_issue',
        tags: [],
      });
      navigate(`/app/tickets/${encodeURIComponent(ticket.id)}`);
    } catch {
      // The tickets domain has shown why.
      setRaisingTicket(false);
    }
  };

  const cancel = async () => {
    setCancelling(true);
    await actions.cancelOrder(order.id);
    setCancelling(false);
    setConfirmingCancel(false);
  };

  const headerActions: ReactNode[] = [];
  if (can('orders.edit')) {
    headerActions.push(
      <Button key="edit" variant="secondary" onClick={() => setEditing(true)}>
        Edit order
      </Button>,
    );
  }
  if (can('orders.cancel') && order.status !== 'cancelled') {
    headerActions.push(
      <Button key="cancel" variant="danger" onClick={() => setConfirmingCancel(true)}>
        Cancel order
      </Button>,
    );
  }
  if (can('inbox.create_ticket')) {
    headerActions.push(
      <Button
        key="ticket"
        variant="secondary"
        disabled={raisingTicket}
        onClick={() => void createTicket()}
      >
        Create ticket
      </Button>,
    );
  }

  const facts: Fact[] = [
    { key: 'status', label: 'Order', value: <StatusBadge status={order.status} dot /> },
    {
      key: 'payment',
      label: 'Payment',
      value: <StatusBadge status={order.paymentStatus} dot />,
    },
    {
      key: 'fulfillment',
      label: 'Fulfillment',
      value: <StatusBadge status={order.fulfillmentStatus} dot />,
    },
  ];
  if (customer) {
    facts.push({
      key: 'customer',
      label: 'Customer',
      value: (
        <Link
          className="focus-ring rounded-sm text-accent-strong hover:underline dark:text-accent"
          to={`/app/customers/${encodeURIComponent(order.customerId)}`}
        >
          {customer.name}
        </Link>
      ),
    });
    if (customer.phone) {
      facts.push({
        key: 'phone',
        label: 'Phone',
        value: <span className="font-mono">{customer.phone}</span>,
      });
    }
  }
  facts.push(
    {
      key: 'address',
      label: 'Delivery address',
      value: order.deliveryAddress || <span className="text-fg-secondary">Not set</span>,
    },
    { key: 'agent', label: 'Assigned agent', value: assignee || 'Unassigned' },
    { key: 'created', label: 'Created', value: <RelativeTime value={order.createdAt} /> },
    { key: 'updated', label: 'Updated', value: <RelativeTime value={order.updatedAt} /> },
  );

  return (
    <PageLayout variant="detail" label={`Order ${order.orderNumber}`}>
      <Link
        to={listAddress}
        className="focus-ring inline-flex w-fit items-center gap-1.5 rounded-sm text-sm font-medium text-fg-secondary hover:text-fg-primary"
      >
        <ArrowLeft aria-hidden className="size-4" />
        Orders
      </Link>
      <PageHeader
        title={<span className="font-mono">{order.orderNumber}</span>}
        description={customerName ? `${customerName} · Order detail` : 'Order detail'}
        actions={headerActions}
      />

      <div className="grid items-start gap-5 lg:grid-cols-[minmax(0,1fr)_320px]">
        <div className="flex min-w-0 flex-col gap-5">
          <LineItemsSection order={order} />
          <NotesSection order={order} canEdit={can('orders.edit')} />
          <TimelineSection order={order} />
        </div>
        <aside aria-label="Order summary">
          <Card className="flex flex-col gap-4">
            <FactList facts={facts} />
            <StatusControls order={order} />
          </Card>
        </aside>
      </div>

      {editing ? (
        <OrderForm
          order={order}
          onClose={() => setEditing(false)}
          onSave={(values, grants) => actions.updateOrder(order.id, values, grants)}
          onSaved={() => setEditing(false)}
        />
      ) : null}
      <ConfirmDialog
        open={confirmingCancel}
        title={`Cancel ${order.orderNumber}?`}
        description="This will cancel the order. The order record will be preserved for history. This action cannot be undone."
        confirmLabel="Cancel order"
        cancelLabel="Keep order"
        destructive
        busy={cancelling}
        onConfirm={() => void cancel()}
        onCancel={() => setConfirmingCancel(false)}
      />
    </PageLayout>
  );
}

/** The three status controls; each shows the held value, also after a refused change. */
function StatusControls({ order }: { order: Order }) {
  const { can } = usePermissions();
  const actions = useOrdersStore.getState();
  return (
    <div className="flex flex-col gap-3 border-t border-line pt-4">
      {can('orders.edit') ? (
        <FormField label="Order status">
          <Select
            value={order.status}
            onChange={(event) =>
              void actions.changeOrderStatus(order.id, event.target.value as OrderStatus)
            }
          >
            {orderStatusChoices(can('orders.cancel'), order.status).map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.value}
              </option>
            ))}
          </Select>
        </FormField>
      ) : (
        <p className="flex justify-between text-sm">
          <span className="text-fg-secondary">Order status</span>
          <span className="text-fg-primary">{order.status}</span>
        </p>
      )}
      {can('orders.update_payment') ? (
        <FormField label="Payment status">
          <Select
            value={order.paymentStatus}
            onChange={(event) =>
              void actions.changePaymentStatus(order.id, event.target.value as PaymentStatus)
            }
          >
            {PAYMENT_STATUSES.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.value}
              </option>
            ))}
          </Select>
        </FormField>
      ) : null}
      {can('orders.update_fulfillment') ? (
        <FormField label="Fulfillment status">
          <Select
            value={order.fulfillmentStatus}
            onChange={(event) =>
              void actions.changeFulfillmentStatus(
                order.id,
                event.target.value as FulfillmentStatus,
              )
            }
          >
            {FULFILLMENT_STATUSES.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.value}
              </option>
            ))}
          </Select>
        </FormField>
      ) : null}
    </div>
  );
}

function LineItemsSection({ order }: { order: Order }) {
  const currency = order.currency;
  return (
    <Section title={`Line items (${order.items.length})`}>
      <div className="overflow-x-auto">
        <table aria-label="Line items" className="w-full border-collapse text-sm">
          <thead>
            <tr className="border-b border-line text-left text-xs uppercase text-fg-secondary">
              <th scope="col" className="py-2 pr-4 font-semibold">
                Item
              </th>
              <th scope="col" className="py-2 pr-4 text-right font-semibold">
                Qty
              </th>
              <th scope="col" className="py-2 pr-4 text-right font-semibold">
                Unit price
              </th>
              <th scope="col" className="py-2 text-right font-semibold">
                Total
              </th>
            </tr>
          </thead>
          <tbody>
            {order.items.length === 0 ? (
              <tr>
                <td colSpan={4} className="py-4 text-center text-fg-secondary">
                  No line items recorded.
                </td>
              </tr>
            ) : (
              order.items.map((item) => (
                <tr key={item.id} className="border-b border-line last:border-b-0">
                  <td className="py-2 pr-4">
                    <p className="font-medium text-fg-primary">{item.productName}</p>
                    {item.sku ? (
                      <p className="font-mono text-xs text-fg-secondary">{item.sku}</p>
                    ) : null}
                  </td>
                  <td className="py-2 pr-4 text-right tabular-nums">{item.quantity}</td>
                  <td className="py-2 pr-4 text-right">{money(item.unitPriceMinor, currency)}</td>
                  <td className="py-2 text-right">{money(lineTotalMinor(item), currency)}</td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
      <div role="group" aria-label="Totals" className="ml-auto mt-4 w-full max-w-xs">
        <dl className="grid grid-cols-[1fr_auto] gap-x-6 gap-y-1 text-sm">
          <dt className="text-fg-secondary">Subtotal</dt>
          <dd className="text-right">{money(order.subtotalMinor, currency)}</dd>
          {order.discountMinor > 0 ? (
            <>
              <dt className="text-fg-secondary">Discount</dt>
              <dd className="text-right text-status-success">
                −{money(order.discountMinor, currency)}
              </dd>
            </>
          ) : null}
          <dt className="text-fg-secondary">Delivery</dt>
          <dd className="text-right">{money(order.deliveryFeeMinor, currency)}</dd>
          <dt className="font-semibold text-fg-primary">Total</dt>
          <dd className="text-right font-semibold text-fg-primary">
            {money(order.totalMinor, currency)}
          </dd>
        </dl>
      </div>
    </Section>
  );
}

function NotesSection({ order, canEdit }: { order: Order; canEdit: boolean }) {
  const addOrderNote = useOrdersStore((state) => state.addOrderNote);
  const [text, setText] = useState('');
  const [saving, setSaving] = useState(false);

  const add = async () => {
    setSaving(true);
    try {
      await addOrderNote(order.id, text);
      setText('');
    } catch {
      // The text stays, so nothing typed is lost; the toast has said why.
    } finally {
      setSaving(false);
    }
  };

  return (
    <Section title="Internal notes">
      {canEdit ? (
        <div className="mb-4 flex flex-col gap-2">
          <Textarea
            aria-label="Add an internal order note"
            placeholder="Add an internal note about this order…"
            rows={3}
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
          <Button
            className="self-end"
            variant="primary"
            size="sm"
            disabled={saving || text.trim() === ''}
            onClick={() => void add()}
          >
            Add note
          </Button>
        </div>
      ) : null}
      {order.notes.length === 0 ? (
        <p className="text-sm text-fg-secondary">No internal notes yet.</p>
      ) : (
        <ul aria-label="Order notes" className="flex flex-col divide-y divide-line">
          {order.notes.map((note) => (
            <li key={note.id} className="py-3 text-sm">
              <p className="whitespace-pre-wrap text-fg">{note.body}</p>
              <RelativeTime value={note.createdAt} className="text-xs text-fg-secondary" />
            </li>
          ))}
        </ul>
      )}
    </Section>
  );
}

function TimelineSection({ order }: { order: Order }) {
  return (
    <Section title="Order timeline">
      {order.timeline.length === 0 ? (
        <p className="text-sm text-fg-secondary">No timeline events yet.</p>
      ) : (
        <ol aria-label="Order timeline" className="flex flex-col gap-3">
          {order.timeline.map((entry) => (
            <li key={entry.id} className="text-sm">
              <p className="font-medium text-fg-primary">{entry.title}</p>
              {entry.body ? (
                <p className="whitespace-pre-wrap text-fg-secondary">{entry.body}</p>
              ) : null}
              <time dateTime={entry.createdAt} className="text-xs text-muted">
                {timelineTime(entry.createdAt)}
              </time>
            </li>
          ))}
        </ol>
      )}
    </Section>
  );
}
