// The template service: REST operations under /api/v1/templates. Stateless; every answer
// leaves here mapped to the workspace's records, and failures pass through as `ApiError`.
import { apiClient } from '@/core/api-client';
import {
  templateChangesBody,
  templateCreateBody,
  templateFromWire,
  type TemplateListWire,
  type TemplateWire,
} from '@/features/templates/mappers';
import type { MessageTemplate, TemplateFormValues } from '@/features/templates/types';

const path = (id: string) => `/api/v1/templates/${encodeURIComponent(id)}`;

export const templateService = {
  async list(includeArchived = false): Promise<MessageTemplate[]> {
    const answer = await apiClient.get<TemplateListWire>(
      includeArchived ? '/api/v1/templates?include_archived=true' : '/api/v1/templates',
    );
    return answer.items.map(templateFromWire);
  },

  async create(values: TemplateFormValues): Promise<MessageTemplate> {
    return templateFromWire(
      await apiClient.post<TemplateWire>('/api/v1/templates', { ...templateCreateBody(values) }),
    );
  },

  async update(id: string, values: TemplateFormValues, version?: number): Promise<MessageTemplate> {
    return templateFromWire(
      await apiClient.patch<TemplateWire>(path(id), { ...templateChangesBody(values, version) }),
    );
  },

  async archive(id: string): Promise<MessageTemplate> {
    return templateFromWire(await apiClient.post<TemplateWire>(`${path(id)}/archive`, {}));
  },

  async restore(id: string): Promise<MessageTemplate> {
    return templateFromWire(await apiClient.post<TemplateWire>(`${path(id)}/restore`, {}));
  },

  async duplicate(id: string): Promise<MessageTemplate> {
    return templateFromWire(await apiClient.post<TemplateWire>(`${path(id)}/duplicate`, {}));
  },
};
