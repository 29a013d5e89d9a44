// The conversation service: REST operations under /api/v1/conversations. Stateless; every
// answer leaves here mapped to the workspace's records.
import { apiClient } from '@/core/api-client';
import {
  conversationFromWire,
  conversationListQuery,
  CONVERSATION_PAGE_SIZE,
  messageFromWire,
  messagePageFromWire,
  messagingStatusFromWire,
  type ConversationPageWire,
  type MessagingStatusWire,
  type ConversationWire,
  type MessagePageWire,
  type MessageWire,
} from '@/features/inbox/mappers';
import type {
  Conversation,
  ConversationFilters,
  ConversationPage,
  MediaAttachment,
  Message,
  MessagePage,
  MessagingStatus,
} from '@/features/inbox/types';

const path = (id: string) => `/api/v1/conversations/${encodeURIComponent(id)}`;

export const conversationService = {
  async messagingStatus(): Promise<MessagingStatus> {
    return messagingStatusFromWire(
      await apiClient.get<MessagingStatusWire>('/api/v1/messaging/status'),
    );
  },

  async list(
    filters: ConversationFilters,
    limit = CONVERSATION_PAGE_SIZE,
    offset = 0,
  ): Promise<ConversationPage> {
    const query = conversationListQuery(filters, limit, offset);
    const answer = await apiClient.get<ConversationPageWire>(
      `/api/v1/conversations?${query.toString()}`,
    );
    return { items: answer.items.map(conversationFromWire), total: answer.total };
  },

  /** The conversation's newest page of messages (the service's own page size), oldest first. */
  async listMessages(conversationId: string): Promise<MessagePage> {
    return messagePageFromWire(
      await apiClient.get<MessagePageWire>(`${path(conversationId)}/messages`),
    );
  },

  /** The messages just older than `beforeId`, oldest first. */
  async listOlderMessages(
    conversationId: string,
    beforeId: string,
    limit = 50,
  ): Promise<MessagePage> {
    const query = new URLSearchParams({ before_id: beforeId, limit: String(limit) });
    const answer = await apiClient.get<MessagePageWire>(
      `${path(conversationId)}/messages?${query.toString()}`,
    );
    return messagePageFromWire(answer);
  },

  async sendMessage(
    conversationId: string,
    {
      body,
      messageType = 'text',
      aiDraftId,
    }: { body: string; messageType?: string; aiDraftId?: string },
  ): Promise<Message> {
    const answer = await apiClient.post<MessageWire>(`${path(conversationId)}/messages`, {
      body,
      message_type: messageType,
      ...(aiDraftId ? { ai_draft_id: aiDraftId } : {}),
    });
    return messageFromWire(answer);
  },

  /** A reply from a template: the service puts the values in and stores the text it sent. */
  async sendTemplateMessage(
    conversationId: string,
    templateId: string,
    variables: Readonly<Record<string, string>>,
  ): Promise<Message> {
    const answer = await apiClient.post<MessageWire>(`${path(conversationId)}/messages`, {
      message_type: 'template',
      template_id: templateId,
      variables: { ...variables },
    });
    return messageFromWire(answer);
  },

  async sendMediaMessage(
    conversationId: string,
    { mediaType, caption, file }: MediaAttachment,
  ): Promise<Message> {
    const form = new FormData();
    form.append('media_type', mediaType);
    if (caption !== '') form.append('caption', caption);
    form.append('file', file);
    const answer = await apiClient.post<MessageWire>(
      `${path(conversationId)}/messages/media`,
      form,
    );
    return messageFromWire(answer);
  },

  async retryMessage(conversationId: string, messageId: string): Promise<Message> {
    const answer = await apiClient.post<MessageWire>(
      `${path(conversationId)}/messages/${encodeURIComponent(messageId)}/retry`,
    );
    return messageFromWire(answer);
  },

  async markRead(conversationId: string): Promise<void> {
    await apiClient.post(`${path(conversationId)}/read`);
  },

  async assign(conversationId: string, membershipId: string | null): Promise<Conversation> {
    const answer = await apiClient.post<ConversationWire>(`${path(conversationId)}/assign`, {
      membership_id: membershipId,
    });
    return conversationFromWire(answer);
  },

  async setStatus(conversationId: string, status: string): Promise<Conversation> {
    const answer = await apiClient.post<ConversationWire>(`${path(conversationId)}/status`, {
      status,
    });
    return conversationFromWire(answer);
  },
};
