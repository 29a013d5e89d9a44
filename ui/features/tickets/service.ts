// The ticket service: REST operations under /api/v1/tickets. Stateless; every answer leaves
// here mapped to the workspace's records, and failures pass through as `ApiError`.
import { apiClient } from '@/core/api-client';
import {
  ticketCreateBody,
  ticketFromWire,
  ticketListQuery,
  ticketNoteFromWire,
  ticketPageFromWire,
  type TicketChangesWire,
  type TicketNoteWire,
  type TicketPageWire,
  type TicketWire,
} from '@/features/tickets/mappers';
import type {
  Ticket,
  TicketCreateValues,
  TicketFilters,
  TicketNote,
  TicketPage,
  TicketStatus,
} from '@/features/tickets/types';

const path = (id: string) => `/api/v1/tickets/${encodeURIComponent(id)}`;

export const ticketService = {
  async list(filters: TicketFilters): Promise<TicketPage> {
    const query = ticketListQuery(filters).toString();
    const answer = await apiClient.get<TicketPageWire>(
      query ? `/api/v1/tickets?${query}` : '/api/v1/tickets',
    );
    return ticketPageFromWire(answer, filters.pageSize);
  },

  async getById(id: string): Promise<Ticket> {
    return ticketFromWire(await apiClient.get<TicketWire>(path(id)));
  },

  async create(values: TicketCreateValues): Promise<Ticket> {
    const answer = await apiClient.post<TicketWire>('/api/v1/tickets', {
      ...ticketCreateBody(values),
    });
    return ticketFromWire(answer);
  },

  async update(id: string, changes: TicketChangesWire): Promise<Ticket> {
    return ticketFromWire(await apiClient.patch<TicketWire>(path(id), { ...changes }));
  },

  async assign(id: string, membershipId: string | null): Promise<Ticket> {
    return ticketFromWire(
      await apiClient.post<TicketWire>(`${path(id)}/assign`, { membership_id: membershipId }),
    );
  },

  async setStatus(id: string, status: TicketStatus): Promise<Ticket> {
    return ticketFromWire(await apiClient.post<TicketWire>(`${path(id)}/status`, { status }));
  },

  async addNote(id: string, text: string): Promise<TicketNote> {
    return ticketNoteFromWire(
      await apiClient.post<TicketNoteWire>(`${path(id)}/notes`, { body: text }),
    );
  },
};
