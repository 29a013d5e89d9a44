import { useState } from 'react';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { Kbd } from '@/components/kbd';
import { PageSection } from '@/components/page';
import { Popover, PopoverContent, PopoverTrigger } from '@/components/popover';
import { Skeleton } from '@/components/skeleton';
import { Switch } from '@/components/switch';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@/components/tabs';

function ControlsCard() {
  const [notify, setNotify] = useState(true);
  return (
    <Card>
      <Tabs defaultValue="overview">
        <TabsList aria-label="Customer sections">
          <TabsTrigger value="overview">Overview</TabsTrigger>
          <TabsTrigger value="orders">Orders</TabsTrigger>
          <TabsTrigger value="notes">Notes</TabsTrigger>
        </TabsList>
        <TabsContent value="overview" className="flex flex-wrap items-center gap-x-8 gap-y-4">
          <label className="flex cursor-pointer items-center gap-3 text-sm text-fg-primary">
            <Switch checked={notify} onCheckedChange={setNotify} />
            Notify the assigned agent
          </label>
          <Popover>
            <PopoverTrigger asChild>
              <Button size="sm">Delivery details</Button>
            </PopoverTrigger>
            <PopoverContent>
              <p className="font-medium text-fg-primary">Westlands, Nairobi</p>
              <p className="mt-1 text-fg-secondary">Deliver after 5 pm; call on arrival.</p>
            </PopoverContent>
          </Popover>
          <p className="flex items-center gap-1.5 text-sm text-fg-secondary">
            Search anywhere with <Kbd>Ctrl+K</Kbd>
          </p>
        </TabsContent>
        <TabsContent value="orders" className="flex flex-col gap-2">
          <Skeleton className="h-3 w-2/3" />
          <Skeleton className="h-3 w-1/2" />
        </TabsContent>
        <TabsContent value="notes">
          <p className="text-sm text-fg-secondary">No notes yet.</p>
        </TabsContent>
      </Tabs>
    </Card>
  );
}

export function ControlsSection() {
  return (
    <PageSection title="Tabs, switches and popovers">
      <ControlsCard />
    </PageSection>
  );
}
