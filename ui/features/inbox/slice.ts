// The conversation slice: the inbox list for the current filters, the selected conversation,
// every message held, and the actions that send, retry, assign and resolve.
import { isApiError, isNoAnswer } from '@/core/api-client';
import { createListLoader } from '@/core/list-loader';
import type { SessionState } from '@/core/session-slice';
import { defineSlice, storeView, type LoadState } from '@/core/store-kit';
import type { UiActions } from '@/core/ui-slice';
import type { AuditActions } from '@/features/audit/public';
import {
  CONVERSATION_MORE_PAGE_SIZE,
  CONVERSATION_PAGE_SIZE,
  mergeConversationHead,
  mergeMessages,
} from '@/features/inbox/mappers';
import { conversationService } from '@/features/inbox/service';
import type {
  Conversation,
  ConversationFilters,
  MediaAttachment,
  Message,
  MessagePage,
  QuickFilter,
} from '@/features/inbox/types';

/** Everything of the user's conversations; sign-out puts it back to these values. */
export interface ConversationsData {
  conversations: Conversation[];
  visibleConversations: Conversation[];
  /**
   * How many conversations the service lists for the filters on screen; the list holds its
   * first page and whatever has been scrolled in since.
   */
  conversationTotal: number;
  messages: Message[];
  selectedConversationId: string | null;
  conversationState: LoadState;
  /** Why the last list load failed; null once one succeeds. */
  conversationError: string | null;
  /**
   * Per conversation, the oldest message id held when the service said there was nothing
   * older: paging stops there, and starts again should a reload drop the older pages.
   */
  messageHistoryStart: Record<string, string>;
  /**
   * Per conversation, how its newest page was last read: held, or the read failed. Absent
   * while the first read is on its way, so an empty thread is not mistaken for one not read.
   */
  threadReads: Record<string, 'held' | 'failed'>;
}

export interface ConversationsActions {
  loadConversations(): Promise<void>;
  /** Holds the next page of the list; false when there is nothing more (or it could not). */
  loadMoreConversations(): Promise<boolean>;
  setConversationFilter(filter: QuickFilter): Promise<void>;
  setConversationSearch(text: string): Promise<void>;
  selectConversation(id: string): Promise<void>;
  /**
   * Starts reading the newest page of a thread the person is about to open (a card clicked, a
   * key pressed, the address changed), so the service answers while the new address is being
   * drawn; the thread is held as soon as it lands, and the selection that follows takes this
   * read up instead of asking again. Resolves once the read has settled, whichever way.
   */
  readThreadAhead(id: string): Promise<void>;
  /**
   * Resolves true when the service took the message, so a composer can keep unsent text.
   * `aiDraftId` names the copilot draft the text came from.
   */
  sendMockMessage(
    conversationId: string,
    text: string,
    messageType?: string,
    options?: { aiDraftId?: string },
  ): Promise<boolean>;
  /**
   * Sends a reply from a template with a value for each of its placeholders. A refusal is not
   * shown here: it rejects, for the composer to say why beside the values.
   */
  sendTemplateMessage(
    conversationId: string,
    templateId: string,
    variables: Readonly<Record<string, string>>,
  ): Promise<Message>;
  /** Holds the page of messages just older than the oldest held; false when there is none. */
  loadOlderMessages(conversationId: string): Promise<boolean>;
  sendMediaMessage(conversationId: string, attachment: MediaAttachment): Promise<boolean>;
  retryMessage(messageId: string): Promise<void>;
  assignConversation(conversationId: string, membershipId?: string | null): Promise<void>;
  setConversationStatus(conversationId: string, status: string): Promise<void>;
  // What the live event stream brings (ui/features/inbox/live.ts).
  /** A new message: into its held thread, its conversation to the top of the list. */
  receiveMessage(message: Message): Promise<void>;
  /** A message after a change of its own (its delivery ticks): replaces the held copy. */
  receiveMessageUpdate(message: Message): void;
  /** A conversation after a change (assignment, status, unread, last message). */
  receiveConversation(conversation: Conversation): void;
  /** The stream missed events: the held list is read again. */
  resyncConversations(): Promise<void>;
}

export interface ConversationsSlice extends ConversationsData, ConversationsActions {
  conversationFilters: ConversationFilters;
}

export const initialConversationFilters = (): ConversationFilters => ({
  search: '',
  filter: 'all',
});

export const initialConversationsData = (): ConversationsData => ({
  conversations: [],
  visibleConversations: [],
  conversationTotal: 0,
  messages: [],
  selectedConversationId: null,
  conversationState: 'idle',
  conversationError: null,
  messageHistoryStart: {},
  threadReads: {},
});

/**
 * The service's own words when it refuses a send for a reason the person can act on (sending
 * switched off, the reply window closed); otherwise the slice's general text.
 */
function refusalOr(error: unknown, general: string): string {
  if (isApiError(error) && (error.status === 409 || error.status === 422)) {
    if (typeof error.detail === 'string' && error.detail !== '') return error.detail;
  }
  return general;
}

const replaceById = <T extends { id: string }>(list: T[], record: T) =>
  list.map((held) => (held.id === record.id ? record : held));

/** The conversation a new message lands in, first in its list; other rows keep their order. */
function raise(list: Conversation[], message: Message): Conversation[] {
  const index = list.findIndex((c) => c.id === message.conversationId);
  const held = list[index];
  if (held === undefined) return list;
  const raised: Conversation = {
    ...held,
    lastMessagePreview: message.body,
    lastMessageAt: message.createdAt,
    // The service's own count follows in the conversation's update event.
    unreadCount: held.unreadCount + (message.direction === 'incoming' ? 1 : 0),
  };
  return [raised, ...list.slice(0, index), ...list.slice(index + 1)];
}

/** What the slice calls outside itself. */
type Needs = UiActions & SessionState & Pick<AuditActions, 'refreshAuditTrail'>;

/** The conversation slice as the inbox code sees the store. */
export type InboxStore = ConversationsSlice & Needs;
export const useInboxStore = storeView<InboxStore>();

/**
 * A sent message joins the thread once: its live event may have brought it (and a later
 * delivery state) before the send's own answer arrives.
 */
function appendOnce(messages: Message[], message: Message): Message[] {
  return messages.some((held) => held.id === message.id) ? messages : [...messages, message];
}

export const conversationsSlice = defineSlice<ConversationsSlice, Needs>({
  name: 'conversations',
  signedOut: initialConversationsData,
  create: (set, get) => {
    // Only the latest of overlapping loads may fill the inbox, so the list, the selection and
    // the thread always belong to the filters on screen.
    const list = createListLoader('conversations', get);

    const held = (id: string) => get().conversations.find((c) => c.id === id);

    // Opening the inbox at a conversation both loads the list, which reads the selected
    // thread, and selects the conversation, which reads it too. A list load takes a read of the
    // thread begun since the load itself began (as fresh as one of its own) instead of asking
    // again; a change the slice makes to the thread, or a failed read, leaves nothing to take.
    let reads = 0;
    const lastRead = new Map<string, { mark: number; read: Promise<MessagePage> }>();
    const readThread = (id: string, since?: number): Promise<MessagePage> => {
      const last = lastRead.get(id);
      if (last && since !== undefined && last.mark >= since) return last.read;
      const mark = ++reads;
      const read = conversationService.listMessages(id);
      lastRead.set(id, { mark, read });
      read.catch(() => {
        if (lastRead.get(id)?.mark === mark) lastRead.delete(id);
      });
      return read;
    };
    const threadChanged = (id: string) => lastRead.delete(id);

    // The thread read ahead of its selection, and the first read that counts as that one. Only
    // the next selection may take it up, and only for the same thread.
    let ahead: { id: string; since: number } | null = null;

    const replaceConversation = (conversation: Conversation) =>
      set((state) => ({
        conversations: replaceById(state.conversations, conversation),
        visibleConversations: replaceById(state.visibleConversations, conversation),
      }));

    // A conversation chosen before the list held it (opened from its address): its unread
    // messages are marked read once a list shows them.
    let readWhenHeld: string | null = null;

    const markReadAndReload = async (id: string) => {
      try {
        await conversationService.markRead(id);
      } catch {
        return;
      }
      await loadConversations();
    };

    // A load reads the first page again. With the filters unchanged the pages scrolled in below
    // it stay; a page being scrolled in when a load begins is left to the load.
    let loadsBegun = 0;
    let heldFilters: string | null = null;
    let more: Promise<boolean> | null = null;

    const loadConversations = (): Promise<void> => {
      // Any read of the selected thread that begins from here on is fresh enough for this load.
      const since = reads + 1;
      loadsBegun += 1;
      const filters = get().conversationFilters;
      const filterKey = JSON.stringify(filters);
      return list.load(() => conversationService.list(filters), {
        started: () => set({ conversationState: 'loading', conversationError: null }),
        loaded: async ({ items: page, total }, isLatest) => {
          const items =
            heldFilters === filterKey
              ? mergeConversationHead(
                  get().conversations,
                  page,
                  page.length < CONVERSATION_PAGE_SIZE || page.length >= total,
                )
              : page;
          const current = get().selectedConversationId;
          const selected =
            current !== null && items.some((c) => c.id === current)
              ? current
              : (items[0]?.id ?? null);
          let thread: Partial<
            Pick<ConversationsData, 'messages' | 'messageHistoryStart' | 'threadReads'>
          > = {};
          if (selected !== null) {
            try {
              thread = holdThread(selected, await readThread(selected, since));
            } catch (error) {
              // Threads are not cached: without the service the cached list still shows, with
              // the messages already held, rather than failing the whole inbox.
              if (!isNoAnswer(error)) throw error;
              thread = { threadReads: { ...get().threadReads, [selected]: 'failed' } };
            }
          }
          if (!isLatest()) return;
          heldFilters = filterKey;
          set({
            conversations: items,
            visibleConversations: items,
            conversationTotal: Math.max(total, items.length),
            selectedConversationId: selected,
            ...thread,
            conversationState: 'success',
          });
          const waiting = readWhenHeld;
          readWhenHeld = null;
          const chosen = items.find((c) => c.id === waiting);
          // Not awaited: the reload it ends with is a load of its own, not part of this one.
          if (chosen && chosen.id === selected && chosen.unreadCount > 0) {
            void markReadAndReload(chosen.id);
          }
        },
        failed: () =>
          set({ conversationState: 'error', conversationError: 'Failed to load conversations.' }),
      });
    };

    // A thread's newest page read afresh. When it is the whole thread, its start is known, so
    // nothing older is ever asked for.
    const holdThread = (id: string, page: MessagePage) => {
      const { messages, messageHistoryStart, threadReads } = get();
      const first = page.items[0];
      return {
        messages: mergeMessages(messages, id, page),
        threadReads: { ...threadReads, [id]: 'held' as const },
        messageHistoryStart:
          !page.hasMore && first ? { ...messageHistoryStart, [id]: first.id } : messageHistoryStart,
      };
    };

    const olderReads = new Map<string, Promise<boolean>>();
    const readOlder = async (conversationId: string): Promise<boolean> => {
      const oldest = get()
        .messages.filter((m) => m.conversationId === conversationId)
        .reduce<Message | undefined>(
          (first, m) => (first === undefined || m.createdAt < first.createdAt ? m : first),
          undefined,
        );
      if (!oldest || get().messageHistoryStart[conversationId] === oldest.id) return false;
      const page = await conversationService.listOlderMessages(conversationId, oldest.id);
      set((state) => {
        const known = new Set(state.messages.map((m) => m.id));
        const older = page.items.filter((m) => !known.has(m.id));
        return {
          messages: [...older, ...state.messages],
          messageHistoryStart: page.hasMore
            ? state.messageHistoryStart
            : {
                ...state.messageHistoryStart,
                [conversationId]: older[0]?.id ?? oldest.id,
              },
        };
      });
      return page.hasMore;
    };

    return {
      ...initialConversationsData(),
      conversationFilters: initialConversationFilters(),

      loadConversations,

      loadMoreConversations: () => {
        if (more) return more;
        const { conversations, conversationTotal, conversationFilters } = get();
        if (heldFilters === null || conversations.length >= conversationTotal) {
          return Promise.resolve(false);
        }
        const begun = loadsBegun;
        // Cleared before the page is held, so the list drawing it can ask for the next one.
        more = conversationService
          .list(conversationFilters, CONVERSATION_MORE_PAGE_SIZE, conversations.length)
          .then(
            ({ items, total }) => {
              more = null;
              if (begun !== loadsBegun) return false;
              // Activity since the last page may have moved rows down by one or two: each
              // conversation is held once.
              set((state) => {
                const known = new Set(state.conversations.map((c) => c.id));
                const next = [...state.conversations, ...items.filter((c) => !known.has(c.id))];
                return {
                  conversations: next,
                  visibleConversations: next,
                  conversationTotal: Math.max(total, next.length),
                };
              });
              return items.length > 0 && get().conversations.length < get().conversationTotal;
            },
            () => {
              more = null;
              return false;
            },
          );
        return more;
      },

      setConversationFilter: async (filter) => {
        set((state) => ({ conversationFilters: { ...state.conversationFilters, filter } }));
        await loadConversations();
      },

      setConversationSearch: async (search) => {
        set((state) => ({ conversationFilters: { ...state.conversationFilters, search } }));
        await loadConversations();
      },

      selectConversation: async (id) => {
        const conversation = held(id);
        readWhenHeld = conversation ? null : id;
        const since = ahead?.id === id ? ahead.since : undefined;
        ahead = null;
        set({ selectedConversationId: id });
        try {
          const fresh = await readThread(id, since);
          set(holdThread(id, fresh));
        } catch {
          set((state) => ({ threadReads: { ...state.threadReads, [id]: 'failed' } }));
          get().showToast('error', 'Thread unavailable', 'Could not load messages.');
        }
        if (!conversation || conversation.unreadCount === 0) return;
        await markReadAndReload(id);
      },

      readThreadAhead: (id) => {
        // Asked again for the same thread (the click, then the address it changes): one read.
        const last = lastRead.get(id);
        if (ahead?.id === id && last && last.mark >= ahead.since) {
          return last.read.then(
            () => undefined,
            () => undefined,
          );
        }
        ahead = { id, since: reads + 1 };
        const read = readThread(id);
        const mark = reads;
        // Held as soon as it lands, so the screen drawing the new address finds the thread there
        // and draws it in the same pass; unless a change to the thread (or a later read of it)
        // has made it stale meanwhile.
        return read.then(
          (page) => {
            if (lastRead.get(id)?.mark === mark) set(holdThread(id, page));
          },
          () => undefined,
        );
      },

      sendMockMessage: async (conversationId, text, messageType = 'text', options = {}) => {
        const body = text.trim();
        if (body === '' || !held(conversationId) || !get().session) return false;
        let message: Message;
        try {
          message = await conversationService.sendMessage(conversationId, {
            body,
            messageType,
            ...(options.aiDraftId ? { aiDraftId: options.aiDraftId } : {}),
          });
        } catch (error) {
          get().showToast('error', 'Message failed', refusalOr(error, 'Could not send message.'));
          return false;
        }
        threadChanged(conversationId);
        set((state) => ({ messages: appendOnce(state.messages, message) }));
        get().showToast('success', 'Message sent', 'Message delivered to backend.');
        await loadConversations();
        return true;
      },

      sendTemplateMessage: async (conversationId, templateId, variables) => {
        const message = await conversationService.sendTemplateMessage(
          conversationId,
          templateId,
          variables,
        );
        set((state) => ({ messages: appendOnce(state.messages, message) }));
        get().showToast('success', 'Message sent', 'Template reply delivered to backend.');
        await loadConversations();
        return message;
      },

      sendMediaMessage: async (conversationId, attachment) => {
        let message: Message;
        try {
          message = await conversationService.sendMediaMessage(conversationId, attachment);
        } catch (error) {
          get().showToast(
            'error',
            'Attachment failed',
            refusalOr(error, 'Could not send media attachment.'),
          );
          return false;
        }
        threadChanged(conversationId);
        set((state) => ({ messages: appendOnce(state.messages, message) }));
        get().showToast('success', 'Attachment sent', 'Media was sent through provider mode.');
        await loadConversations();
        return true;
      },

      loadOlderMessages: (conversationId) => {
        // One read at a time per thread: the window asks again as each page lands.
        const reading = olderReads.get(conversationId);
        if (reading) return reading;
        const read = readOlder(conversationId).finally(() => olderReads.delete(conversationId));
        olderReads.set(conversationId, read);
        return read;
      },

      retryMessage: async (messageId) => {
        const message = get().messages.find((m) => m.id === messageId);
        if (!message) return;
        try {
          const retried = await conversationService.retryMessage(message.conversationId, messageId);
          threadChanged(message.conversationId);
          set((state) => ({ messages: replaceById(state.messages, retried) }));
          get().showToast('info', 'Retry started', 'Message queued for delivery.');
        } catch (error) {
          get().showToast('error', 'Retry failed', refusalOr(error, 'Could not retry message.'));
        }
      },

      assignConversation: async (conversationId, membershipId) => {
        if (!held(conversationId)) return;
        let conversation: Conversation;
        try {
          conversation = await conversationService.assign(conversationId, membershipId || null);
        } catch {
          get().showToast('error', 'Assignment failed');
          return;
        }
        replaceConversation(conversation);
        get().showToast('success', 'Assignment updated');
        void get().refreshAuditTrail();
        await loadConversations();
      },

      setConversationStatus: async (conversationId, status) => {
        if (!held(conversationId)) return;
        let conversation: Conversation;
        try {
          conversation = await conversationService.setStatus(conversationId, status);
        } catch {
          get().showToast('error', 'Status update failed');
          return;
        }
        replaceConversation(conversation);
        get().showToast('success', `Conversation ${status}`);
        void get().refreshAuditTrail();
        await loadConversations();
      },

      receiveMessage: async (message) => {
        const state = get();
        // Nothing held to keep current until the inbox has been opened.
        if (state.conversationState === 'idle') return;
        if (!held(message.conversationId)) {
          // A conversation the list does not hold (new, or beyond its page): the list with its
          // filters decides whether it shows.
          await loadConversations();
          return;
        }
        const threadHeld =
          state.selectedConversationId === message.conversationId ||
          state.messages.some((m) => m.conversationId === message.conversationId);
        threadChanged(message.conversationId);
        // Our own sends arrive both as the send's answer and as an event: once is enough.
        const known = state.messages.some((m) => m.id === message.id);
        set((current) => ({
          conversations: raise(current.conversations, message),
          visibleConversations: raise(current.visibleConversations, message),
          messages: known
            ? replaceById(current.messages, message)
            : threadHeld
              ? [...current.messages, message]
              : current.messages,
        }));
      },

      receiveMessageUpdate: (message) =>
        set((state) =>
          state.messages.some((m) => m.id === message.id)
            ? { messages: replaceById(state.messages, message) }
            : state,
        ),

      receiveConversation: (conversation) => {
        if (held(conversation.id)) replaceConversation(conversation);
      },

      resyncConversations: async () => {
        if (get().conversationState !== 'idle') await loadConversations();
      },
    };
  },
});
