// The customer's latest messages across conversations, in and out.
import { Card } from '@/components/card';
import { cn } from '@/components/lib/cn';
import { PageSection } from '@/components/page';
import { RelativeTime } from '@/components/time';
import { EmptyLine } from '@/features/customers/empty-line';
import { useCustomersStore } from '@/features/customers/slice';
import { recentMessagesOf } from '@/features/customers/held-records';

export function CustomerMessagesCard({ customerId }: { customerId: string }) {
  const messages = recentMessagesOf(
    useCustomersStore((state) => state.messages),
    customerId,
  );
  return (
    <Card>
      <PageSection title="Recent messages">
        {messages.length === 0 ? (
          <EmptyLine>No messages yet.</EmptyLine>
        ) : (
          <ul className="flex flex-col gap-3">
            {messages.map((message) => (
              <li key={message.id} className="flex gap-3">
                <span
                  aria-hidden
                  className={cn(
                    'mt-1.5 size-2 shrink-0 rounded-full',
                    message.direction === 'incoming' ? 'bg-status-info' : 'bg-status-success',
                  )}
                />
                <div className="min-w-0 flex-1">
                  <p className="text-[0.6875rem] font-semibold uppercase tracking-wide text-fg-secondary">
                    {message.direction.toUpperCase()}
                  </p>
                  <p className="line-clamp-2 text-sm text-fg-primary">{message.body}</p>
                </div>
                <RelativeTime value={message.createdAt} className="text-xs text-fg-secondary" />
              </li>
            ))}
          </ul>
        )}
      </PageSection>
    </Card>
  );
}
