import type { StateCreator } from 'zustand';
import type { AppStore, LoadState } from '@/core/store';
import type { Conversation, Message } from '@/features/inbox/types';

export interface ConversationFilters {
  search: string;
  filter: string;
}

/** Everything of the user's conversations; sign-out puts it back to these values. */
export interface ConversationsData {
  conversations: Conversation[];
  visibleConversations: Conversation[];
  messages: Message[];
  selectedConversationId: string | null;
  conversationState: LoadState;
}

export interface ConversationsSlice extends ConversationsData {
  conversationFilters: ConversationFilters;
}

export const initialConversationFilters = (): ConversationFilters => ({
  search: '',
  filter: 'all',
});

export const initialConversationsData = (): ConversationsData => ({
  conversations: [],
  visibleConversations: [],
  messages: [],
  selectedConversationId: null,
  conversationState: 'idle',
});

export const createConversationsSlice: StateCreator<AppStore, [], [], ConversationsSlice> = () => ({
  ...initialConversationsData(),
  conversationFilters: initialConversationFilters(),
});
