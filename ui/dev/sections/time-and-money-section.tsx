import type { ReactNode } from 'react';
import { Card } from '@/components/card';
import { Money } from '@/components/money';
import { PageSection } from '@/components/page';
import { AbsoluteTime, RelativeTime } from '@/components/time';

function Fact({ term, children }: { term: string; children: ReactNode }) {
  return (
    <div className="min-w-0 rounded-lg border border-line bg-subtle px-3.5 py-3">
      <dt className="text-xs font-medium text-fg-secondary">{term}</dt>
      <dd className="mt-1 truncate text-sm font-medium text-fg-primary">{children}</dd>
    </div>
  );
}

function TimeAndMoneyCard() {
  const lastWeek = new Date(Date.now() - 6 * 86_400_000).toISOString();
  const inTwoHours = new Date(Date.now() + 2 * 3_600_000).toISOString();
  return (
    <Card>
      <dl className="grid grid-cols-2 gap-3 xl:grid-cols-4">
        <Fact term="Absolute time">
          <AbsoluteTime value="2026-03-07T14:05:00" />
        </Fact>
        <Fact term="Relative, past">
          <RelativeTime value={lastWeek} />
        </Fact>
        <Fact term="Relative, future">
          <RelativeTime value={inTwoHours} />
        </Fact>
        <Fact term="Missing time">
          <AbsoluteTime value={null} />
        </Fact>
        <Fact term="Order total">
          <Money amount="12499.5" />
        </Fact>
        <Fact term="Revenue, compact">
          <Money amount={2_450_000} compact />
        </Fact>
        <Fact term="Other currency">
          <Money amount={-86.4} currency="USD" />
        </Fact>
        <Fact term="Refused code">
          <Money amount={12.5} currency="KSHS" />
        </Fact>
      </dl>
    </Card>
  );
}

export function TimeAndMoneySection() {
  return (
    <PageSection title="Time and money">
      <TimeAndMoneyCard />
    </PageSection>
  );
}
