// What other features may use of the ticket domain: raising a ticket (the inbox, an order),
// a customer's tickets for the profile, and the record's types.
export type { CreateTicket, CustomerTickets, TicketsActions } from '@/features/tickets/slice';
export type { Ticket, TicketCreateValues } from '@/features/tickets/types';
export { useCustomerTickets } from '@/features/tickets/customer-tickets';
