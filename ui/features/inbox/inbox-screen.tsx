// The inbox at /app/inbox and /app/inbox/:conversationId: the conversation list, the open
// thread with its composer, and the customer beside it. Records come from the store; what
// lives here is the screen's own state (the composer, the panel, the copilot's draft).
import { Keyboard } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useNavigate, useParams } from 'react-router-dom';
import { Button } from '@/components/button';
import { Kbd } from '@/components/kbd';
import { PageLayout } from '@/components/page';
import { Skeleton } from '@/components/skeleton';
import { AccessRestrictedState, EmptyState, ErrorState } from '@/components/states';
import { describeApiFailure, isApiError } from '@/core/api-client';
import { beforeRouter } from '@/core/address-changes';
import { usePermissions } from '@/core/use-permissions';
import { copilotService } from '@/features/copilot/public';
import { Composer } from '@/features/inbox/composer';
import { ConversationList } from '@/features/inbox/conversation-list';
import { CustomerContext } from '@/features/inbox/customer-context';
import {
  composerBlock,
  mediaTypeOf,
  replyWindow,
  type ComposerMode,
} from '@/features/inbox/inbox-rules';
import { useInboxScreenStore } from '@/features/inbox/inbox-store';
import { personOf } from '@/features/inbox/people';
import { createPopHold, holdOpen } from '@/features/inbox/pop-hold';
import { conversationService } from '@/features/inbox/service';
import { ThreadHeader, Timeline } from '@/features/inbox/thread';
import type { MessagingStatus } from '@/features/inbox/types';

/**
 * Whether a key press belongs to something else: a field the person is typing in, or a
 * dialog or menu open over the inbox, whose own keys come first.
 */
function keyBelongsElsewhere(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return (
    target.isContentEditable ||
    ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName) ||
    target.closest('[role="dialog"],[role="alertdialog"],[role="menu"],[role="listbox"]') !== null
  );
}

/** A failure as the person should read it: the service's own words when it gave any. */
function failureText(error: unknown): string {
  if (isApiError(error) && typeof error.detail === 'string' && error.detail !== '') {
    return error.detail;
  }
  return describeApiFailure(error);
}

const SHORTCUTS: ReadonlyArray<readonly [string, string]> = [
  ['J / ↓', 'Next conversation'],
  ['K / ↑', 'Previous conversation'],
  ['R', 'Write a reply'],
  ['N', 'Write an internal note'],
  ['Ctrl+Enter', 'Send the reply or save the note'],
  ['E', 'Resolve the conversation'],
];

function ShortcutsHint() {
  return (
    <details className="border-t border-line px-4 py-2 text-xs text-fg-secondary">
      <summary className="focus-ring flex cursor-pointer items-center gap-1.5 rounded-sm">
        <Keyboard aria-hidden className="size-3.5" />
        Keyboard shortcuts
      </summary>
      <dl className="mt-2 grid grid-cols-[auto_1fr] gap-x-3 gap-y-1">
        {SHORTCUTS.map(([keys, what]) => (
          <div key={keys} className="contents">
            <dt>
              <Kbd>{keys}</Kbd>
            </dt>
            <dd>{what}</dd>
          </div>
        ))}
      </dl>
    </details>
  );
}

export default function InboxScreen() {
  const { can } = usePermissions();
  if (!can('inbox.view')) {
    return (
      <PageLayout variant="detail" label="Inbox">
        <AccessRestrictedState permissionKey="inbox.view" />
      </PageLayout>
    );
  }
  return <Inbox />;
}

function Inbox() {
  const { can } = usePermissions();
  const canUseCopilot = can('copilot.use');
  const canReply = can('inbox.reply');
  const canResolve = can('inbox.resolve');
  const { conversationId: addressId } = useParams();
  const navigate = useNavigate();

  const conversations = useInboxScreenStore((state) => state.conversations);
  const visible = useInboxScreenStore((state) => state.visibleConversations);
  // With a thread in the address the selection only follows it: the screen does not draw again
  // when the selection catches up with the address it already shows.
  const selectedId = useInboxScreenStore((state) =>
    addressId === undefined ? state.selectedConversationId : null,
  );
  const loadState = useInboxScreenStore((state) => state.conversationState);
  const customers = useInboxScreenStore((state) => state.customers);
  const actions = useInboxScreenStore.getState();

  const [mode, setMode] = useState<ComposerMode>('reply');
  const [text, setText] = useState('');
  const [file, setFile] = useState<File | null>(null);
  const [saving, setSaving] = useState(false);
  const [contextOpen, setContextOpen] = useState(true);
  const [draftAvailable, setDraftAvailable] = useState(false);
  const [drafting, setDrafting] = useState(false);
  const [draftError, setDraftError] = useState<string | null>(null);
  const [draftId, setDraftId] = useState<string | null>(null);
  const [messaging, setMessaging] = useState<MessagingStatus | null>(null);
  const [messagingFailed, setMessagingFailed] = useState(false);
  const textRef = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    const { loadConversations, loadCustomers, loadTags } = useInboxScreenStore.getState();
    void loadConversations();
    void loadCustomers();
    void loadTags();
  }, []);

  // How the service sends is read on entry and with every Refresh; while it is unknown no
  // reply goes out.
  const [messagingRead, setMessagingRead] = useState(0);
  useEffect(() => {
    let current = true;
    conversationService.messagingStatus().then(
      (status) => {
        if (!current) return;
        setMessaging(status);
        setMessagingFailed(false);
      },
      () => {
        if (current) setMessagingFailed(true);
      },
    );
    return () => {
      current = false;
    };
  }, [messagingRead]);
  const refresh = useCallback(() => {
    setMessagingRead((count) => count + 1);
    void useInboxScreenStore.getState().loadConversations();
  }, []);

  useEffect(() => {
    if (!canUseCopilot) return;
    let current = true;
    copilotService.readiness().then(
      (readiness) => {
        if (current) setDraftAvailable(readiness.configured && readiness.enabled);
      },
      () => {
        if (current) setDraftAvailable(false);
      },
    );
    return () => {
      current = false;
    };
  }, [canUseCopilot]);

  // An address changed from outside the screen (back and forward, a link elsewhere) is seen
  // before the router draws it: the thread it names is asked for at once, and the router hears of
  // the change once the thread is here (or after a short wait), so it draws the new address once,
  // thread and all. The browser tells of the change with popstate, heard here before the router
  // hears it, and then hashchange, which finds the read already begun.
  useEffect(() => {
    const pop = createPopHold();
    const readAhead = (event: Event) => {
      if (pop.replaying) return;
      const named = /^#\/app\/inbox\/([^/?#]+)/.exec(window.location.hash)?.[1];
      if (named === undefined) return;
      let id: string;
      try {
        id = decodeURIComponent(named);
      } catch {
        return; // not an address this screen made; the router has its own say
      }
      const { selectedConversationId, readThreadAhead, threadReads } =
        useInboxScreenStore.getState();
      if (id === selectedConversationId) return;
      const read = readThreadAhead(id);
      // A thread already held is drawn at once; its fresh read follows.
      if (event.type === 'popstate' && threadReads[id] !== 'held') pop.hold(event, read);
    };
    const stopHearing = beforeRouter(readAhead);
    window.addEventListener('hashchange', readAhead);
    return () => {
      stopHearing();
      window.removeEventListener('hashchange', readAhead);
    };
  }, []);

  // The address names the thread; without one, the selection (or the first card) takes it.
  useEffect(() => {
    if (addressId === undefined) {
      const target = selectedId ?? visible[0]?.id;
      // A person who has already moved on (the next screen may still be loading while this
      // one shows) must not be pulled back here. The workspace routes live in the hash; a
      // router kept in memory (no hash) has nobody to pull back.
      const hash = window.location.hash;
      const stillHere = hash === '' || /^#\/app\/inbox\/?(\?|$)/.test(hash);
      if (target && loadState === 'success' && stillHere) {
        navigate(`/app/inbox/${encodeURIComponent(target)}`, { replace: true });
      }
    } else if (addressId !== useInboxScreenStore.getState().selectedConversationId) {
      void useInboxScreenStore.getState().selectConversation(addressId);
    }
  }, [addressId, selectedId, visible, loadState, navigate]);

  // A draft belongs to its thread: moving on drops it (and tells the copilot it went unused).
  const heldDraft = useRef<string | null>(null);
  heldDraft.current = draftId;
  useEffect(() => {
    setDraftError(null);
    return () => {
      const unused = heldDraft.current;
      if (unused) {
        void copilotService.resolveDraft(unused, 'discarded').catch(() => undefined);
        setDraftId(null);
      }
    };
  }, [addressId]);

  const currentId = addressId ?? selectedId;
  const conversation = conversations.find((c) => c.id === currentId);
  const customer = conversation
    ? customers.find((c) => c.id === conversation.customerId)
    : undefined;
  const person = conversation ? personOf(conversation, customer) : null;
  const replyWin = replyWindow(conversation?.windowExpiresAt, new Date());

  const submit = useCallback(async () => {
    if (!conversation) return;
    const block = composerBlock({
      mode,
      text,
      hasFile: file !== null,
      saving,
      sendMode: messaging?.sendMode ?? null,
      windowOpen: replyWindow(conversation.windowExpiresAt, new Date()).open,
    });
    if (block !== null) return;
    setSaving(true);
    try {
      if (mode === 'note') {
        if (await actions.sendMockMessage(conversation.id, text, 'internal_note')) setText('');
        return;
      }
      const sent = file
        ? await actions.sendMediaMessage(conversation.id, {
            mediaType: mediaTypeOf(file),
            caption: text.trim(),
            file,
          })
        : await actions.sendMockMessage(
            conversation.id,
            text,
            'text',
            draftId ? { aiDraftId: draftId } : {},
          );
      if (sent) {
        setText('');
        setFile(null);
        setDraftId(null);
      }
    } finally {
      setSaving(false);
    }
  }, [actions, conversation, draftId, file, messaging, mode, saving, text]);

  const suggest = () => {
    if (!conversation) return;
    setDrafting(true);
    setDraftError(null);
    copilotService
      .generateDraft(conversation.id)
      .then((draft) => {
        setText(draft.body);
        setDraftId(draft.id);
        setMode('reply');
      })
      .catch((error: unknown) => setDraftError(failureText(error)))
      .finally(() => setDrafting(false));
  };

  const openComposer = (next: ComposerMode) => {
    setMode(next);
    textRef.current?.focus();
  };

  // A move made before the screen has drawn the last one goes on from where that one went: a
  // held key repeats faster than a new address is drawn, and each repeat would otherwise ask for
  // the same next conversation again.
  const movedTo = useRef<string | null>(null);
  useEffect(() => {
    movedTo.current = null;
  }, [currentId]);

  // Keys work from anywhere on the screen except inside a field, where they are text.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
      if (keyBelongsElsewhere(event.target)) return;
      const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
      const move =
        key === 'j' || key === 'ArrowDown' ? 1 : key === 'k' || key === 'ArrowUp' ? -1 : 0;
      if (move !== 0) {
        const from = movedTo.current ?? currentId;
        const at = visible.findIndex((c) => c.id === from);
        const next = visible[at === -1 ? 0 : Math.min(Math.max(at + move, 0), visible.length - 1)];
        if (!next || next.id === from) return;
        event.preventDefault();
        movedTo.current = next.id;
        const held = useInboxScreenStore.getState().threadReads[next.id] === 'held';
        const read = actions.readThreadAhead(next.id);
        holdOpen(held ? null : read, () => navigate(`/app/inbox/${encodeURIComponent(next.id)}`));
      } else if (conversation && canReply && (key === 'r' || key === 'n')) {
        event.preventDefault();
        openComposer(key === 'r' ? 'reply' : 'note');
      } else if (conversation && canResolve && key === 'e') {
        event.preventDefault();
        void actions.setConversationStatus(conversation.id, 'resolved');
      }
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  });

  if (loadState === 'error') {
    return (
      <PageLayout variant="split" label="Inbox">
        <div className="flex flex-1 items-center justify-center">
          <ErrorState
            title="Inbox unavailable"
            description="Corvel CRM could not load conversations. Check your connection and try again."
            action={
              <Button variant="secondary" onClick={() => void actions.loadConversations()}>
                Retry
              </Button>
            }
          />
        </div>
      </PageLayout>
    );
  }

  return (
    <PageLayout variant="split" label="Inbox">
      <div className="flex min-h-0 w-[330px] shrink-0 flex-col">
        <ConversationList currentId={conversation ? conversation.id : null} onRefresh={refresh} />
        <ShortcutsHint />
      </div>
      <section
        aria-label="Conversation"
        className="flex min-h-0 min-w-[440px] flex-1 flex-col border-l border-line"
      >
        {conversation && person ? (
          <>
            <ThreadHeader
              conversation={conversation}
              person={person}
              window={replyWin}
              contextOpen={contextOpen}
              onToggleContext={() => setContextOpen((open) => !open)}
            />
            <Timeline conversationId={conversation.id} />
            {canReply ? (
              <Composer
                ref={textRef}
                conversationId={conversation.id}
                mode={mode}
                onModeChange={setMode}
                text={text}
                onTextChange={setText}
                file={file}
                onFileChange={setFile}
                saving={saving}
                messaging={messaging}
                messagingFailed={messagingFailed}
                windowOpen={replyWin.open}
                hasDraft={draftId !== null}
                draftError={draftError}
                canSuggest={draftAvailable && canUseCopilot}
                drafting={drafting}
                onSuggest={suggest}
                onSubmit={() => void submit()}
              />
            ) : (
              <p className="border-t border-line px-5 py-4 text-sm text-fg-secondary">
                You do not have permission to reply to conversations.
              </p>
            )}
          </>
        ) : loadState === 'loading' || loadState === 'idle' ? (
          <div role="status" aria-label="Loading conversation" className="flex flex-col gap-3 p-5">
            <Skeleton className="h-6 w-48" />
            <Skeleton className="h-24 w-full" />
          </div>
        ) : visible.length > 0 ? (
          <p className="m-auto text-sm text-fg-secondary">
            Select a conversation to open the thread.
          </p>
        ) : (
          <EmptyState
            className="m-auto"
            title="No conversations"
            description="Connect WhatsApp to receive and manage customer conversations."
          />
        )}
      </section>
      {contextOpen ? (
        conversation && person ? (
          <CustomerContext conversation={conversation} person={person} />
        ) : (
          <aside
            aria-label="Customer context"
            className="w-[310px] shrink-0 border-l border-line p-4 text-sm text-fg-secondary"
          >
            Customer context appears when a conversation is selected.
          </aside>
        )
      ) : null}
    </PageLayout>
  );
}
