import { Download, Plus } from 'lucide-react';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { PageSection } from '@/components/page';
import { Tooltip } from '@/components/tooltip';

function ButtonsCard() {
  return (
    <Card className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center gap-2">
        <Button variant="primary">
          <Plus aria-hidden />
          New customer
        </Button>
        <Button>Export</Button>
        <Button variant="ghost">Ghost</Button>
        <Button variant="danger">Delete</Button>
        <Button variant="danger-outline">Archive</Button>
        <Button variant="link">Learn more</Button>
        <Button variant="primary" disabled>
          Disabled
        </Button>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" variant="primary">
          Small
        </Button>
        <Button size="lg" variant="primary">
          Large
        </Button>
        <Tooltip content="Download report">
          <Button size="icon" aria-label="Download report">
            <Download aria-hidden />
          </Button>
        </Tooltip>
      </div>
    </Card>
  );
}

export function ButtonsSection() {
  return (
    <PageSection title="Buttons">
      <ButtonsCard />
    </PageSection>
  );
}
