import type { StateCreator } from 'zustand';
import type { AppStore, LoadState } from '@/core/store';
import type { Ticket } from '@/features/tickets/types';

export interface TicketFilters {
  search: string;
  status: string;
  priority: string;
  category: string;
  assignedAgentId: string;
  customerId: string;
}

/** Everything of the user's tickets; sign-out puts it back to these values. */
export interface TicketsData {
  tickets: Ticket[];
  visibleTickets: Ticket[];
  selectedTicketId: string | null;
  ticketState: LoadState;
}

export interface TicketsSlice extends TicketsData {
  ticketFilters: TicketFilters;
}

export const initialTicketFilters = (): TicketFilters => ({
  search: '',
  status: 'all',
  priority: 'all',
  category: 'all',
  assignedAgentId: 'all',
  customerId: 'all',
});

export const initialTicketsData = (): TicketsData => ({
  tickets: [],
  visibleTickets: [],
  selectedTicketId: null,
  ticketState: 'idle',
});

export const createTicketsSlice: StateCreator<AppStore, [], [], TicketsSlice> = () => ({
  ...initialTicketsData(),
  ticketFilters: initialTicketFilters(),
});
