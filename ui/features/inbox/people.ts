// Who a conversation is with, as the inbox shows it: the held customer when there is one, else
// the name and phone the conversation itself carries, so no thread is ever unreachable.
import type { Customer } from '@/features/customers/public';
import { avatarColour, initialsOf } from '@/features/inbox/inbox-rules';
import type { Conversation } from '@/features/inbox/types';

export interface ConversationPerson {
  /** The held customer, when the workspace has it. */
  customer: Customer | undefined;
  /** Empty when neither the customer nor the conversation names anyone. */
  name: string;
  phone: string;
  email: string;
  initials: string;
  colour: string;
}

export function personOf(
  conversation: Conversation,
  customer: Customer | undefined,
): ConversationPerson {
  if (customer) {
    const full = `${customer.firstName} ${customer.lastName}`;
    return {
      customer,
      name: full.trim(),
      phone: customer.phone,
      email: customer.email ?? '',
      initials: initialsOf(customer.firstName, customer.lastName) || '?',
      colour: avatarColour(full),
    };
  }
  const carried = conversation.customerName ?? '';
  return {
    customer: undefined,
    name: carried,
    phone: conversation.customerPhone ?? '',
    email: '',
    initials: initialsOf(carried, '') || '?',
    // The same text the held customer would give, so the colour does not change once it loads.
    colour: avatarColour(carried ? `${carried} ` : conversation.id),
  };
}

export const displayName = (person: ConversationPerson) => person.name || 'Unknown customer';
