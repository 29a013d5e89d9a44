// The middle column's header and timeline. The timeline draws only the bubbles in view, opens
// at its newest message, and reads older messages in from the service before the person
// scrolls up to them, so a thread of thousands opens, scrolls and switches like a short one.
import { measureElement, useVirtualizer } from '@tanstack/react-virtual';
import { PanelRightClose, PanelRightOpen } from 'lucide-react';
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { Button } from '@/components/button';
import { Select } from '@/components/input';
import { cn } from '@/components/lib/cn';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { usePermissions } from '@/core/use-permissions';
import { agentName, useAgentDirectory } from '@/features/team/public';
import { failureLabel, kindLabel, type ReplyWindow } from '@/features/inbox/inbox-rules';
import { useInboxScreenStore } from '@/features/inbox/inbox-store';
import { displayName, type ConversationPerson } from '@/features/inbox/people';
import type { Conversation, Message } from '@/features/inbox/types';
import type { VirtualItem } from '@tanstack/react-virtual';

const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export function ThreadHeader({
  conversation,
  person,
  window,
  contextOpen,
  onToggleContext,
}: {
  conversation: Conversation;
  person: ConversationPerson;
  window: ReplyWindow;
  contextOpen: boolean;
  onToggleContext: () => void;
}) {
  const { can } = usePermissions();
  const agents = useAgentDirectory();
  const agent = useInboxScreenStore((state) =>
    agentName(state.members, conversation.assignment.agentId, 'Unassigned'),
  );
  const { assignConversation, setConversationStatus } = useInboxScreenStore.getState();
  const assigned = agents.some((option) => option.value === conversation.assignment.agentId)
    ? (conversation.assignment.agentId ?? 'unassigned')
    : 'unassigned';
  return (
    <header className="flex flex-wrap items-start gap-3 border-b border-line px-5 py-3">
      <div className="min-w-0 flex-1">
        {person.phone ? <p className="text-xs text-muted">{person.phone}</p> : null}
        <div className="flex items-center gap-2">
          <h2 className="truncate text-base font-semibold text-heading">{displayName(person)}</h2>
          <StatusBadge status={conversation.status} label={capitalise(conversation.status)} />
        </div>
        <p className="mt-0.5 flex items-center gap-1.5 text-xs text-fg-secondary">
          <span
            aria-hidden
            className={cn(
              'size-2 rounded-full',
              window.open ? 'bg-status-success' : 'bg-status-warning',
            )}
          />
          {window.text}
        </p>
      </div>
      <div className="flex flex-wrap items-center gap-2 text-sm">
        {can('inbox.assign') ? (
          <label className="flex items-center gap-1.5">
            <span className="text-fg-secondary">Agent</span>
            <Select
              className="h-8 w-40"
              value={assigned}
              onChange={(event) => {
                const value = event.target.value;
                void assignConversation(conversation.id, value === 'unassigned' ? null : value);
              }}
            >
              <option value="unassigned">Unassigned</option>
              {agents.map((option) => (
                <option key={option.value} value={option.value}>
                  {option.label}
                </option>
              ))}
            </Select>
          </label>
        ) : (
          <span>Agent: {agent}</span>
        )}
        {can('inbox.resolve') ? (
          <label className="flex items-center gap-1.5">
            <span className="text-fg-secondary">Status</span>
            <Select
              className="h-8 w-32"
              value={conversation.status}
              onChange={(event) => void setConversationStatus(conversation.id, event.target.value)}
            >
              {['open', 'pending', 'resolved'].map((status) => (
                <option key={status} value={status}>
                  {status}
                </option>
              ))}
            </Select>
          </label>
        ) : (
          <span>Status: {conversation.status}</span>
        )}
        <Button
          variant="ghost"
          size="icon-sm"
          aria-label={contextOpen ? 'Hide customer context' : 'Show customer context'}
          onClick={onToggleContext}
        >
          {contextOpen ? <PanelRightClose aria-hidden /> : <PanelRightOpen aria-hidden />}
        </Button>
      </div>
    </header>
  );
}

const directionNames: Record<Message['direction'], string> = {
  incoming: 'Inbound message',
  outgoing: 'Outbound message',
  system: 'Internal note message',
};

// A bubble is drawn again only when its own message changes (its ticks), never because the
// window around it moved.
const Bubble = memo(function Bubble({
  message,
  canReply,
}: {
  message: Message;
  canReply: boolean;
}) {
  const note = message.direction === 'system';
  const kind = note ? null : kindLabel(message);
  const status = message.direction === 'incoming' ? 'received' : message.status;
  return (
    <div
      className={cn(
        'flex px-5 py-1.5',
        message.direction === 'outgoing' && 'justify-end',
        note && 'justify-stretch',
      )}
    >
      <article
        aria-label={directionNames[message.direction]}
        className={cn(
          'flex flex-col gap-1 rounded-lg border px-3 py-2 text-sm',
          note
            ? 'w-full border-status-warning/30 bg-status-warning/[.08]'
            : 'max-w-[min(72%,540px)]',
          message.direction === 'incoming' && 'border-line bg-raised',
          message.direction === 'outgoing' && 'border-accent/30 bg-accent-soft',
        )}
      >
        {note ? (
          <p className="text-xs font-semibold uppercase text-status-warning">Internal note</p>
        ) : null}
        {kind ? <p className="text-xs font-semibold text-fg-secondary">{kind}</p> : null}
        <p className="whitespace-pre-wrap break-words text-fg-primary">{message.body}</p>
        {message.interactiveReplyId ? (
          <p className="text-xs text-fg-secondary">Reply ID: {message.interactiveReplyId}</p>
        ) : null}
        <footer className="flex flex-wrap items-center gap-2 text-xs text-fg-secondary">
          <RelativeTime value={message.createdAt} />
          <span aria-label={`Status: ${status}`}>{status}</span>
          {message.status === 'failed' && canReply ? (
            <Button
              variant="link"
              size="sm"
              className="h-auto text-xs"
              aria-label="Retry sending this message"
              onClick={() => void useInboxScreenStore.getState().retryMessage(message.id)}
            >
              Retry
            </Button>
          ) : null}
        </footer>
        {message.status === 'failed' && message.failedReason ? (
          <p role="alert" className="text-xs font-medium text-danger">
            {failureLabel(message.failedReason)}
          </p>
        ) : null}
      </article>
    </div>
  );
});

/** A bubble's height before it is measured: a one-line message with its footer. */
const ESTIMATED_HEIGHT = 76;
/** How many bubbles from the oldest held the next older page is asked for. */
const READ_AHEAD = 15;

// Each thread's measured bubble heights, kept while the inbox is open, so a thread opened again
// is laid out at once instead of measured bubble by bubble.
const measuredThreads = new Map<string, VirtualItem[]>();

export function Timeline({ conversationId }: { conversationId: string }) {
  const held = useInboxScreenStore((state) => state.messages);
  const read = useInboxScreenStore((state) => state.threadReads[conversationId]);
  const messages = useMemo(
    () =>
      held
        .filter((message) => message.conversationId === conversationId)
        .sort((a, b) => (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0)),
    [held, conversationId],
  );
  if (messages.length === 0) {
    return (
      <div
        role="log"
        aria-label="Message timeline"
        aria-busy={read === undefined}
        className="min-h-0 flex-1 py-3"
      >
        <p role="status" className="px-5 py-8 text-center text-sm text-fg-secondary">
          {read === 'held'
            ? 'No messages in this conversation yet.'
            : read === 'failed'
              ? 'The messages could not be loaded.'
              : 'Loading messages…'}
        </p>
      </div>
    );
  }
  // One window per thread: it starts at the thread's end, with that thread's own heights.
  return <ThreadWindow key={conversationId} conversationId={conversationId} messages={messages} />;
}

function ThreadWindow({
  conversationId,
  messages,
}: {
  conversationId: string;
  messages: Message[];
}) {
  const { can } = usePermissions();
  const canReply = can('inbox.reply');
  const loadOlderMessages = useInboxScreenStore((state) => state.loadOlderMessages);
  const scrollRef = useRef<HTMLDivElement>(null);

  // Before the window reads where the pane is scrolled (its own layout effects, below), the
  // pane is put at its end, where the first drawing already placed the newest bubbles.
  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (element) element.scrollTop = element.scrollHeight;
  }, []);

  const virtualizer = useVirtualizer({
    count: messages.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ESTIMATED_HEIGHT,
    getItemKey: (index) => messages[index]?.id ?? index,
    overscan: 6,
    // Older pages arrive above: the bubble being read stays where it is on screen.
    anchorTo: 'end',
    initialOffset: () => messages.length * ESTIMATED_HEIGHT,
    initialMeasurementsCache: measuredThreads.get(conversationId) ?? [],
    // Scrolling moves the bubbles without drawing them again; only a new range draws.
    directDomUpdates: true,
    // A bubble never measured is placed at the estimate when it is attached, and measured with
    // all the others by the resize observer once the page is laid out, in one batch before the
    // frame is painted; measuring each as it is attached would lay the page out again, and draw
    // the window again, once per bubble.
    measureElement: (element, entry, instance) =>
      entry
        ? measureElement(element, entry, instance)
        : (instance.itemSizeCache.get(
            instance.options.getItemKey(instance.indexFromElement(element)),
          ) ?? ESTIMATED_HEIGHT),
  });
  useEffect(
    () => () => {
      measuredThreads.set(
        conversationId,
        [...virtualizer.itemSizeCache].map(([key, size], index) => ({
          key,
          index,
          size,
          start: 0,
          end: size,
          lane: 0,
        })),
      );
    },
    [conversationId, virtualizer],
  );

  // The thread opens at its newest message, and a new newest message (a reply, a customer
  // writing in) brings the end into view again.
  const newest = messages.at(-1)?.id;
  useLayoutEffect(() => {
    virtualizer.scrollToEnd();
  }, [newest, virtualizer]);

  // Older messages are asked for while a screenful or so is still left above, so scrolling up
  // rarely meets the top before they are there.
  // Before the pane's height is known (the window's very first drawing) no bubble is placed yet;
  // that is not the top of the thread, and asking then would read an older page, at the cost of
  // the first frame, that the person may never scroll to.
  const first = virtualizer.getVirtualItems()[0]?.index;
  const nearStart = first !== undefined && first < READ_AHEAD;
  const oldest = messages[0]?.id;
  const [paging, setPaging] = useState(false);
  useEffect(() => {
    if (!nearStart) return;
    let current = true;
    setPaging(true);
    loadOlderMessages(conversationId)
      .catch(() => false)
      .finally(() => {
        if (current) setPaging(false);
      });
    return () => {
      current = false;
    };
  }, [nearStart, oldest, conversationId, loadOlderMessages]);

  return (
    <div
      ref={scrollRef}
      role="log"
      aria-label="Message timeline"
      aria-busy={paging || undefined}
      className="scrollbar-thin min-h-0 flex-1 overflow-y-auto py-3"
    >
      <div ref={virtualizer.containerRef} className="relative w-full">
        {virtualizer.getVirtualItems().map((item) => {
          const message = messages[item.index];
          if (!message) return null;
          return (
            <div
              key={item.key}
              data-index={item.index}
              ref={virtualizer.measureElement}
              className="absolute left-0 top-0 w-full"
            >
              <Bubble message={message} canReply={canReply} />
            </div>
          );
        })}
      </div>
    </div>
  );
}
