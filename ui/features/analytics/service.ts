// The analytics call: one overview for a period, mapped to the workspace's shape.
import { apiClient } from '@/core/api-client';
import {
  analyticsFromWire,
  analyticsSearch,
  type AnalyticsQuery,
  type AnalyticsWire,
} from '@/features/analytics/mappers';
import type { AnalyticsOverview } from '@/features/analytics/types';

export const analyticsService = {
  async getOverview(query: AnalyticsQuery = { days: 30 }): Promise<AnalyticsOverview> {
    return analyticsFromWire(
      await apiClient.get<AnalyticsWire>(`/api/v1/analytics/overview?${analyticsSearch(query)}`),
    );
  },
};
