// What the detail screen shows of other domains' held records for one customer.
import type { Conversation, Message } from '@/features/inbox/public';

/** Milliseconds of an ISO time; an unreadable one sorts last. */
const time = (iso: string) => {
  const ms = Date.parse(iso);
  return Number.isNaN(ms) ? -Infinity : ms;
};

const newestFirst = <T extends { createdAt: string }>(a: T, b: T) =>
  time(b.createdAt) - time(a.createdAt);

export function conversationsOf(
  conversations: readonly Conversation[],
  customerId: string,
): Conversation[] {
  return conversations
    .filter((conversation) => conversation.customerId === customerId)
    .sort((a, b) => time(b.lastMessageAt) - time(a.lastMessageAt));
}

export function recentMessagesOf(messages: readonly Message[], customerId: string, count = 5) {
  return messages
    .filter((message) => message.customerId === customerId)
    .sort(newestFirst)
    .slice(0, count);
}
