import { Card } from '@/components/card';
import { FactList } from '@/components/fact-list';
import { Money } from '@/components/money';
import { PageSection } from '@/components/page';
import { RelatedRecordsCard } from '@/components/related-records-card';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { demoCustomers } from '../demo-data';

const customer = demoCustomers[0]!;

const orders = [
  { id: 'o-3', number: 'ORD-1042', status: 'delivered', total: 4_250 },
  { id: 'o-2', number: 'ORD-0987', status: 'awaiting_payment', total: 1_180 },
];

/** The pieces a record's detail screen is built from, beside each other. */
export function DetailSection() {
  return (
    <PageSection title="Detail cards" subheading="Facts of a record and its related records.">
      <div className="grid grid-cols-[repeat(auto-fit,minmax(20rem,1fr))] items-start gap-5">
        <Card className="flex flex-col gap-4">
          <p className="font-semibold text-heading">{customer.name}</p>
          <FactList
            facts={[
              {
                key: 'spent',
                label: 'Total spent',
                value: <Money amount={customer.lifetimeValue} />,
              },
              { key: 'orders', label: 'Orders', value: customer.orders },
              {
                key: 'seen',
                label: 'Last interaction',
                value: <RelativeTime value={customer.lastSeen} />,
              },
            ]}
          />
          <FactList
            layout="grid"
            facts={[
              { key: 'city', label: 'City', value: customer.city },
              { key: 'phone', label: 'WhatsApp number', value: customer.phone },
              { key: 'language', label: 'Preferred language', value: '—' },
            ]}
          />
        </Card>
        <RelatedRecordsCard
          title="Orders"
          linkTo="/"
          linkLabel="View all orders"
          emptyTitle="No orders"
          emptyDescription="This customer has not placed any orders."
          records={orders}
          rowClassName="flex items-center gap-3 py-2.5 text-sm"
          renderRow={(order) => (
            <>
              <span className="flex-1 font-medium text-fg-primary">{order.number}</span>
              <StatusBadge status={order.status} size="sm" />
              <Money amount={order.total} />
            </>
          )}
        />
        <RelatedRecordsCard
          title="Support tickets"
          linkTo="/"
          linkLabel="View all tickets"
          emptyTitle="No tickets"
          emptyDescription="This customer has no support tickets."
          records={[]}
          renderRow={() => null}
        />
      </div>
    </PageSection>
  );
}
