// Conversations and messages as the service sends them, for tests.
import type { ConversationWire, MessageWire } from '@/features/inbox/mappers';

export const conversationWire = (id: string, unread = 0): ConversationWire => ({
  id,
  customer_id: `cus-${id}`,
  status: 'open',
  assigned_membership_id: null,
  last_message_preview: `Hello from ${id}`,
  last_message_at: '2026-02-02T10:00:00Z',
  unread_count: unread,
  created_at: '2026-02-01T09:00:00Z',
});

export const messageWire = (
  id: string,
  conversationId: string,
  extra: Partial<MessageWire> = {},
): MessageWire => ({
  id,
  conversation_id: conversationId,
  customer_id: `cus-${conversationId}`,
  direction: 'inbound',
  message_type: 'text',
  body: `message ${id}`,
  created_at: '2026-02-02T10:00:00Z',
  status: 'received',
  simulated: false,
  ...extra,
});
