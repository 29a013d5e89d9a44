// The WhatsApp service: connections, their provider templates and consents under
// /api/v1/whatsapp. Stateless; answers leave here mapped, failures pass through as `ApiError`.
import { apiClient } from '@/core/api-client';
import {
  connectionFromWire,
  providerTemplateFromWire,
  type ConnectionChangesBody,
  type ConnectionCreateBody,
  type ConnectionListWire,
  type ConnectionWire,
  type ProviderTemplateListWire,
  type TemplateSyncWire,
} from '@/features/whatsapp/mappers';
import type { ProviderTemplate, WhatsAppConnection } from '@/features/whatsapp/types';

const base = '/api/v1/whatsapp';
const path = (id: string) => `${base}/connections/${encodeURIComponent(id)}`;

export interface ConsentBody {
  customer_id: string;
  purpose: 'marketing' | 'utility';
  status: 'opted_in' | 'opted_out';
  source: string;
}

export const whatsappService = {
  async listConnections(): Promise<WhatsAppConnection[]> {
    const answer = await apiClient.get<ConnectionListWire>(`${base}/connections`);
    return answer.items.map(connectionFromWire);
  },

  async getConnection(id: string): Promise<WhatsAppConnection> {
    return connectionFromWire(await apiClient.get<ConnectionWire>(path(id)));
  },

  /** One request for the whole connection; the key makes a repeat of it answer the first. */
  async createConnection(
    body: ConnectionCreateBody,
    idempotencyKey: string,
  ): Promise<WhatsAppConnection> {
    return connectionFromWire(
      await apiClient.post<ConnectionWire>(
        `${base}/connections`,
        { ...body },
        { headers: { 'Idempotency-Key': idempotencyKey } },
      ),
    );
  },

  async updateConnection(id: string, body: ConnectionChangesBody): Promise<WhatsAppConnection> {
    return connectionFromWire(await apiClient.patch<ConnectionWire>(path(id), { ...body }));
  },

  async setAccessToken(id: string, accessToken: string): Promise<WhatsAppConnection> {
    return connectionFromWire(
      await apiClient.post<ConnectionWire>(`${path(id)}/token`, { access_token: accessToken }),
    );
  },

  async verifyConnection(id: string): Promise<WhatsAppConnection> {
    return connectionFromWire(await apiClient.post<ConnectionWire>(`${path(id)}/verify`, {}));
  },

  async subscribeConnection(id: string): Promise<WhatsAppConnection> {
    return connectionFromWire(await apiClient.post<ConnectionWire>(`${path(id)}/subscribe`, {}));
  },

  /** The connection as the sync left it. */
  async syncTemplates(id: string): Promise<WhatsAppConnection> {
    const answer = await apiClient.post<TemplateSyncWire>(`${path(id)}/templates/sync`, {});
    return connectionFromWire(answer.connection);
  },

  async listTemplates(id: string, supportedOnly = false): Promise<ProviderTemplate[]> {
    const answer = await apiClient.get<ProviderTemplateListWire>(
      `${path(id)}/templates${supportedOnly ? '?supported_only=true' : ''}`,
    );
    return answer.items.map(providerTemplateFromWire);
  },

  async upsertConsent(body: ConsentBody): Promise<void> {
    await apiClient.put(`${base}/consents`, { ...body });
  },
};
