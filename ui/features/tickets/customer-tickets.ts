// A customer's support tickets, read from the service for the customer profile: the ticket
// list holds one page of every customer's tickets, which says nothing about this one's.
import { useEffect } from 'react';
import { useTicketsStore, type CustomerTickets } from '@/features/tickets/slice';

/** The customer's tickets, newest first; read again whenever the customer changes. */
export function useCustomerTickets(customerId: string): CustomerTickets | null {
  const loadCustomerTickets = useTicketsStore((state) => state.loadCustomerTickets);
  const held = useTicketsStore((state) => state.customerTickets);
  useEffect(() => {
    if (customerId) void loadCustomerTickets(customerId);
  }, [customerId, loadCustomerTickets]);
  return held?.customerId === customerId ? held : null;
}
