// Pure functions between the service's conversation JSON and the workspace's records, and the
// list query of the inbox.
import type {
  Conversation,
  ConversationFilters,
  Message,
  MessageDirection,
  MessagePage,
  MessageStatus,
  MessagingStatus,
  SendMode,
} from '@/features/inbox/types';

// ---- Wire shapes -------------------------------------------------------------------------

export interface ConversationWire {
  id: string;
  customer_id: string;
  status: string;
  assigned_membership_id?: string | null;
  last_message_preview?: string | null;
  last_message_at?: string | null;
  unread_count: number;
  created_at: string;
  customer_display_name?: string | null;
  customer_phone?: string | null;
  last_inbound_at?: string | null;
  window_expires_at?: string | null;
}

export interface ConversationPageWire {
  items: ConversationWire[];
  total: number;
}

export interface MessageWire {
  id: string;
  conversation_id: string;
  customer_id: string;
  direction: string;
  message_type: string;
  body: string;
  created_at: string;
  sender_user_id?: string | null;
  status: string;
  simulated: boolean;
  failure_reason?: string | null;
  interactive_type?: string | null;
  interactive_reply_id?: string | null;
  interactive_title?: string | null;
  interactive_description?: string | null;
  ai_draft_id?: string | null;
  template_id?: string | null;
}

export interface MessagePageWire {
  items: MessageWire[];
  has_more?: boolean;
  next_cursor?: string | null;
}

export interface MessagingStatusWire {
  send_mode: string;
  whatsapp_provider_transport: string;
  meta_live_mode: boolean;
  meta_allow_live_send: boolean;
}

// ---- Tables ------------------------------------------------------------------------------

const directions: Readonly<Record<string, MessageDirection>> = {
  outbound: 'outgoing',
  inbound: 'incoming',
  internal: 'system',
};

const statuses: Readonly<Record<string, MessageStatus>> = {
  queued: 'sending',
  sent: 'sent',
  delivered: 'delivered',
  read: 'read',
  failed: 'failed',
  // An incoming message the service received has been read by its sender by definition.
  received: 'read',
};

export function messageDirection(wire: string): MessageDirection {
  return Object.hasOwn(directions, wire) ? (directions[wire] ?? 'outgoing') : 'outgoing';
}

export function messageStatus(wire: string): MessageStatus {
  return Object.hasOwn(statuses, wire) ? (statuses[wire] ?? 'sent') : 'sent';
}

export function messageType(wire: string): string {
  return wire === 'internal_note' ? 'system' : wire;
}

// ---- From the wire -----------------------------------------------------------------------

export function conversationFromWire(wire: ConversationWire): Conversation {
  const assignment: Conversation['assignment'] = {};
  if (wire.assigned_membership_id !== null && wire.assigned_membership_id !== undefined) {
    assignment.agentId = wire.assigned_membership_id;
  }
  const conversation: Conversation = {
    id: wire.id,
    customerId: wire.customer_id,
    status: wire.status,
    assignment,
    lastMessagePreview: wire.last_message_preview ?? '',
    lastMessageAt: wire.last_message_at ?? wire.created_at,
    unreadCount: wire.unread_count,
    createdAt: wire.created_at,
  };
  const optional = [
    ['customerName', wire.customer_display_name],
    ['customerPhone', wire.customer_phone],
    ['lastInboundAt', wire.last_inbound_at],
    ['windowExpiresAt', wire.window_expires_at],
  ] as const;
  for (const [field, value] of optional) {
    if (value !== null && value !== undefined && value !== '') conversation[field] = value;
  }
  return conversation;
}

export function messageFromWire(wire: MessageWire): Message {
  const message: Message = {
    id: wire.id,
    conversationId: wire.conversation_id,
    customerId: wire.customer_id,
    direction: messageDirection(wire.direction),
    type: messageType(wire.message_type),
    body: wire.body,
    createdAt: wire.created_at,
    status: messageStatus(wire.status),
    simulated: wire.simulated,
  };
  // Absent rather than null, field by field.
  const optional = [
    ['senderId', wire.sender_user_id],
    ['failedReason', wire.failure_reason],
    ['interactiveType', wire.interactive_type],
    ['interactiveReplyId', wire.interactive_reply_id],
    ['interactiveTitle', wire.interactive_title],
    ['interactiveDescription', wire.interactive_description],
    ['aiDraftId', wire.ai_draft_id],
    ['templateId', wire.template_id],
  ] as const;
  for (const [field, value] of optional) {
    if (value !== null && value !== undefined) message[field] = value;
  }
  return message;
}

export function messagePageFromWire(wire: MessagePageWire): MessagePage {
  const page: MessagePage = { items: wire.items.map(messageFromWire), hasMore: !!wire.has_more };
  if (wire.next_cursor) page.nextCursor = wire.next_cursor;
  return page;
}

const sendModes: readonly SendMode[] = ['simulated', 'live', 'disabled'];

export function messagingStatusFromWire(wire: MessagingStatusWire): MessagingStatus {
  return {
    // A mode this client does not know sends nothing it could vouch for.
    sendMode: sendModes.find((mode) => mode === wire.send_mode) ?? 'disabled',
    transport: wire.whatsapp_provider_transport,
    metaLiveMode: wire.meta_live_mode,
    metaAllowLiveSend: wire.meta_allow_live_send,
  };
}

// ---- To the wire -------------------------------------------------------------------------

export const CONVERSATION_PAGE_SIZE = 40;
/** Pages read as the list is scrolled: the most the service gives at once. */
export const CONVERSATION_MORE_PAGE_SIZE = 100;

/** The query of `GET /conversations`, in the order the service documents it. */
export function conversationListQuery(
  filters: ConversationFilters,
  limit = CONVERSATION_PAGE_SIZE,
  offset = 0,
): URLSearchParams {
  const query = new URLSearchParams();
  if (filters.search !== '') query.set('search', filters.search);
  switch (filters.filter) {
    case 'open':
    case 'pending':
    case 'resolved':
      query.set('status', filters.filter);
      break;
    case 'unread':
      query.set('unread_only', 'true');
      break;
    case 'mine':
      query.set('assigned_only', 'true');
      break;
    case 'unassigned':
      query.set('unassigned', 'true');
      break;
    case 'all':
      break;
  }
  query.set('limit', String(limit));
  query.set('offset', String(offset));
  return query;
}

/**
 * The held messages with one conversation's newest page read afresh. The page replaces what it
 * covers; older messages already held stay when the page reaches them (it shares a message with
 * them), so a thread opened again keeps the history scrolled in before. A page that does not
 * reach them leaves a gap no older page would fill, so the conversation starts over from it.
 * Every other conversation's messages stay where they were; the fresh ones go after them.
 */
export function mergeMessages(
  held: readonly Message[],
  conversationId: string,
  fresh: MessagePage,
): Message[] {
  const others: Message[] = [];
  const before: Message[] = [];
  const freshIds = new Set(fresh.items.map((message) => message.id));
  let reached = false;
  for (const message of held) {
    if (message.conversationId !== conversationId) others.push(message);
    else if (freshIds.has(message.id)) reached = true;
    else before.push(message);
  }
  const start = fresh.items[0]?.createdAt;
  if (!fresh.hasMore || !reached || start === undefined) return [...others, ...fresh.items];
  return [...others, ...before.filter((message) => message.createdAt <= start), ...fresh.items];
}

/**
 * The list after its first page is read again, keeping the pages scrolled in below it. The list
 * is ordered by latest activity, which only ever moves a conversation up: so the held rows after
 * the fresh page's last row are still after it, and a held row above it that the page no longer
 * has has left the list (another filter state, say). When that last row has moved itself, or is
 * not held, nothing tells where the held rows now stand, so only the fresh page is kept.
 * `complete` says the page is the whole list.
 */
export function mergeConversationHead(
  held: readonly Conversation[],
  fresh: readonly Conversation[],
  complete: boolean,
): Conversation[] {
  const last = fresh.at(-1);
  if (complete || last === undefined) return [...fresh];
  const at = held.findIndex((c) => c.id === last.id);
  if (at < 0 || held[at]?.lastMessageAt !== last.lastMessageAt) return [...fresh];
  const inPage = new Set(fresh.map((c) => c.id));
  return [...fresh, ...held.slice(at + 1).filter((c) => !inPage.has(c.id))];
}
