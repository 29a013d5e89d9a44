// What the detail screen shows of other domains' held records for one customer. Orders are
// read by field name, so this keeps working as those records gain their fields.
import type { Conversation, Message } from '@/features/inbox/public';

export interface OrderLine {
  id: string;
  orderNumber: string;
  status: string;
  total: number;
  createdAt: string;
}

const text = (record: object, key: string): string => {
  const value = (record as Record<string, unknown>)[key];
  return typeof value === 'string' ? value : '';
};

const amount = (record: object, key: string): number => {
  const value = (record as Record<string, unknown>)[key];
  return typeof value === 'number' ? value : 0;
};

/** Milliseconds of an ISO time; an unreadable one sorts last. */
const time = (iso: string) => {
  const ms = Date.parse(iso);
  return Number.isNaN(ms) ? -Infinity : ms;
};

const newestFirst = <T extends { createdAt: string }>(a: T, b: T) =>
  time(b.createdAt) - time(a.createdAt);

/** `orders` is absent until the order domain holds any. */
export function ordersOf(orders: readonly object[] | undefined, customerId: string): OrderLine[] {
  return (orders ?? [])
    .filter((order) => text(order, 'customerId') === customerId)
    .map((order) => ({
      id: text(order, 'id'),
      orderNumber: text(order, 'orderNumber'),
      status: text(order, 'status'),
      total: amount(order, 'total'),
      createdAt: text(order, 'createdAt'),
    }))
    .sort(newestFirst);
}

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
