// The conversation and message records as the workspace holds them. The service's own shapes
// and the mapping between the two live in mappers.ts.

export type ConversationStatus = 'open' | 'pending' | 'resolved';

export interface ConversationAssignment {
  /** Membership id of the assigned team member; absent when unassigned. */
  agentId?: string;
  /** When the workspace last assigned it; set by local reassignment. */
  assignedAt?: string;
}

export interface Conversation {
  id: string;
  customerId: string;
  /** Usually a `ConversationStatus`; passed through as the service sends it. */
  status: string;
  assignment: ConversationAssignment;
  /** Empty when there is no message yet. */
  lastMessagePreview: string;
  /** The creation time while there is no message. */
  lastMessageAt: string;
  unreadCount: number;
  createdAt: string;
  /** The customer's name as the service knew it, for a customer the workspace does not hold. */
  customerName?: string;
  customerPhone?: string;
  /** Time of the customer's latest message; absent before any. */
  lastInboundAt?: string;
  /** Until when a free-form reply may go out; absent before any customer message. */
  windowExpiresAt?: string;
}

export type MessageDirection = 'incoming' | 'outgoing' | 'system';

export type MessageStatus = 'sending' | 'sent' | 'delivered' | 'read' | 'failed';

export interface Message {
  id: string;
  conversationId: string;
  customerId: string;
  direction: MessageDirection;
  /** `text`, `image`, `document`, `audio`, `video`, `interactive`, `system`, or as sent. */
  type: string;
  body: string;
  createdAt: string;
  /** User id of the staff member who wrote it. */
  senderId?: string;
  status: MessageStatus;
  simulated: boolean;
  failedReason?: string;
  interactiveType?: string;
  interactiveReplyId?: string;
  interactiveTitle?: string;
  interactiveDescription?: string;
  /** The copilot draft the reply was sent from. */
  aiDraftId?: string;
  /** The message template the reply was sent from. */
  templateId?: string;
}

export const QUICK_FILTERS = [
  'all',
  'mine',
  'unread',
  'unassigned',
  'open',
  'pending',
  'resolved',
] as const;

export type QuickFilter = (typeof QUICK_FILTERS)[number];

export interface ConversationFilters {
  /** Sent as typed. */
  search: string;
  filter: QuickFilter;
}

export interface ConversationPage {
  items: Conversation[];
  total: number;
}

export interface MediaAttachment {
  mediaType: string;
  caption: string;
  file: Blob;
}

export interface MessagePage {
  /** Oldest first. */
  items: Message[];
  hasMore: boolean;
  /** The id to page before for older messages; absent at the start of the conversation. */
  nextCursor?: string;
}

/** How the service sends replies: to the test provider, to WhatsApp, or not at all. */
export type SendMode = 'simulated' | 'live' | 'disabled';

export interface MessagingStatus {
  sendMode: SendMode;
  transport: string;
  metaLiveMode: boolean;
  metaAllowLiveSend: boolean;
}
