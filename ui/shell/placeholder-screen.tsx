import { Hammer } from 'lucide-react';
import { Card } from '@/components/card';
import { PageLayout } from '@/components/page';
import { EmptyState } from '@/components/states';

/** Stands in for a workspace screen until its domain ships it. */
export default function PlaceholderScreen({ title }: { title: string }) {
  return (
    <PageLayout label={title}>
      <Card className="p-0">
        <EmptyState
          icon={Hammer}
          title={`${title} is on its way`}
          description="This screen arrives with an upcoming update of Corvel CRM."
        />
      </Card>
    </PageLayout>
  );
}
