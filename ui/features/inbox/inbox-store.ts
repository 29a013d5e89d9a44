// The store as the inbox screen reads it: its own conversations, and what it shows or changes of
// the customers, tickets and team through their public surfaces.
import { storeView } from '@/core/store-kit';
import type { CustomersActions, CustomersData } from '@/features/customers/public';
import type { InboxStore } from '@/features/inbox/slice';
import type { TeamDirectoryState } from '@/features/team/public';
import type { TicketsActions } from '@/features/tickets/public';

export type InboxScreenStore = InboxStore &
  Pick<CustomersData, 'customers' | 'tags'> &
  Pick<CustomersActions, 'loadCustomers' | 'loadTags' | 'updateCustomer'> &
  Pick<TicketsActions, 'createTicket'> &
  Pick<TeamDirectoryState, 'members'>;

export const useInboxScreenStore = storeView<InboxScreenStore>();
