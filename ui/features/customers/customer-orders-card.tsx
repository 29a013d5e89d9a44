// The customer's orders held by the workspace, newest first.
import { Money } from '@/components/money';
import { RelatedRecordsCard } from '@/components/related-records-card';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { useCustomersStore } from '@/features/customers/slice';
import { ordersOf } from '@/features/customers/held-records';

export function CustomerOrdersCard({ customerId }: { customerId: string }) {
  const orders = useCustomersStore((state) => state.orders);
  return (
    <RelatedRecordsCard
      title="Orders"
      linkTo="/app/orders"
      linkLabel="View all orders"
      emptyTitle="No orders"
      emptyDescription="This customer has not placed any orders."
      records={ordersOf(orders, customerId)}
      rowClassName="flex items-center gap-3 py-2.5 text-sm"
      renderRow={(order) => (
        <>
          <span className="font-medium text-fg-primary">{order.orderNumber}</span>
          <StatusBadge status={order.status} size="sm" />
          <RelativeTime value={order.createdAt} className="flex-1 text-xs text-fg-secondary" />
          <Money amount={order.total} currency="KES" />
        </>
      )}
    />
  );
}
