import { Card } from '@/components/card';
import { PageSection } from '@/components/page';
import { StatusBadge } from '@/components/status-badge';

const allStatuses = [
  'active',
  'delivered',
  'completed',
  'open',
  'in_progress',
  'scheduled',
  'pending',
  'waiting',
  'paused',
  'failed',
  'overdue',
  'draft',
  'archived',
  'cancelled',
  'awaiting_payment',
];

function BadgesCard() {
  return (
    <Card className="flex flex-col gap-4">
      <div className="flex flex-wrap gap-2">
        {allStatuses.map((status) => (
          <StatusBadge key={status} status={status} />
        ))}
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <StatusBadge status="delivered" dot />
        <StatusBadge status="queued" dot />
        <StatusBadge status="paused" dot size="sm" />
        <StatusBadge status="failed" size="sm" label="send failed" />
      </div>
    </Card>
  );
}

export function BadgesSection() {
  return (
    <PageSection title="Status badges">
      <BadgesCard />
    </PageSection>
  );
}
