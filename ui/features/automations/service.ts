// The automation service: REST operations under /api/v1/automations. Stateless; the screen
// calls it directly and holds the answers itself. Failures pass through as `ApiError`.
import { apiClient } from '@/core/api-client';
import {
  automationCreateBody,
  dryRunFromWire,
  type DryRunWire,
} from '@/features/automations/mappers';
import type { Automation, AutomationExecution, DryRunResult } from '@/features/automations/types';

const path = (id: string) => `/api/v1/automations/${encodeURIComponent(id)}`;

export interface AutomationPage {
  items: Automation[];
  total: number;
}

export const automationService = {
  async list(query: string): Promise<AutomationPage> {
    const answer = await apiClient.get<{ items: Automation[]; total: number }>(
      query === '' ? '/api/v1/automations' : `/api/v1/automations?${query}`,
    );
    return { items: answer.items, total: answer.total };
  },

  create(values: { name: string; description: string; trigger: string }): Promise<Automation> {
    return apiClient.post<Automation>('/api/v1/automations', automationCreateBody(values));
  },

  setStatus(id: string, status: 'enabled' | 'disabled'): Promise<Automation> {
    return apiClient.post<Automation>(`${path(id)}/status`, { status });
  },

  /** What the rule would do for a sample event; the service changes nothing. */
  async dryRun(id: string): Promise<DryRunResult> {
    return dryRunFromWire(
      await apiClient.post<DryRunWire>(`${path(id)}/dry-run`, { trigger_event: {} }),
    );
  },

  async executions(id: string): Promise<AutomationExecution[]> {
    const answer = await apiClient.get<{ items?: AutomationExecution[] | null }>(
      `${path(id)}/executions`,
    );
    return answer.items ?? [];
  },

  async remove(id: string): Promise<void> {
    await apiClient.delete(path(id));
  },
};
