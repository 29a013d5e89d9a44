// The customer's orders, newest first, as the service has them (not just those on the order
// list's current page).
import { Link } from 'react-router-dom';
import { Money } from '@/components/money';
import { RelatedRecordsCard } from '@/components/related-records-card';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { minorToDecimal } from '@/core/money';
import { usePermissions } from '@/core/use-permissions';
import { useCustomerOrders } from '@/features/orders/public';

function emptyText(state: string | undefined): [string, string] {
  if (state === 'error') {
    return ['Orders could not be loaded', 'Check your connection and open the profile again.'];
  }
  if (state === 'success') return ['No orders', 'This customer has not placed any orders.'];
  return ['Loading orders…', "This customer's orders are being read."];
}

export function CustomerOrdersCard({ customerId }: { customerId: string }) {
  const { can } = usePermissions();
  // Without the right to see orders there is nothing to ask the service for.
  return can('orders.view') ? <OrdersCard customerId={customerId} /> : null;
}

function OrdersCard({ customerId }: { customerId: string }) {
  const held = useCustomerOrders(customerId);
  const [emptyTitle, emptyDescription] = emptyText(held?.state);
  return (
    <RelatedRecordsCard
      title="Orders"
      linkTo="/app/orders"
      linkLabel="View all orders"
      emptyTitle={emptyTitle}
      emptyDescription={emptyDescription}
      records={held?.items ?? []}
      rowClassName="flex items-center gap-3 py-2.5 text-sm"
      renderRow={(order) => (
        <>
          <Link
            to={`/app/orders/${encodeURIComponent(order.id)}`}
            className="focus-ring rounded-sm font-mono font-medium text-fg-primary hover:underline"
          >
            {order.orderNumber}
          </Link>
          <StatusBadge status={order.status} size="sm" />
          <RelativeTime value={order.createdAt} className="flex-1 text-xs text-fg-secondary" />
          <Money amount={minorToDecimal(order.totalMinor)} currency={order.currency} />
        </>
      )}
    />
  );
}
