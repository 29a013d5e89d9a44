// The ticket record; its fields arrive with the ticket service.
export interface Ticket {
  id: string;
}
