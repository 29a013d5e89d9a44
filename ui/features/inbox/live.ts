// The inbox's share of the live event stream: each conversation event, checked and mapped,
// handed to the conversation slice, so a customer's message, an assignment made in another
// window and the ticks of a sent message show without a reload.
import { useLiveEvent } from '@/core/use-live-events';
import {
  conversationFromWire,
  messageFromWire,
  type ConversationWire,
  type MessageWire,
} from '@/features/inbox/mappers';
import { useInboxStore } from '@/features/inbox/slice';
import type { Conversation, Message } from '@/features/inbox/types';

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The message of a `message.created` or `message.status` event; null for a malformed one. */
export function liveMessage(data: unknown): Message | null {
  if (!isRecord(data) || !isRecord(data.message)) return null;
  const wire = data.message;
  if (typeof wire.id !== 'string' || typeof wire.conversation_id !== 'string') return null;
  return messageFromWire(wire as unknown as MessageWire);
}

/** The conversation of a `conversation.updated` event; null for a malformed one. */
export function liveConversation(data: unknown): Conversation | null {
  if (!isRecord(data) || !isRecord(data.conversation)) return null;
  const wire = data.conversation;
  if (typeof wire.id !== 'string' || typeof wire.customer_id !== 'string') return null;
  return conversationFromWire(wire as unknown as ConversationWire);
}

/** Applies the stream's conversation events to the store while the workspace is open. */
export function useInboxLiveUpdates(): void {
  useLiveEvent('message.created', (data) => {
    const message = liveMessage(data);
    if (message) void useInboxStore.getState().receiveMessage(message);
  });
  useLiveEvent('message.status', (data) => {
    const message = liveMessage(data);
    if (message) useInboxStore.getState().receiveMessageUpdate(message);
  });
  useLiveEvent('conversation.updated', (data) => {
    const conversation = liveConversation(data);
    if (conversation) useInboxStore.getState().receiveConversation(conversation);
  });
  useLiveEvent('resync', () => void useInboxStore.getState().resyncConversations());
}
