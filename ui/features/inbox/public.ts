// What other features may use of the conversation domain: its held records and the reload
// another domain calls after a change that moves conversations.
export type { ConversationsActions, ConversationsData } from '@/features/inbox/slice';
export type { Conversation, Message } from '@/features/inbox/types';
export { useInboxLiveUpdates } from '@/features/inbox/live';
