// The middle column's header and timeline. The timeline draws only the bubbles in view and
// reads older messages in from the service as the person scrolls up, so a thread of thousands
// opens at its newest messages at once.
import { useVirtualizer } from '@tanstack/react-virtual';
import { PanelRightClose, PanelRightOpen } from 'lucide-react';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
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

function Bubble({ message, canReply }: { message: Message; canReply: boolean }) {
  const retryMessage = useInboxScreenStore((state) => state.retryMessage);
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
              onClick={() => void retryMessage(message.id)}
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
}

/** How close to the top (in pixels) the person scrolls before older messages are read. */
const PAGE_AHEAD = 240;

export function Timeline({ conversationId }: { conversationId: string }) {
  const { can } = usePermissions();
  const canReply = can('inbox.reply');
  const held = useInboxScreenStore((state) => state.messages);
  const loadOlderMessages = useInboxScreenStore((state) => state.loadOlderMessages);
  const messages = useMemo(
    () =>
      held
        .filter((message) => message.conversationId === conversationId)
        .sort((a, b) => (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0)),
    [held, conversationId],
  );

  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: messages.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => 76,
    getItemKey: (index) => messages[index]?.id ?? index,
    overscan: 10,
  });

  // A new newest message or another thread brings the end into view; older messages arriving
  // at the top keep the message the person was reading where it was.
  const newest = messages.at(-1)?.id;
  const oldest = messages[0]?.id;
  const seen = useRef<{ conversationId: string; oldest?: string; newest?: string } | null>(null);
  useLayoutEffect(() => {
    const before = seen.current;
    seen.current = { conversationId, oldest, newest };
    if (messages.length === 0) return;
    if (before?.conversationId === conversationId && before.newest === newest) {
      if (before.oldest !== oldest && before.oldest) {
        const kept = messages.findIndex((message) => message.id === before.oldest);
        if (kept > 0) virtualizer.scrollToIndex(kept, { align: 'start' });
      }
      return;
    }
    virtualizer.scrollToIndex(messages.length - 1, { align: 'end' });
  }, [conversationId, oldest, newest, messages, virtualizer]);

  const [paging, setPaging] = useState(false);
  useEffect(() => setPaging(false), [conversationId]);
  const pageOlder = () => {
    const element = scrollRef.current;
    if (paging || !element || element.scrollTop > PAGE_AHEAD || messages.length === 0) return;
    setPaging(true);
    loadOlderMessages(conversationId)
      .catch(() => undefined)
      .finally(() => setPaging(false));
  };

  return (
    <div
      ref={scrollRef}
      role="log"
      aria-label="Message timeline"
      aria-busy={paging || undefined}
      onScroll={pageOlder}
      className="scrollbar-thin min-h-0 flex-1 overflow-y-auto py-3"
    >
      {messages.length === 0 ? (
        <p className="px-5 py-8 text-center text-sm text-fg-secondary">
          No messages in this conversation yet.
        </p>
      ) : (
        <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => {
            const message = messages[item.index];
            if (!message) return null;
            return (
              <div
                key={item.key}
                data-index={item.index}
                ref={virtualizer.measureElement}
                className="absolute left-0 top-0 w-full"
                style={{ transform: `translateY(${item.start}px)` }}
              >
                <Bubble message={message} canReply={canReply} />
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
