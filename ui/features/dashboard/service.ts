// The dashboard's one call. The answer is used as it comes: the screen reads it generically.
import { apiClient } from '@/core/api-client';
import type { DashboardOverview, DashboardRange } from '@/features/dashboard/types';

export const dashboardService = {
  getOverview(range: DashboardRange = '30d'): Promise<DashboardOverview> {
    return apiClient.get<DashboardOverview>(
      `/api/v1/dashboard/overview?range=${encodeURIComponent(range)}`,
    );
  },
};
