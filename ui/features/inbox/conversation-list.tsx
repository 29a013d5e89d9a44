// The left column: search, quick filters and the conversation cards. The cards are drawn only
// where the person can see them, so a list of thousands scrolls like a list of ten, and the
// list is read from the service a page at a time as the person nears its end.
import { useVirtualizer } from '@tanstack/react-virtual';
import { MessagesSquare, RefreshCw, SearchX } from 'lucide-react';
import { memo, useCallback, useEffect, useRef, useState, type MouseEvent } from 'react';
import { useHref, useNavigate } from 'react-router-dom';
import { Button } from '@/components/button';
import { cn } from '@/components/lib/cn';
import { SearchField } from '@/components/search-field';
import { Skeleton } from '@/components/skeleton';
import { EmptyState } from '@/components/states';
import { RelativeTime } from '@/components/time';
import { agentName } from '@/features/team/public';
import { Avatar } from '@/features/inbox/avatar';
import { useInboxScreenStore } from '@/features/inbox/inbox-store';
import { holdOpen } from '@/features/inbox/pop-hold';
import { displayName, personOf } from '@/features/inbox/people';
import { QUICK_FILTERS, type Conversation, type QuickFilter } from '@/features/inbox/types';

const filterLabels: Record<QuickFilter, string> = {
  all: 'All',
  mine: 'Mine',
  unread: 'Unread',
  unassigned: 'Unassigned',
  open: 'Open',
  pending: 'Pending',
  resolved: 'Resolved',
};

const statusDot: Record<string, string> = {
  open: 'bg-status-success',
  pending: 'bg-status-warning',
  resolved: 'bg-status-neutral',
};

const CARD_HEIGHT = 84;
/** How many cards before the end of those held the next page is asked for. */
const READ_AHEAD = 20;

export function ConversationList({
  currentId,
  onRefresh,
}: {
  currentId: string | null;
  onRefresh: () => void;
}) {
  const conversations = useInboxScreenStore((state) => state.visibleConversations);
  const loadState = useInboxScreenStore((state) => state.conversationState);
  const filters = useInboxScreenStore((state) => state.conversationFilters);
  const total = useInboxScreenStore((state) => state.conversationTotal);
  const { setConversationSearch, setConversationFilter, loadMoreConversations } =
    useInboxScreenStore.getState();
  const inboxHref = useHref('/app/inbox');
  const navigate = useNavigate();

  // A card opens its thread the way a link does, but the thread's messages are asked for at the
  // click, and the new address waits for them (briefly) when they are not held yet.
  const open = useCallback(
    (event: MouseEvent<HTMLAnchorElement>, id: string, active: boolean) => {
      if (event.button !== 0 || event.metaKey || event.altKey || event.ctrlKey || event.shiftKey) {
        return;
      }
      event.preventDefault();
      const go = () => navigate(`/app/inbox/${encodeURIComponent(id)}`, { replace: active });
      const { readThreadAhead, threadReads } = useInboxScreenStore.getState();
      const read = active ? null : readThreadAhead(id);
      // A thread not held yet is waited for (briefly), so the new address is drawn once with it.
      holdOpen(threadReads[id] === 'held' ? null : read, go);
    },
    [navigate],
  );

  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: conversations.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => CARD_HEIGHT,
    getItemKey: (index) => conversations[index]?.id ?? index,
    overscan: 8,
  });

  // Moving through the list from the keyboard keeps the open card in sight. A card already in
  // sight (the one just clicked) is left where it is, from what the list already knows, without
  // asking the page for its layout in the middle of opening the thread.
  const currentIndex = conversations.findIndex((c) => c.id === currentId);
  useEffect(() => {
    if (currentIndex < 0) return;
    const card = virtualizer.getVirtualItems().find((item) => item.index === currentIndex);
    const top = virtualizer.scrollOffset ?? 0;
    const height = virtualizer.scrollRect?.height ?? 0;
    if (card && height > 0 && card.start >= top && card.end <= top + height) return;
    virtualizer.scrollToIndex(currentIndex, { align: 'auto' });
  }, [currentIndex, virtualizer]);

  // Scrolling, or moving from the keyboard, near the last held card reads the next page.
  const lastShown = virtualizer.getVirtualItems().at(-1)?.index ?? -1;
  const nearEnd =
    conversations.length > 0 &&
    conversations.length < total &&
    lastShown >= conversations.length - READ_AHEAD;
  const [readingMore, setReadingMore] = useState(false);
  useEffect(() => {
    if (!nearEnd) return;
    setReadingMore(true);
    void loadMoreConversations().finally(() => setReadingMore(false));
  }, [nearEnd, conversations, loadMoreConversations]);

  const filtered = filters.search !== '' || filters.filter !== 'all';

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex flex-col gap-3 border-b border-line p-4">
        <div className="flex items-start justify-between gap-2">
          <div>
            <h1 className="text-[1.375rem] font-semibold leading-tight text-heading">Inbox</h1>
            <p className="mt-1 text-sm text-fg-secondary">Shared WhatsApp inbox</p>
          </div>
          <Button
            variant="secondary"
            size="sm"
            aria-label="Refresh conversations"
            onClick={onRefresh}
          >
            <RefreshCw aria-hidden className="size-4" />
            Refresh
          </Button>
        </div>
        <SearchField
          className="sm:w-full"
          label="Search conversations"
          placeholder="Search conversations"
          value={filters.search}
          onChange={(text) => void setConversationSearch(text)}
        />
        <div role="group" aria-label="Conversation filters" className="flex flex-wrap gap-1">
          {QUICK_FILTERS.map((filter) => (
            <button
              key={filter}
              type="button"
              aria-pressed={filters.filter === filter}
              onClick={() => void setConversationFilter(filter)}
              className={cn(
                'focus-ring rounded-full border border-line px-2.5 py-0.5 text-xs font-medium',
                filters.filter === filter
                  ? 'border-accent bg-accent-soft text-accent-strong dark:text-accent'
                  : 'text-fg-secondary hover:bg-soft',
              )}
            >
              {filterLabels[filter]}
            </button>
          ))}
        </div>
      </div>
      <div
        ref={scrollRef}
        aria-busy={readingMore || undefined}
        className="scrollbar-thin min-h-0 flex-1 overflow-y-auto"
      >
        {conversations.length === 0 ? (
          loadState === 'loading' ? (
            <div role="status" aria-label="Loading conversations" className="flex flex-col">
              {[0, 1, 2].map((key) => (
                <div key={key} className="flex gap-3 p-4">
                  <Skeleton className="size-9 rounded-full" />
                  <div className="flex flex-1 flex-col gap-2">
                    <Skeleton className="h-3 w-2/3" />
                    <Skeleton className="h-3 w-full" />
                  </div>
                </div>
              ))}
            </div>
          ) : filtered ? (
            <EmptyState
              compact
              icon={SearchX}
              title="No conversations match"
              description="Try clearing the search or changing the filter."
            />
          ) : (
            <EmptyState
              compact
              icon={MessagesSquare}
              title="No conversations yet"
              description="Incoming customer conversations will appear here after a messaging channel is configured."
            />
          )
        ) : (
          <ul
            aria-label="Conversations"
            className="relative w-full"
            style={{ height: virtualizer.getTotalSize() }}
          >
            {virtualizer.getVirtualItems().map((item) => {
              const conversation = conversations[item.index];
              if (!conversation) return null;
              return (
                <li
                  key={item.key}
                  className="absolute left-0 top-0 w-full"
                  style={{ height: item.size, transform: `translateY(${item.start}px)` }}
                >
                  <ConversationCard
                    conversation={conversation}
                    active={conversation.id === currentId}
                    href={`${inboxHref}/${encodeURIComponent(conversation.id)}`}
                    onOpen={open}
                  />
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </div>
  );
}

// A card draws again only when its conversation or its being open changes: opening a thread
// redraws the two cards concerned, not the whole list.
const ConversationCard = memo(function ConversationCard({
  conversation,
  active,
  href,
  onOpen,
}: {
  conversation: Conversation;
  active: boolean;
  href: string;
  onOpen: (event: MouseEvent<HTMLAnchorElement>, id: string, active: boolean) => void;
}) {
  const customer = useInboxScreenStore((state) =>
    state.customers.find((c) => c.id === conversation.customerId),
  );
  const agent = useInboxScreenStore((state) =>
    agentName(state.members, conversation.assignment.agentId, 'Unassigned'),
  );
  const person = personOf(conversation, customer);
  const name = displayName(person);
  const unread = conversation.unreadCount;
  const label = `${name}, ${conversation.status}${unread > 0 ? `, ${unread} unread` : ''}`;
  return (
    <a
      href={href}
      onClick={(event) => onOpen(event, conversation.id, active)}
      aria-label={label}
      aria-current={active ? 'true' : undefined}
      data-active={active || undefined}
      className={cn(
        'focus-ring flex h-full gap-3 border-b border-line px-4 py-3 hover:bg-soft',
        active && 'bg-accent-soft hover:bg-accent-soft',
      )}
    >
      {/* The card is announced by its label alone (name, status, unread); what it shows is
          for the eye, so assistive technology is not told it twice. */}
      <span aria-hidden className="contents">
        <Avatar person={person} />
      </span>
      <span aria-hidden className="flex min-w-0 flex-1 flex-col gap-0.5">
        <span className="flex items-center gap-2">
          <span className="truncate text-sm font-semibold text-heading">{name}</span>
          <RelativeTime
            value={conversation.lastMessageAt}
            className="ml-auto shrink-0 text-xs text-fg-secondary"
          />
        </span>
        <span className="truncate text-sm text-fg-secondary">
          {conversation.lastMessagePreview}
        </span>
        <span className="flex items-center gap-2 text-xs text-fg-secondary">
          <span
            aria-hidden
            className={cn(
              'size-2 rounded-full',
              statusDot[conversation.status] ?? 'bg-status-neutral',
            )}
          />
          <span className="truncate">{agent}</span>
          {unread > 0 ? (
            <span
              aria-label={`${unread} unread`}
              className="ml-auto rounded-full bg-accent-strong px-1.5 text-[0.6875rem] font-semibold text-accent-contrast"
            >
              {unread}
            </span>
          ) : null}
        </span>
      </span>
    </a>
  );
});
