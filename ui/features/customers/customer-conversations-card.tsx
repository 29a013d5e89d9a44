// The customer's conversations held by the workspace, each opening in the inbox.
import { Link } from 'react-router-dom';
import { RelatedRecordsCard } from '@/components/related-records-card';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { useCustomersStore } from '@/features/customers/slice';
import { conversationsOf } from '@/features/customers/held-records';

export function CustomerConversationsCard({ customerId }: { customerId: string }) {
  const conversations = useCustomersStore((state) => state.conversations);
  return (
    <RelatedRecordsCard
      title="Conversations"
      linkTo="/app/inbox"
      linkLabel="View inbox"
      emptyTitle="No conversations"
      emptyDescription="This customer has no conversation history."
      records={conversationsOf(conversations, customerId)}
      renderRow={(conversation) => (
        <Link
          to={`/app/inbox/${encodeURIComponent(conversation.id)}`}
          className="focus-ring flex items-center gap-3 rounded-md px-1 py-2.5 hover:bg-soft"
        >
          <StatusBadge status={conversation.status} size="sm" />
          <span className="w-20 shrink-0 text-xs text-fg-secondary">
            {conversation.unreadCount > 0 ? `${conversation.unreadCount} unread` : 'read'}
          </span>
          <span className="min-w-0 flex-1 truncate text-sm text-fg-primary">
            {conversation.lastMessagePreview}
          </span>
          <RelativeTime value={conversation.lastMessageAt} className="text-xs text-fg-secondary" />
        </Link>
      )}
    />
  );
}
