import { Inbox, Users } from 'lucide-react';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { PageSection } from '@/components/page';
import {
  AccessRestrictedState,
  ConfigurationState,
  EmptyState,
  ErrorState,
} from '@/components/states';

function StatesGrid() {
  return (
    <div className="grid grid-cols-[repeat(auto-fill,minmax(20rem,1fr))] gap-4">
      <Card className="p-0 [&>*]:h-full">
        <EmptyState
          icon={<Inbox />}
          title="No conversations yet"
          description="New WhatsApp messages will show up here as soon as customers write in."
          action={<Button variant="primary">Connect WhatsApp</Button>}
        />
      </Card>
      <Card className="p-0 [&>*]:h-full">
        <ErrorState
          description="The service did not answer. Check your connection and try again."
          action={<Button>Try again</Button>}
        />
      </Card>
      <Card className="p-0 [&>*]:h-full">
        <AccessRestrictedState permissionKey="orders.view" />
      </Card>
      <Card className="p-0 [&>*]:h-full">
        <ConfigurationState
          description="Add a WhatsApp Business connection before sending broadcasts."
          action={<Button variant="primary">Open WhatsApp settings</Button>}
        />
      </Card>
      <Card className="p-0 [&>*]:h-full">
        <AccessRestrictedState />
      </Card>
      <Card className="p-0 [&>*]:h-full">
        <EmptyState compact icon={<Users />} title="No team members match" />
      </Card>
    </div>
  );
}

export function StatesSection() {
  return (
    <PageSection title="States">
      <StatesGrid />
    </PageSection>
  );
}
